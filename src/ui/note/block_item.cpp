/*
 * Builds one editor row: a handle column holding an add-below button and a drag handle, beside the
 * block's view. The drag handle passes pointer moves and the release to the editor as y positions
 * in the editor's own coordinates. The handles fade in while the row is hovered or active, through
 * an opacity effect that is made the first time they show and animated over 150 ms. setView swaps
 * in a new view and copies the type, checked state and emoji of the record it was made from.
 */
#include "note/block_item.h"

#include "note/block_editor_widget.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace ondrel {

namespace {

// The drag handle: pressing it and moving drags its block; releasing drops it.
class DragHandle final : public QWidget
{
public:
    DragHandle(BlockEditorWidget* editor, QString blockId, QWidget* parent)
        : QWidget(parent), m_editor(editor), m_blockId(std::move(blockId))
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedSize(18, 24);
        setCursor(Qt::OpenHandCursor);
        setToolTip(QStringLiteral("드래그하여 이동"));
    }

protected:
    // Six dots in two columns and three rows in the theme's icon colour, centred at x 6 and 12 and
    // y 7, 12 and 17, each 1.4 px in radius.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).icon);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawEllipse(QPointF(6 + c * 6, 7 + r * 5), 1.4, 1.4);
    }
    // Only a left-button press starts a drag. Any other press clears the flag, so later moves go
    // nowhere.
    void mousePressEvent(QMouseEvent* e) override { m_dragging = e->button() == Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The pointer is mapped from global coordinates to the editor's, because dragMoved takes a
        // y in the editor's coordinates, not the handle's.
        if (m_dragging)
            m_editor->dragMoved(m_blockId, m_editor->mapFromGlobal(e->globalPosition().toPoint()).y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_dragging)
            return;
        // Cleared before the editor is called, so a second release with no new press does nothing.
        m_dragging = false;
        m_editor->dragFinished(m_blockId, m_editor->mapFromGlobal(e->globalPosition().toPoint()).y());
    }

private:
    BlockEditorWidget* m_editor;
    QString m_blockId;
    bool m_dragging = false;
};

} // namespace

BlockItem::BlockItem(BlockEditorWidget* editor, const QString& blockId, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_blockId(blockId), m_handles(new QWidget(this)),
      m_drag(new DragHandle(editor, blockId, m_handles))
{
    setObjectName(QStringLiteral("blockItem"));
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    m_handles->setObjectName(QStringLiteral("blockHandles"));
    m_handles->setFixedWidth(48);
    auto* h = new QHBoxLayout(m_handles);
    h->setContentsMargins(0, 2, 4, 0);
    h->setSpacing(0);
    h->addStretch();
    auto* plus = new QToolButton(m_handles);
    plus->setObjectName(QStringLiteral("addBelow"));
    plus->setAutoRaise(true);
    plus->setFixedSize(20, 24);
    plus->setCursor(Qt::PointingHandCursor);
    plus->setToolTip(QStringLiteral("아래에 블록 추가"));
    plus->setIcon(glyphIcon(Glyph::plus, 16, AppTheme::of(parent).icon));
    // The callback may be left unset, and then the click does nothing.
    connect(plus, &QToolButton::clicked, this, [this] {
        if (onAddBelow)
            onAddBelow();
    });
    h->addWidget(plus, 0, Qt::AlignTop);
    h->addWidget(m_drag, 0, Qt::AlignTop);
    // The handles fade in under the pointer. Their opacity effect is made the first time they
    // show: a thousand effects made up front would slow the opening of a long page.
    m_handles->setProperty("opacity", 0.0);
    // The column keeps its 48 px while hidden, so the view does not shift sideways when the
    // handles first show.
    QSizePolicy keep = m_handles->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_handles->setSizePolicy(keep);
    m_handles->hide();
    row->addWidget(m_handles, 0, Qt::AlignTop);
}

void BlockItem::setView(QWidget* view, const BlockModel& block)
{
    // The old view leaves the layout and is deleted on a later turn. It is hidden right away so it
    // draws nothing until then.
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->deleteLater();
        m_view->hide();
    }
    m_view = view;
    m_type = block.type;
    m_checked = block.checked;
    m_emoji = block.emoji;
    // Stretch 1 gives the view all the width beside the fixed handle column.
    static_cast<QHBoxLayout*>(layout())->addWidget(view, 1);
}

void BlockItem::setActive(bool active)
{
    m_active = active;
    fadeHandles();
}

void BlockItem::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    fadeHandles();
}

void BlockItem::leaveEvent(QEvent*)
{
    m_hovered = false;
    fadeHandles();
}

void BlockItem::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A row that slides away from under a resting pointer (rows added above it) gets no leave event.
    if (m_hovered && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_hovered = false;
        fadeHandles();
    }
}

void BlockItem::fadeHandles()
{
    // For example, not hovered but active gives 1.0, and neither gives 0.0.
    const qreal target = m_hovered || m_active ? 1.0 : 0.0;
    // The property holds the target, not the shown opacity. So a repeat call toward the same
    // target returns early while its animation still runs.
    if (m_handles->property("opacity").toReal() == target)
        return; // already there or on its way
    m_handles->setProperty("opacity", target);
    auto* effect = static_cast<QGraphicsOpacityEffect*>(m_handles->graphicsEffect());
    // Until this first fade-in the handles are hidden and have no effect. The effect starts at 0
    // so showing them causes no flash.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_handles);
        effect->setOpacity(0);
        m_handles->setGraphicsEffect(effect);
        m_handles->show();
    }
    // Each change of target starts its animation from the effect's current opacity, so a fade
    // reversed midway carries on from where it is. The animation deletes itself when it stops.
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(150);
    anim->setStartValue(effect->opacity());
    anim->setEndValue(target);
    connect(anim, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& v) { effect->setOpacity(v.toReal()); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ondrel
