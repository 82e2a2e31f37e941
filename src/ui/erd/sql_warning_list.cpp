/*
 * Shows the warnings of a SQL conversion as a list of wrapped rows. SqlWarningModel holds the
 * warnings and gives each row's place and message through their own roles, both cut to a length
 * limit. SqlWarningDelegate measures and paints from those two roles with a single wrapping
 * helper, so the height sizeHint reports is the height paint fills. SqlWarningList wires the model
 * and delegate into a list view that lays rows out in batches and measures them again on a resize.
 */
#include "sql_warning_list.h"

#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace ondrel {

namespace {

constexpr int kGap = 1;          // between the place and the message
constexpr int kRowSpacing = 8;   // below each row
constexpr int kPlaceChars = 300; // of a name, the most a row shows (the tooltip holds it whole)
// Of a message, the most a row shows; the full text stays in the display role.
constexpr int kMessageChars = 500;
constexpr int kRightMargin = 8; // clear of the scroll bar

// The height `text` takes wrapped at `width` in `font`, drawn line by line when `painter` is given.
double wrappedText(const QString& text, const QFont& font, double width, QTextOption::WrapMode wrap,
                   QPainter* painter = nullptr, QPointF at = {})
{
    // Lines are made one below another until the layout has no more text, so the height is the sum
    // of the line heights.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A width of zero or less still gets 1-unit lines, so a narrow row lays out its text
        // rather than stopping.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Painting reuses the layout just measured, so the drawn lines match the height that was
    // returned.
    if (painter)
        layout.draw(painter, at);
    // Rounded up, so rows sized in whole pixels never cut the last line: two lines of 15.6 give
    // 31.2, returned as 32.
    return std::ceil(y);
}

} // namespace

SqlWarningModel::SqlWarningModel(std::vector<SqlWarning> warnings, QObject* parent)
    : QAbstractListModel(parent), m_warnings(std::move(warnings))
{
}

int SqlWarningModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows, as a flat list requires.
    return parent.isValid() ? 0 : static_cast<int>(m_warnings.size());
}

QString SqlWarningModel::place(const SqlWarning& w)
{
    // An empty or whitespace-only name becomes the placeholder; line breaks turn into ↵ so a name
    // never spans lines.
    auto shown = [](QString name) {
        if (name.trimmed().isEmpty())
            return QStringLiteral("(이름 없음)");
        name.replace(QLatin1Char('\n'), QChar(0x21B5));
        return name;
    };
    // A table "users" with column "id" gives "users.id"; without a column, just "users".
    return w.column ? shown(w.table) + QLatin1Char('.') + shown(*w.column) : shown(w.table);
}

QVariant SqlWarningModel::data(const QModelIndex& index, int role) const
{
    // A row past the end of the warnings gives an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SqlWarning& w = m_warnings[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return place(w) + QStringLiteral(": ") + w.message;
    case placeRole: return shownPrefix(place(w), kPlaceChars);
    case messageRole: return shownPrefix(w.message, kMessageChars);
    // The tooltip holds the whole place, where placeRole may be cut.
    case Qt::ToolTipRole: return plainToolTip(place(w));
    default: return {};
    }
}

SqlWarningDelegate::SqlWarningDelegate(QObject* parent) : QStyledItemDelegate(parent), m_messageFont(appFont(13))
{
    m_placeFont = QFont(QStringLiteral("monospace"));
    m_placeFont.setStyleHint(QFont::Monospace);
    m_placeFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK KR"),
                             QStringLiteral("Noto Sans CJK KR")});
    // 12 × 0.75 gives 9 points.
    m_placeFont.setPointSizeF(12 * 0.75);
    m_placeFont.setWeight(QFont::DemiBold);
}

void SqlWarningDelegate::setColors(const QColor& place, const QColor& message)
{
    m_placeColor = place;
    m_messageColor = message;
}

SqlWarningDelegate::Parts SqlWarningDelegate::layout(int width, const QString& place, const QString& message) const
{
    // The text width leaves the right margin clear and is never below 1: a width of 300 gives 292.
    const double w = std::max(1, width - kRightMargin);
    const double placeHeight = wrappedText(place, m_placeFont, w, QTextOption::WrapAnywhere);
    const double messageHeight = wrappedText(message, m_messageFont, w, QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The message starts kGap below the place's rounded-up height.
    return {QRectF(0, 0, w, placeHeight), QRectF(0, placeHeight + kGap, w, messageHeight)};
}

int SqlWarningDelegate::rowWidth(const QStyleOptionViewItem& option)
{
    // The list lays rows out before it gives them a rectangle: they are as wide as its viewport.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    // Outside a view, the row is as wide as the option's own rectangle.
    return option.rect.width();
}

QSize SqlWarningDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = rowWidth(option);
    const Parts parts = layout(width, index.data(SqlWarningModel::placeRole).toString(),
                               index.data(SqlWarningModel::messageRole).toString());
    // A place 18 high and a message 40 high give 18 + 1 + 40 = 59, plus spacing: 67.
    return {width, static_cast<int>(std::ceil(parts.message.bottom())) + kRowSpacing};
}

void SqlWarningDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString place = index.data(SqlWarningModel::placeRole).toString();
    const QString message = index.data(SqlWarningModel::messageRole).toString();
    // Laid out at the row's own width, which matches rowWidth when the row spans the viewport.
    const Parts parts = layout(option.rect.width(), place, message);
    // Saved and restored, so the pen changes here do not reach the rows painted after.
    p->save();
    p->setPen(m_placeColor);
    const QPointF origin = option.rect.topLeft();
    wrappedText(place, m_placeFont, parts.place.width(), QTextOption::WrapAnywhere, p, origin + parts.place.topLeft());
    p->setPen(m_messageColor);
    wrappedText(message, m_messageFont, parts.message.width(), QTextOption::WrapAtWordBoundaryOrAnywhere, p,
                origin + parts.message.topLeft());
    p->restore();
}

SqlWarningList::SqlWarningList(std::vector<SqlWarning> warnings, QWidget* parent)
    : QListView(parent), m_model(new SqlWarningModel(std::move(warnings), this)),
      m_delegate(new SqlWarningDelegate(this))
{
    setObjectName(QStringLiteral("erdSqlWarningList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // Rows wrap to the list's width, so nothing ever needs a horizontal scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are only read: they cannot be selected and the list takes no keyboard focus.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Each row is as tall as its wrapped text at the list's width, worked out again on a resize;
    // rows out of view are measured in batches rather than all when the list is made.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    setMouseTracking(true);
}

} // namespace ondrel
