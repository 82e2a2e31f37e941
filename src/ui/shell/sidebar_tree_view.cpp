#include "shell/sidebar_tree_view.h"

#include "shell/sidebar_delegate.h"
#include "shell/sidebar_model.h"
#include "theme/app_theme.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <utility>

namespace ondrel {

namespace {

QString partToolTip(SidebarRowPart part)
{
    switch (part) {
    case SidebarRowPart::addChild: return QStringLiteral("하위 페이지 추가");
    case SidebarRowPart::restore: return QStringLiteral("복원");
    case SidebarRowPart::deleteForever: return QStringLiteral("영구 삭제");
    default: return {};
    }
}

} // namespace

SidebarTreeView::SidebarTreeView(SidebarModel& model, QWidget* parent)
    : QTreeView(parent), m_model(model), m_delegate(new SidebarDelegate(this))
{
    setObjectName(QStringLiteral("sidebarTree"));
    setModel(&m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    // The delegate indents page rows itself: the view draws no branches and no indentation.
    setIndentation(0);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; border: none; }") +
                  QString::fromLatin1(kThinScrollBarStyle));

    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { m_model.setExpanded(m_model.pageId(i), true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { m_model.setExpanded(m_model.pageId(i), false); });
    connect(&m_model, &SidebarModel::rowsSettled, this, [this] {
        for (const QModelIndex& i : m_model.expandedIndexes())
            if (!isExpanded(i))
                expand(i);
    });
    connect(&m_model, &SidebarModel::dataChanged, this, [this](const QModelIndex& i) {
        if (m_model.kind(i) == SidebarRowKind::page)
            mirrorExpansion(m_model.pageId(i), m_model.isExpanded(m_model.pageId(i)));
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_model, signal, this, &SidebarTreeView::rowsShifted);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, &SidebarTreeView::rowsShifted);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SidebarTreeView::rowsShifted);
    m_pointerAtDisarm = QCursor::pos();
}

void SidebarTreeView::mirrorExpansion(const QString& pageId, bool expanded)
{
    for (const QModelIndex& i : m_model.indexesOf(pageId))
        if (isExpanded(i) != expanded && m_model.kind(i) == SidebarRowKind::page)
            setExpanded(i, expanded);
}

SidebarRowGeometry SidebarTreeView::rowGeometry(const QModelIndex& index) const
{
    const QRect r = visualRect(index);
    return SidebarDelegate::geometry(QRect(0, r.top(), viewport()->width(), r.height()), index);
}

QRect SidebarTreeView::partRect(const QModelIndex& index, SidebarRowPart part) const
{
    const SidebarRowGeometry g = rowGeometry(index);
    switch (part) {
    case SidebarRowPart::expander: return g.expander();
    case SidebarRowPart::addChild: return g.addChild();
    case SidebarRowPart::more: return g.more();
    case SidebarRowPart::restore: return g.restore();
    case SidebarRowPart::deleteForever: return g.deleteForever();
    case SidebarRowPart::row: return g.kind == SidebarRowKind::page ? g.title() : g.face();
    case SidebarRowPart::none: break;
    }
    return {};
}

SidebarRowPart SidebarTreeView::partAt(const QPoint& pos, QModelIndex* index) const
{
    *index = indexAt(pos);
    if (!index->isValid())
        return SidebarRowPart::none;
    const bool shown = (m_hover == *index) || index->data(SidebarModel::CurrentRole).toBool();
    return rowGeometry(*index).hit(pos, shown);
}

void SidebarTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The rows take the whole width and are drawn by the delegate alone, with the view's own hover
    // and keyboard state instead of the style's selection.
    QStyleOptionViewItem o = option;
    o.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    o.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected);
    if (index == m_hover)
        o.state |= QStyle::State_MouseOver;
    if (hasFocus() && index == currentIndex())
        o.state |= QStyle::State_HasFocus;
    m_delegate->setHoveredPart(index == m_hover ? m_hoverPart : SidebarRowPart::none);
    m_delegate->paint(painter, o, index);
}

