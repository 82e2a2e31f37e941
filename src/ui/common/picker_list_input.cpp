/*
 * Routes keys typed in a field and pointer events over a list's viewport into callbacks the panel
 * supplies. Both filters are installed at construction. The panel's callbacks hold the row count,
 * the highlight and the pick, and this object only decides which row they get.
 */
#include "common/picker_list_input.h"

#include "common/ime_line_edit.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace ondrel {

PickerListInput::PickerListInput(ImeLineEdit* field, QAbstractItemView* list, Rules rules, Actions actions,
                                 QObject* parent)
    : QObject(parent), m_field(field), m_list(list), m_viewport(list->viewport()), m_rules(rules),
      m_actions(std::move(actions)), m_lastPointer(QCursor::pos())
{
    m_field->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

bool PickerListInput::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport as met at the start: while the list is taken down its events still come, from a
    // widget that is no list any more.
    if (watched == m_viewport)
        return listEvent(event);
    if (watched == m_field && event->type() == QEvent::KeyPress)
        return fieldKey(static_cast<QKeyEvent*>(event)->key());
    return false;
}

bool PickerListInput::listEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_rules.hoverNeedsMotion) {
            // With hoverNeedsMotion, an event at the same global position, as comes when rows
            // shift under a resting pointer, is swallowed without highlighting.
            if (e->globalPosition() == m_lastPointer)
                return true;
            m_lastPointer = e->globalPosition();
        }
        // Only a valid row other than the highlighted one is passed on, marked as chosen by the
        // pointer.
        if (const QModelIndex at = m_list->indexAt(e->position().toPoint());
            at.isValid() && at.row() != m_actions.highlighted())
            m_actions.highlight(at.row(), true);
        return true;
    }
    case QEvent::MouseButtonPress:
    // Presses are eaten so the list does not handle them itself; only the release acts.
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease: {
        // A click is proof enough: it picks the row under it, however the pointer got there.
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            if (const QModelIndex at = m_list->indexAt(e->position().toPoint()); at.isValid())
                m_actions.pick(at.row());
        return true;
    }
    default: return false;
    }
}

bool PickerListInput::fieldKey(int key)
{
    const int n = m_actions.count();
    const int at = m_actions.highlighted();
    switch (key) {
    case Qt::Key_Down:
        // Wraps round: with 5 rows, Down from row 4 goes to 0 and Up from 0 to 4. With no rows the
        // key is still eaten.
        if (n)
            m_actions.highlight((at + 1) % n, false);
        return true;
    case Qt::Key_Up:
        if (n)
            m_actions.highlight((at - 1 + n) % n, false);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // A pageStep of 0 or less leaves the keys to the field. Otherwise it clamps rather than
        // wrapping: a step of 10 with 25 rows takes PgDn from 20 to 24.
        if (m_rules.pageStep <= 0)
            return false;
        if (n)
            m_actions.highlight(std::clamp(at + (key == Qt::Key_PageDown ? 1 : -1) * m_rules.pageStep, 0, n - 1),
                                false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Composition is committed before the pick, so the field holds its finished text when the
        // pick runs.
        m_field->commitPreedit();
        m_actions.pick(m_actions.highlighted());
        return true;
    default: return false;
    }
}

} // namespace ondrel
