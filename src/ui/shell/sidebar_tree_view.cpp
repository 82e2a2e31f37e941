#include "shell/sidebar_tree_view.h"

#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "shell/sidebar_delegate.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_theme.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cstdlib>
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

// The list scrolls while a dragged page is this near its top or bottom edge.
constexpr int kEdge = 28;
// A page shown in the tree keeps this many rows of the list above and below it in view.
constexpr int kFocusContextRows = 3;

// The page's place among `list` counted without `moving`, as the move counts it: before `siblingId`,
// or after it; -1 (last) when the sibling is not listed.
int placeAmong(const QStringList& list, const QString& moving, const QString& siblingId, bool after)
{
    if (siblingId == moving) // beside itself: where it stands
        return std::max(-1, int(list.indexOf(moving)));
    QStringList others = list;
    others.removeAll(moving);
    const qsizetype at = others.indexOf(siblingId);
    return at < 0 ? -1 : int(at) + (after ? 1 : 0);
}

const QStringList& pagesUnder(const WorkspaceStore& store, const QString& parentId)
{
    static const QStringList none;
    if (parentId.isNull())
        return store.rootPageIds;
    const PageModel* parent = store.pages.find(parentId);
    return parent ? parent->children : none;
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
    // Rows of one height: a change of rows lays the list out without measuring each of them again.
    setUniformRowHeights(true);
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
    m_edgeScroll.setInterval(30);
    connect(&m_edgeScroll, &QTimer::timeout, this, &SidebarTreeView::scrollAtEdge);
    m_unfold.setSingleShot(true);
    m_unfold.setInterval(kUnfoldDelayMs);
    connect(&m_unfold, &QTimer::timeout, this, [this] {
        if (isDragging() && m_unfoldRow.isValid())
            m_model.setExpanded(m_model.pageId(m_unfoldRow), true);
    });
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
    // The held page's rows fade while it is dragged.
    const bool held =
        isDragging() && m_model.kind(index) == SidebarRowKind::page && m_model.pageId(index) == m_dragPageId;
    if (held)
        painter->setOpacity(0.4);
    m_delegate->paint(painter, o, index);
    if (held)
        painter->setOpacity(1.0);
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
    // Rows that came, went or scrolled under a held page: where it would go is worked out again once
    // the view has laid them out.
    if (isDragging())
        QTimer::singleShot(0, this, [this] {
            if (isDragging())
                updateDropTarget();
        });
}

void SidebarTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (isDragging()) {
        dragMoved(pos);
        return;
    }
    if (!m_dragCandidate.isNull() && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(std::exchange(m_dragCandidate, QString()));
        dragMoved(pos);
        return;
    }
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
    cancelDrag(); // a drag whose release never came (the window lost the pointer) ends here
    QModelIndex index;
    const SidebarRowPart part = partAt(event->position().toPoint(), &index);
    m_pressed = index;
    m_pressedPart = part;
    // A page row held with the left button may be dragged; its inline buttons are only buttons.
    const bool draggable = event->button() == Qt::LeftButton && index.isValid() &&
                           m_model.kind(index) == SidebarRowKind::page && part != SidebarRowPart::addChild &&
                           part != SidebarRowPart::more;
    m_dragCandidate = draggable ? m_model.pageId(index) : QString();
    m_pressPos = event->position().toPoint();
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
    m_dragCandidate.clear();
    event->accept();
    if (isDragging()) {
        if (event->button() == Qt::LeftButton) {
            m_dragPos = event->position().toPoint();
            updateDropTarget();
            endDrag(true);
        }
        return;
    }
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
    if (index.isValid() && (event->modifiers() & ~Qt::KeypadModifier) == (Qt::AltModifier | Qt::ShiftModifier) &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) &&
        moveByKey(index, key)) {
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

void SidebarTreeView::startDrag(const QString& pageId)
{
    m_dragPageId = pageId;
    m_pressed = QPersistentModelIndex(); // the release drops; it clicks nothing
    setHover({}, SidebarRowPart::none);
    viewport()->setCursor(Qt::ClosedHandCursor);
    viewport()->update(); // the held rows fade
    // Esc goes to whatever has the keyboard; the list hears it first while a page is held.
    qApp->installEventFilter(this);
}

void SidebarTreeView::dragMoved(QPoint pos)
{
    m_dragPos = pos;
    updateDropTarget();
    // The rest at an edge counts from when the pointer came into its zone; leaving it, or crossing to
    // the other edge, starts over.
    const int direction = edgeDepth() > 0 ? 1 : edgeDepth() < 0 ? -1 : 0;
    if (direction == 0)
        m_edgeRest.invalidate();
    else if (direction != m_edgeDirection || !m_edgeRest.isValid())
        m_edgeRest.start();
    m_edgeDirection = direction;
    if (direction != 0 && !m_edgeScroll.isActive())
        m_edgeScroll.start();
}

void SidebarTreeView::updateDropTarget()
{
    const WorkspaceStore& store = m_model.provider().store();
    DropTarget t;
    const QModelIndex at = indexAt(m_dragPos);
    const SidebarRowKind kind = at.isValid() ? m_model.kind(at) : SidebarRowKind::pagesHeader;
    // Favourites (and the other sections) are no places in the tree: only its own rows take a page.
    // The held row itself takes nothing: letting go there leaves the page where it is.
    if (kind == SidebarRowKind::page && !at.data(SidebarModel::InFavoritesRole).toBool() &&
        m_model.pageId(at) != m_dragPageId) {
        const SidebarRowGeometry g = rowGeometry(at);
        const QString rowPage = m_model.pageId(at);
        const QString rowParent = m_model.pageId(at.parent()); // null at the top level
        t.row = at;
        t.zone = g.dropZone(m_dragPos.y());
        t.lineLevel = g.level;
        if (t.zone == SidebarDropZone::into) {
            t.parentId = rowPage;
        } else if (t.zone == SidebarDropZone::after && isExpanded(at) && m_model.rowCount(at) > 0) {
            // Below an unfolded row comes its first page: the line there puts the page first under it.
            t.parentId = rowPage;
            t.index =
                placeAmong(pagesUnder(store, rowPage), m_dragPageId, m_model.pageId(m_model.index(0, 0, at)), false);
            t.lineLevel = g.level + 1;
        } else {
            t.parentId = rowParent;
            t.index = placeAmong(pagesUnder(store, rowParent), m_dragPageId, rowPage, t.zone == SidebarDropZone::after);
        }
    } else if (kind == SidebarRowKind::addPage) {
        // "새 페이지" stands below the last top-level page: the line above it ends the top level.
        t.row = at;
        t.zone = SidebarDropZone::before;
    }
    if (t.row.isValid())
        t.refused = pageMoveRefusal(store, m_dragPageId, t.parentId).has_value();

    // A folded row with pages unfolds once the pointer has rested on it.
    const bool unfoldable = t.row.isValid() && t.zone == SidebarDropZone::into && !isExpanded(t.row) &&
                            t.row.data(SidebarModel::HasChildrenRole).toBool();
    if (!unfoldable) {
        m_unfold.stop();
        m_unfoldRow = QPersistentModelIndex();
    } else if (m_unfoldRow != t.row) {
        m_unfoldRow = t.row;
        m_unfold.start();
    }
    if (t == m_drop)
        return;
    m_drop = t;
    viewport()->update();
}

int SidebarTreeView::edgeDepth() const
{
    const int y = m_dragPos.y();
    const int bottomZone = viewport()->height() - kEdge;
    return y < kEdge ? -(kEdge - y) : y >= bottomZone ? y - bottomZone + 1 : 0;
}

int SidebarTreeView::edgeScrollStep() const
{
    const int depth = edgeDepth();
    const int speed = edgeScrollSpeed(std::abs(depth), kEdge, m_edgeRest.isValid() ? m_edgeRest.elapsed() : 0);
    return depth < 0 ? -speed : speed;
}

void SidebarTreeView::scrollAtEdge()
{
    const int step = edgeScrollStep();
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    if (isDragging() && step != 0)
        bar->setValue(before + step);
    if (!isDragging() || bar->value() == before) {
        m_edgeScroll.stop(); // left the edge, or nothing more to scroll
        return;
    }
    updateDropTarget();
}

void SidebarTreeView::cancelDrag()
{
    endDrag(false);
}

void SidebarTreeView::endDrag(bool drop)
{
    if (!isDragging())
        return;
    qApp->removeEventFilter(this);
    m_edgeScroll.stop();
    m_edgeRest.invalidate();
    m_edgeDirection = 0;
    m_unfold.stop();
    m_unfoldRow = QPersistentModelIndex();
    const QString pageId = std::exchange(m_dragPageId, QString());
    const DropTarget target = std::exchange(m_drop, DropTarget());
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->update();
    if (drop && target.row.isValid())
        emit moveRequested(pageId, target.parentId, target.index);
}

bool SidebarTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (isDragging() && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelDrag();
        return true;
    }
    return QTreeView::eventFilter(watched, event);
}

