/*
 * Shows the drawing's elements as rows, topmost first, and turns clicks and keys on them into
 * selection and visibility calls on the owning content widget. DesignLayerModel stores only the
 * element ids and reads names, types and flags from the owner's live list each time a row is asked
 * for, so its sync must follow any change to that list. DesignLayerDelegate paints a row and fixes
 * where its eye is, and DesignLayerView uses that same rectangle to tell an eye click from a row
 * click. DesignLayerList frames the view with a header and shows an empty-state label instead when
 * there are no elements.
 */
#include "design_layer_list.h"

#include "design_colors.h"
#include "design_content_widget.h"
#include "design_glyphs.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ondrel {

namespace {

// Any type besides the four named, an empty one included, gets the layers glyph.
DesignGlyph glyphOf(const QString& type)
{
    if (type == QLatin1String("rect"))
        return DesignGlyph::square;
    if (type == QLatin1String("ellipse"))
        return DesignGlyph::circle;
    if (type == QLatin1String("text"))
        return DesignGlyph::textField;
    if (type == QLatin1String("line"))
        return DesignGlyph::bar;
    return DesignGlyph::layers;
}

constexpr int kSide = 8; // the rows' inset from the strip's edges
constexpr int kGlyph = 16;
constexpr int kEye = 16;
constexpr int kTopGap = 4; // above the first row and below the last

// The painted part of a row: inset from the list's sides.
QRect innerRect(const QRect& row)
{
    // Takes 4 px off each side: a row QRect(0, 0, 190, 32) paints within x 4 to 185.
    return row.adjusted(kSide / 2, 0, -kSide / 2, 0);
}

} // namespace

DesignLayerModel::DesignLayerModel(DesignContentWidget& owner, QObject* parent)
    : QAbstractListModel(parent), m_owner(owner)
{
    for (const DesignElement& e : m_owner.elements())
        m_ids << e.id;
}

int DesignLayerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int DesignLayerModel::elementIndexOfRow(int row) const
{
    // Taking the smaller count makes a row read after the owner's list shrinks, but before sync,
    // return -1 rather than index past the end. Rows run in reverse: of 5 elements, row 0 is
    // element 4.
    const int count = static_cast<int>(std::min(m_ids.size(), m_owner.elements().size()));
    return row >= 0 && row < count ? count - 1 - row : -1;
}

int DesignLayerModel::rowOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    const QList<DesignElement>& elements = m_owner.elements();
    for (qsizetype i = 0; i < elements.size(); ++i)
        if (elements[i].id == id)
            return static_cast<int>(elements.size() - 1 - i);
    return -1;
}

QVariant DesignLayerModel::data(const QModelIndex& index, int role) const
{
    const int at = index.isValid() ? elementIndexOfRow(index.row()) : -1;
    if (at < 0)
        return {};
    const DesignElement& e = m_owner.elements()[at];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return e.name;
    case Qt::ToolTipRole: return plainToolTip(e.name);
    case idRole: return e.id;
    case typeRole: return e.type;
    case visibleRole: return e.visible;
    // The empty check keeps an element with an empty id from looking selected when nothing is.
    case selectedRole: return !m_owner.selectedId().isEmpty() && e.id == m_owner.selectedId();
    default: return {};
    }
}

void DesignLayerModel::sync()
{
    QStringList ids;
    ids.reserve(m_owner.elements().size());
    for (const DesignElement& e : m_owner.elements())
        ids << e.id;
    // The same ids in the same order keep every row and only announce new data for all of them; an
    // empty list sends nothing, since index(0) would be invalid.
    if (ids == m_ids) {
        if (!m_ids.isEmpty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // Any insert, removal or reorder resets the model, which holds nothing per row but the ids.
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
}

DesignLayerDelegate::DesignLayerDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize DesignLayerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), DesignLayerView::kRowHeight};
}

QRect DesignLayerDelegate::eyeRect(const QRect& row)
{
    const QRect r = innerRect(row);
    // The eye box is kEye plus 8, 24 px square, centred in the row's height: for QRect(0, 0, 190,
    // 32) the inner right is 185, giving QRect(157, 4, 24, 24).
    return {r.right() - 8 - kEye - 4, r.top() + (r.height() - kEye - 8) / 2, kEye + 8, kEye + 8};
}

void DesignLayerDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = AppTheme::of(option.widget);
    const QRect r = innerRect(option.rect);
    const bool selected = index.data(DesignLayerModel::selectedRole).toBool();
    const bool visible = index.data(DesignLayerModel::visibleRole).toBool();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (selected || (option.state & QStyle::State_MouseOver)) {
        p->setPen(Qt::NoPen);
        p->setBrush(selected ? DesignColors::of(theme).layerSelectedBg : theme.hoverBg);
        p->drawRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 6, 6);
    }
    const QColor ink = selected ? theme.accent : theme.primaryText;
    const QColor muted = selected ? theme.accent : theme.icon;
    paintDesignGlyph(*p, glyphOf(index.data(DesignLayerModel::typeRole).toString()),
                     QPointF(r.left() + 8, r.top() + (r.height() - kGlyph) / 2.0), kGlyph, muted);
    const QRect eye = eyeRect(option.rect);
    const int textLeft = r.left() + 8 + kGlyph + 8;
    // The name starts 32 px into the inner rect (8 margin, 16 glyph, 8 gap) and stops 4 px before
    // the eye box: in a 190-px row it spans x 36 to 152, 117 px.
    const QRect textBox(textLeft, r.top(), eye.left() - 4 - textLeft, r.height());
    p->setFont(option.font);
    // A hidden element's name is muted unless its row is selected, where the accent wins.
    p->setPen(!visible && !selected ? theme.secondaryText : ink);
    p->drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft,
        elidedLine(QFontMetrics(option.font), index.data(Qt::DisplayRole).toString(), std::max(0, textBox.width())));
    // The 16-px eye is drawn 4 px inside its 24-px box, so the click target is wider than the
    // icon.
    paintDesignGlyph(*p, visible ? DesignGlyph::eye : DesignGlyph::eyeOff, QPointF(eye.left() + 4, eye.top() + 4), kEye,
                     visible ? muted : theme.hint);
    p->restore();
}