void SidebarTreeView::setHover(const QModelIndex& index, SidebarRowPart part)
{
    if (index == m_hover && part == m_hoverPart)
        return;
    const QModelIndex before = m_hover;
    m_hover = index;
    m_hoverPart = part;
    for (const QModelIndex& i : {before, index})
        if (i.isValid())
            viewport()->update(QRect(0, visualRect(i).top(), viewport()->width(), visualRect(i).height()));
    const bool trashRow = index.isValid() && m_model.kind(index) == SidebarRowKind::trashPage;
    viewport()->setCursor(!index.isValid() || (trashRow && part == SidebarRowPart::none) ? Qt::ArrowCursor
                                                                                         : Qt::PointingHandCursor);
}

void SidebarTreeView::rowsShifted()
{
    m_deleteArmed = false;
    m_pointerAtDisarm = QCursor::pos();
    setHover({}, SidebarRowPart::none);
}

void SidebarTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->globalPosition() != m_pointerAtDisarm)
        m_deleteArmed = true;
    QModelIndex index;
    SidebarRowPart part = partAt(event->position().toPoint(), &index);
    setHover(index, part);
    if (index.isValid()) // the buttons show now that the row is hovered
        setHover(index, partAt(event->position().toPoint(), &index));
}

void SidebarTreeView::leaveEvent(QEvent* event)
{
    setHover({}, SidebarRowPart::none);
    QTreeView::leaveEvent(event);
}

void SidebarTreeView::mousePressEvent(QMouseEvent* event)
{
    QModelIndex index;
    const SidebarRowPart part = partAt(event->position().toPoint(), &index);
    m_pressed = index;
    m_pressedPart = part;
    if (event->button() == Qt::RightButton && index.isValid() && m_model.kind(index) == SidebarRowKind::page) {
        m_pressed = QModelIndex();
        emit moreRequested(m_model.pageId(index));
    }
    if (event->button() != Qt::LeftButton)
        m_pressed = QModelIndex();
    event->accept();
}

void SidebarTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event); // a quick second click acts as the first did
}

void SidebarTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    QModelIndex index;
    const SidebarRowPart part = partAt(event->position().toPoint(), &index);
    if (index == pressed && part == m_pressedPart)
        activate(index, part);
}

void SidebarTreeView::activate(const QModelIndex& index, SidebarRowPart part)
{
    const SidebarRowKind kind = m_model.kind(index);
    const QString pageId = m_model.pageId(index);
    switch (kind) {
    case SidebarRowKind::favoritesHeader:
    case SidebarRowKind::pagesHeader:
    case SidebarRowKind::trashHeader: m_model.setOpen(kind, !m_model.isOpen(kind)); break;
    case SidebarRowKind::addPage: emit addPageRequested(); break;
    case SidebarRowKind::page:
        if (part == SidebarRowPart::expander) {
            if (index.data(SidebarModel::HasChildrenRole).toBool())
                m_model.setExpanded(pageId, !m_model.isExpanded(pageId));
        } else if (part == SidebarRowPart::addChild)
            emit addChildRequested(pageId);
        else if (part == SidebarRowPart::more)
            emit moreRequested(pageId);
        else
            emit openRequested(pageId);
        break;
    case SidebarRowKind::trashPage:
        if (part == SidebarRowPart::restore)
            emit restoreRequested(pageId);
        else if (part == SidebarRowPart::deleteForever && m_deleteArmed)
            emit deleteRequested(pageId);
        break;
    }
}

void SidebarTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex index = currentIndex();
    const SidebarRowKind kind = index.isValid() ? m_model.kind(index) : SidebarRowKind::addPage;
    const int key = event->key();
    if (index.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        activate(index, kind == SidebarRowKind::trashPage ? SidebarRowPart::restore : SidebarRowPart::row);
        event->accept();
        return;
    }
    if (index.isValid() && kind == SidebarRowKind::page &&
        (key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier))) {
        emit moreRequested(m_model.pageId(index));
        event->accept();
        return;
    }
    if (index.isValid() && kind == SidebarRowKind::trashPage && key == Qt::Key_Delete) {
        emit deleteRequested(m_model.pageId(index));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void SidebarTreeView::focusInEvent(QFocusEvent* event)
{
    // The keyboard starts at the page shown, else where the view would start it (the top).
    if (!currentIndex().isValid())
        if (const QModelIndex shown = m_model.currentPageIndex(); shown.isValid())
            selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
    QTreeView::focusInEvent(event);
}

bool SidebarTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QModelIndex index;
        const SidebarRowPart part = partAt(help->pos(), &index);
        const QString tip = partToolTip(part);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), partRect(index, part));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

} // namespace ondrel
