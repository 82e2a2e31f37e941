#pragma once

#include "core/models/block_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace ondrel {

class ImeLineEdit;

// The block type menu that floats over the window while a block reads "/". It filters its twelve
// entries by its own search field and reports a choice; a press outside the panel asks to close it.
class SlashMenuWidget final : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        BlockType type;
        QString label;
        QString description;
    };
    static const QList<Item>& items();
    // The entries whose label or description contains the query, case-insensitively, in order.
    static QList<Item> filtered(const QString& query);

    // `onClose(returnCaret)`: true for Esc, whose caret goes back to the block; false for a press
    // elsewhere, which keeps the focus where the press put it.
    SlashMenuWidget(std::function<void(bool returnCaret)> onClose, std::function<void(BlockType)> onSelect,
                    QWidget* window);
    ~SlashMenuWidget() override;

    ImeLineEdit* field() const { return m_field; }
    QStringList shownLabels() const;
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    std::function<void(bool)> m_onClose;
    std::function<void(BlockType)> m_onSelect;
    ImeLineEdit* m_field;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<QWidget*> m_rows; // one per entry, in the order of items()
    QLabel* m_none = nullptr;
};

} // namespace ondrel