DesignLayerView::DesignLayerView(DesignContentWidget& owner, QWidget* parent)
    : QListView(parent), m_owner(owner), m_model(new DesignLayerModel(owner, this))
{
    setObjectName(QStringLiteral("designLayerRows"));
    setModel(m_model);
    setItemDelegate(new DesignLayerDelegate(this));
    setFont(appFont(13));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(kRowHeight);
    // Every row is as tall: the view places thousands of them without asking each.
    setUniformItemSizes(true);
    // Qt's own selection is off: the highlighted row comes from the owner's selectedId through
    // selectedRole.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, kTopGap, 0, kTopGap);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }") +
                  QString::fromLatin1(kThinScrollBarStyle));
}

QRect DesignLayerView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

QRect DesignLayerView::eyeRect(int row) const
{
    return DesignLayerDelegate::eyeRect(rowRect(row));
}

void DesignLayerView::sync()
{
    m_model->sync();
    viewport()->update();
}

void DesignLayerView::revealSelected()
{
    const int row = m_model->rowOf(m_owner.selectedId());
    if (row >= 0)
        scrollTo(m_model->index(row));
}

void DesignLayerView::mousePressEvent(QMouseEvent* event)
{
    // Every press is accepted, other buttons and presses below the last row included, and
    // QListView's own press handling is never run.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    const QString id = index.data(DesignLayerModel::idRole).toString();
    // The eye test works in the same viewport coordinates as pos, so a press anywhere in the 24-px
    // box toggles visibility instead of selecting.
    if (eyeRect(index.row()).contains(pos))
        m_owner.toggleVisible(id);
    else
        m_owner.select(id);
}

void DesignLayerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click counts as a click of its own, on the eye as on the name.
    mousePressEvent(event);
}

void DesignLayerView::keyPressEvent(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    const int current = m_model->rowOf(m_owner.selectedId());
    // A page is one row less than fits, at least 1: a 200-px viewport holds 6 rows of 32, so a
    // page is 5.
    const int page = std::max(1, viewport()->height() / kRowHeight - 1);
    int to = 0;
    switch (event->key()) {
    // With nothing selected, current is -1: Up and Down pick row 0, PageDown picks row page, and
    // PageUp goes negative and is clamped to 0.
    case Qt::Key_Up: to = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: to = current < 0 ? 0 : current + 1; break;
    case Qt::Key_PageUp: to = current - page; break;
    case Qt::Key_PageDown: to = current < 0 ? page : current + page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default:
        // Delete, the tools and Space are the design view's.
        event->ignore();
        return;
    }
    event->accept();
    // Only Keypad may be held; with any other modifier the key is taken but moves nothing.
    const bool plain = (event->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier;
    if (!plain || count == 0)
        return;
    // Down on the last of 10 rows gives 10, clamped back to 9.
    const int row = std::clamp(to, 0, count - 1);
    m_owner.select(m_model->index(row).data(DesignLayerModel::idRole).toString());
}

DesignLayerList::DesignLayerList(DesignContentWidget& owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_rows(new DesignLayerView(owner, this))
{
    setObjectName(QStringLiteral("designLayerList"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    // The 1-px right margin keeps the rows off the divider that paintEvent draws in the last
    // column.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("레이어"), this);
    header->setObjectName(QStringLiteral("designLayerHeader"));
    header->setFont(appFont(12, QFont::DemiBold));
    header->setContentsMargins(14, 0, 14, 0);
    header->setFixedHeight(40);
    column->addWidget(header);
    auto* empty = new QLabel(QStringLiteral("요소 없음"), this);
    empty->setObjectName(QStringLiteral("designLayersEmpty"));
    empty->setFont(appFont(13));
    empty->setAlignment(Qt::AlignCenter);
    // The empty label and the rows share the stretch; sync shows just one of them, which takes the
    // space under the header.
    column->addWidget(empty, 1);
    column->addWidget(m_rows, 1);
    // Theme colours go in through palettes and are re-applied on each theme change; the rows
    // repaint because the delegate reads the theme only while painting.
    followTheme(this, [this, header, empty](const AppTheme& theme) {
        QPalette p = header->palette();
        p.setColor(QPalette::WindowText, theme.secondaryText);
        header->setPalette(p);
        QPalette e = empty->palette();
        e.setColor(QPalette::WindowText, theme.hint);
        empty->setPalette(e);
        m_rows->viewport()->update();
    });
    sync();
}

void DesignLayerList::sync()
{
    const bool empty = m_owner.elements().isEmpty();
    // The empty label is found by the object name given it in the constructor.
    findChild<QLabel*>(QStringLiteral("designLayersEmpty"))->setVisible(empty);
    m_rows->setVisible(!empty);
    m_rows->sync();
}

void DesignLayerList::revealSelected()
{
    m_rows->revealSelected();
}

void DesignLayerList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppTheme& theme = AppTheme::of(this);
    // The view and its viewport are transparent, so this fill is the strip's background.
    p.fillRect(rect(), theme.windowBg);
    p.fillRect(QRect(width() - 1, 0, 1, height()), theme.divider);
}

} // namespace ondrel
