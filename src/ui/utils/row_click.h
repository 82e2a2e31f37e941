#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace ondrel {

// A left click on a row of a list that may be laid out again while the button is down (a query
// changed by an input method committing its syllable on the press): the release counts when it is
// inside the row, or when the pointer has not moved since the press although the row has.
class RowClick
{
public:
    void press(const QMouseEvent* e)
    {
        if (e->button() == Qt::LeftButton)
            m_pressedAt = e->globalPosition();
    }
    bool release(const QWidget* row, const QMouseEvent* e)
    {
        const std::optional<QPointF> pressedAt = std::exchange(m_pressedAt, std::nullopt);
        if (e->button() != Qt::LeftButton || !row->isVisible())
            return false;
        if (row->rect().contains(e->position().toPoint()))
            return true;
        return pressedAt && (e->globalPosition() - *pressedAt).manhattanLength() < QApplication::startDragDistance();
    }

private:
    std::optional<QPointF> m_pressedAt;
};

} // namespace ondrel