void SidebarTreeView::hideEvent(QHideEvent* event)
{
    cancelDrag(); // the list went out of sight (its window hid) under a held page
    QTreeView::hideEvent(event);
}

void SidebarTreeView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!isDragging() || !m_drop.row.isValid())
        return;
    const AppTheme& theme = AppTheme::of(this);
    const QColor color = m_drop.refused ? theme.danger : theme.accent;
    const SidebarRowGeometry g = rowGeometry(m_drop.row);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    if (m_drop.zone == SidebarDropZone::into) {
        QColor fill = color;
        fill.setAlphaF(0.14f);
        p.setBrush(fill);
        p.setPen(QPen(color, 1.5));
        p.drawRoundedRect(QRectF(g.face()).adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
        return;
    }
    const QRect line = g.insertionLine(m_drop.zone == SidebarDropZone::after, m_drop.lineLevel);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(line);
    // A ring where the line starts, so the level it stands at reads at a glance.
    p.setBrush(SidebarTheme::of(theme).bg);
    p.setPen(QPen(color, 2));
    p.drawEllipse(QPointF(line.left(), line.center().y() + 0.5), 3.5, 3.5);
}

bool SidebarTreeView::moveByKey(const QModelIndex& index, int key)
{
    if (m_model.kind(index) != SidebarRowKind::page)
        return false;
    const WorkspaceStore& store = m_model.provider().store();
    const QString id = m_model.pageId(index);
    const PageModel* page = store.pages.find(id);
    if (!page)
        return false;
    const PageModel* parent = page->parentId ? store.pages.find(*page->parentId) : nullptr;
    const QString parentId = parent ? parent->id : QString();
    const QStringList& list = pagesUnder(store, parentId);
    // The siblings the tree shows: ids of pages that are there and not in the trash.
    QStringList shown;
    for (const QString& sibling : list)
        if (const PageModel* p = store.pages.find(sibling); p && !p->isArchived && !shown.contains(sibling))
            shown << sibling;
    const qsizetype pos = shown.indexOf(id);
    switch (key) {
    case Qt::Key_Up:
        if (pos > 0)
            emit moveRequested(id, parentId, placeAmong(list, id, shown[pos - 1], false));
        break;
    case Qt::Key_Down:
        if (pos >= 0 && pos + 1 < shown.size())
            emit moveRequested(id, parentId, placeAmong(list, id, shown[pos + 1], true));
        break;
    case Qt::Key_Left:
        // Out of its parent, just after it.
        if (parent) {
            const PageModel* grand = parent->parentId ? store.pages.find(*parent->parentId) : nullptr;
            const QString grandId = grand ? grand->id : QString();
            emit moveRequested(id, grandId, placeAmong(pagesUnder(store, grandId), id, parentId, true));
        }
        break;
    case Qt::Key_Right:
        // Into the sibling above, last.
        if (pos > 0)
            emit moveRequested(id, shown[pos - 1], -1);
        break;
    default: return false;
    }
    return true;
}

void SidebarTreeView::focusPage(const QString& pageId)
{
    const QModelIndex row = m_model.reveal(pageId);
    if (!row.isValid())
        return;
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    // A row already in view with a few rows around it stays put; any other comes to the middle, so
    // the rows above it (its parents, often) show too, not only the row at the very edge.
    const int context = kFocusContextRows * SidebarRowGeometry::kRowHeight;
    if (!viewport()->rect().adjusted(0, context, 0, -context).contains(visualRect(row)))
        scrollTo(row, QAbstractItemView::PositionAtCenter);
}

} // namespace ondrel
