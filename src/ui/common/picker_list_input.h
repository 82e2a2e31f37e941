#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QAbstractItemView;

namespace ondrel {

class ImeLineEdit;

// The input of a panel that picks a row of a list while typing into a field: the keyboard stays in
// the field, where ↑↓ step round the rows (and PgUp/PgDn a page, when the panel asks for it) and Enter
// picks the highlighted row, the text being composed committed first; over the list the pointer
// highlights the row under it and a left click picks that row, whatever was highlighted. Presses on the
// list do nothing else, so it never takes the keyboard.
class PickerListInput final : public QObject
{
    Q_OBJECT
public:
    struct Rules
    {
        // Only a pointer that really moves highlights a row, not rows arriving under a resting one.
        bool hoverNeedsMotion = false;
        int pageStep = 0; // rows a PgUp/PgDn goes; 0: the keys are the field's
    };
    struct Actions
    {
        std::function<int()> count;
        std::function<int()> highlighted;
        std::function<void(int row, bool byPointer)> highlight; // a key asks for a row it may scroll to
        std::function<void(int row)> pick;
    };
    PickerListInput(ImeLineEdit* field, QAbstractItemView* list, Rules rules, Actions actions, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool listEvent(QEvent* event);
    bool fieldKey(int key);

    ImeLineEdit* m_field;
    QAbstractItemView* m_list;
    QObject* m_viewport;
    Rules m_rules;
    Actions m_actions;
    QPointF m_lastPointer;
};

} // namespace ondrel
