/*
 * Declares the editor row. It holds the block id, the handle column, the current view, and the
 * type, checked state and emoji of the record that view was drawn from.
 */
#pragma once

#include "core/models/block_model.h"

#include <QWidget>

#include <functional>

namespace ondrel {

class BlockEditorWidget;

// One row of the editor: a 48 px handle area (add below, drag) and the block's view.
class BlockItem final : public QWidget
{
    Q_OBJECT
public:
    BlockItem(BlockEditorWidget* editor, const QString& blockId, QWidget* parent);
    void setView(QWidget* view, const BlockModel& block);
    QWidget* view() const { return m_view; }
    BlockType type() const { return m_type; }
    bool checked() const { return m_checked; }
    QString emoji() const { return m_emoji; }
    void setActive(bool active);
    // This is the target the handles fade toward, not the value being animated. It stays 0 until
    // the row is first hovered or made active.
    qreal handleOpacity() const { return m_handles->property("opacity").toReal(); }

    // Run when the add-below button is clicked. If it is left empty, the click does nothing.
    std::function<void()> onAddBelow;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fadeHandles();

    BlockEditorWidget* m_editor;
    QString m_blockId;
    QWidget* m_handles;
    QWidget* m_drag;
    QWidget* m_view = nullptr;
    BlockType m_type = BlockType::text;
    bool m_checked = false;
    QString m_emoji;
    bool m_hovered = false;
    bool m_active = false;
};

} // namespace ondrel
