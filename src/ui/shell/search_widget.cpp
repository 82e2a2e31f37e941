/*
 * Builds the quick-search panel, a single column with a query field, a list of result rows and a
 * footer of key hints. Every edit of the field runs onSearch, including a syllable still being
 * composed. onSearch fills m_rows with recent pages for an empty query or with workspace hits
 * otherwise, then calls rebuild. rebuild hands m_rows to SearchResultModel by pointer and sizes
 * the list. SearchRowDelegate paints each row from that model, using shownLine to cut each line to
 * the text width and paintMarkedLine to mark the match; PickerListInput turns keys and pointer
 * moves into setHighlighted and openRow calls.
 */
#include "shell/search_widget.h"
#include "core/operations/page_operations.h"
#include "core/operations/search.h"

#include "common/ime_line_edit.h"
#include "common/picker_list_input.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/page_labels.h"
#include "utils/shown_text.h"

#include <array>
#include <tuple>

#include <QAbstractListModel>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace ondrel {

namespace {

// The panel's width is fixed. Its height grows downward only up to kMaxHeight; rebuild subtracts
// everything but the list from kMaxHeight to cap the list's height.
constexpr int kWidth = 560;
constexpr int kMaxHeight = 500;
constexpr int kListMargin = 6;
// A row: 12 px in from the sides, 8 above and below; the emoji, 12 px, the texts, 12 px, the chevron.
constexpr int kRowSide = 12;
constexpr int kRowPad = 8;
constexpr int kEmojiWidth = 22;
constexpr int kChevron = 14;

QFont titleFont()
{
    return appFont(14, QFont::Medium);
}
QFont subtitleFont()
{
    return appFont(12);
}
// The width the texts of a row take in a list `width` pixels wide.
int textWidth(int width)
{
    // Subtracts the side pads, the emoji column, the two 12 px gaps and the chevron: a 546 px list
    // leaves 546 − 24 − 22 − 24 − 14 = 462 px. The floor of 10 keeps a very narrow list from
    // giving elidedLine a zero or negative width.
    return std::max(10, width - 2 * kRowSide - kEmojiWidth - 2 * 12 - kChevron);
}
int lineHeight(const QFont& font)
{
    // Two pixels more than the font's own height. sizeHint, paint and rebuild all use it, so a
    // row's painted height and the height rebuild reserves for it agree.
    return QFontMetrics(font).height() + 2;
}

// One line as a row shows it: line breaks of a block text as spaces, cut to the width (so a long
// text is not laid out whole), with the match kept where it is still in view.
SearchWidget::ShownLine shownLine(const QString& text, std::pair<qsizetype, qsizetype> mark, const QFont& font,
                                  int width)
{
    // The text is made one line before it is elided, so the cut is measured on what is actually
    // drawn.
    const QString line = elidedLine(QFontMetrics(font), oneLine(text), width);
    const auto [start, length] = mark;
    // The mark counts from the start of the line, so a match that begins at or past the end of the
    // cut line is dropped.
    if (start < 0 || start >= line.size() || length <= 0)
        return {line, {}};
    // A mark that runs past the cut is clipped. For line "hello" with mark (3, 5), min(5, 8) − 3 =
    // 2 characters are kept, "lo".
    return {line, line.mid(start, std::min(line.size(), start + length) - start)};
}

} // namespace

// The rows of the list; the panel's own list of rows, shown through the model.
class SearchResultModel final : public QAbstractListModel
{
public:
    explicit SearchResultModel(QObject* parent) : QAbstractListModel(parent) {}
    // m_rows points at the widget's own list, which must outlive the model. The reset makes the
    // view drop every cached row, because the list is refilled in place.
    void setRows(const QList<SearchWidget::Row>* rows, int highlighted)
    {
        beginResetModel();
        m_rows = rows;
        m_highlighted = highlighted;
        endResetModel();
    }
    // Changes no data and emits no signal. The caller repaints the viewport itself, as
    // SearchWidget::setHighlighted does.
    void setHighlighted(int row) { m_highlighted = row; }
    int highlighted() const { return m_highlighted; }
    // No bounds check here; callers pass indexes that are below rowCount.
    const SearchWidget::Row& row(int index) const { return m_rows->at(index); }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Zero until setRows has supplied a list, and zero for any valid parent, since the list is
        // flat.
        return parent.isValid() || !m_rows ? 0 : static_cast<int>(m_rows->size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const SearchWidget::Row& r = row(index.row());
        // For display and accessibility the title and a one-line subtitle are joined by a comma,
        // so a screen reader hears both texts the delegate paints.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return r.subtitle.isEmpty() ? r.title : r.title + QStringLiteral(", ") + oneLine(r.subtitle);
        // Only rows with a subtitle get a tooltip; it shows the whole subtitle, which the row
        // itself may have cut.
        if (role == Qt::ToolTipRole && !r.subtitle.isEmpty())
            return plainToolTip(r.subtitle);
        return {};
    }

private:
    const QList<SearchWidget::Row>* m_rows = nullptr;
    int m_highlighted = -1;
};

namespace {

// Paints a row: the highlight when it is the chosen one, the emoji, the title over its subtitle, each
// with the match marked, and a chevron.
class SearchRowDelegate final : public QStyledItemDelegate
{
public:
    explicit SearchRowDelegate(SearchResultModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width is whatever the view offers. The height is both pads plus the title line, and
        // one pixel plus the subtitle line when there is a subtitle. With lines of 20 and 18 px, a
        // row with a subtitle is 16 + 20 + 19 = 55 px and one without is 36 px; rebuild sums the
        // same formula.
        const bool sub = !m_model->row(index.row()).subtitle.isEmpty();
        return {option.rect.width(),
                2 * kRowPad + lineHeight(titleFont()) + (sub ? 1 + lineHeight(subtitleFont()) : 0)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SearchWidget::Row& row = m_model->row(index.row());
        const AppTheme& theme = AppTheme::of(option.widget);
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The highlight comes from the model rather than the view's selection, which the
        // constructor turns off.
        if (index.row() == m_model->highlighted()) {
            p->setPen(Qt::NoPen);
            p->setBrush(theme.rowHighlightBg);
            // The highlight is inset 4 px from each side, with 8 px rounded corners.
            p->drawRoundedRect(QRectF(r).adjusted(4, 0, -4, 0), 8, 8);
        }
        p->setFont(emojiFont(16));
        p->setPen(theme.primaryText);
        // The emoji box is 8 px wider than kEmojiWidth so a wide glyph is not clipped. The texts
        // still start kEmojiWidth + 12 px in from the emoji's left edge.
        p->drawText(QRect(r.left() + kRowSide, r.top(), kEmojiWidth + 8, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    shownIcon(row.emoji));
        const int x = r.left() + kRowSide + kEmojiWidth + 12;
        const int w = textWidth(r.width());
        const int titleH = lineHeight(titleFont());
        const int subH = row.subtitle.isEmpty() ? 0 : 1 + lineHeight(subtitleFont());
        // The title and subtitle, taken as one block, are centred vertically in the row.
        const int top = r.top() + (r.height() - titleH - subH) / 2;
        // Only the cut text from shownLine is used. The mark is passed on unchanged, and
        // paintMarkedLine clips it to that text.
        const QString title = shownLine(row.title, row.titleMark, titleFont(), w).text;
        paintMarkedLine(*p, QRectF(x, top, w, titleH), title, row.titleMark, titleFont(), theme.primaryText,
                        theme.accent);
        if (subH) {
            const QString sub = shownLine(row.subtitle, row.subtitleMark, subtitleFont(), w).text;
            // The subtitle sits one pixel below the title, the same pixel that sizeHint adds.
            paintMarkedLine(*p, QRectF(x, top + titleH + 1, w, subH - 1), sub, row.subtitleMark, subtitleFont(),
                            theme.secondaryText, theme.accent);
        }
        // The chevron pixmap is made at the device's pixel ratio. It sits kRowSide px in from the
        // right edge and is centred vertically.
        const qreal dpr = p->device()->devicePixelRatioF();
        p->drawPixmap(QPoint(r.right() - kRowSide - kChevron, r.top() + (r.height() - kChevron) / 2),
                      glyphPixmap(Glyph::chevronRight, kChevron, theme.icon, dpr));
        p->restore();
    }

private:
    SearchResultModel* m_model;
};

} // namespace

// Splits the text into up to three runs and draws them left to right. x moves by each run's
// advance in its own font, so the bold mark does not overlap what follows. For "abcdef" with mark
// (2, 3) the runs are [0,2), [2,5) in bold, and [5,6). With no valid mark the first run is the
// whole text, and the other two come out empty and are skipped.
void paintMarkedLine(QPainter& p, const QRectF& rect, const QString& text, std::pair<qsizetype, qsizetype> mark,
                     const QFont& font, const QColor& color, const QColor& markColor)
{
    const auto [start, length] = mark;
    const bool marked = start >= 0 && start < text.size() && length > 0;
    const qsizetype markStart = marked ? start : -1;
    // A mark running past the end is clipped: start 4, length 10 on six characters gives [4, 6).
    const qsizetype markEnd = marked ? std::min(text.size(), start + length) : -1;
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    // Before the mark, the mark, after it; each drawn where the one before ended.
    const std::array<std::tuple<qsizetype, qsizetype, bool>, 3> parts{{
        {0, markStart < 0 ? text.size() : markStart, false},
        {std::max<qsizetype>(markStart, 0), std::max<qsizetype>(markEnd, 0), true},
        {std::max<qsizetype>(markEnd, 0), markStart < 0 ? 0 : text.size(), false},
    }};
    qreal x = rect.left();
    for (const auto& [from, to, isMark] : parts) {
        if (to <= from)
            continue;
        const QString part = text.mid(from, to - from);
        p.setFont(isMark ? bold : font);
        p.setPen(isMark ? markColor : color);
        // Each run is given the room left up to the right edge, so a run that overflows is clipped
        // there.
        p.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        x += QFontMetricsF(p.font()).horizontalAdvance(part);
        // Once a run reaches the right edge, the rest would be out of view, so drawing stops.
        if (x >= rect.right())
            break;
    }
}

// The list, the empty state and the header are created without a parent. They are reparented into
// the list area below, which then owns them.
SearchWidget::SearchWidget(WorkspaceProvider& provider, QWidget* parent)
    : Panel(parent), m_provider(provider), m_field(new ImeLineEdit(this)), m_list(new QListView),
      m_model(new SearchResultModel(this)), m_empty(new QWidget), m_emptyIcon(new QLabel(m_empty)),
      m_emptyText(new QLabel(m_empty)), m_header(new QLabel(QStringLiteral("최근 방문")))
{
    setObjectName(QStringLiteral("searchPanel"));
    setFixedWidth(kWidth);
    setMaximumHeight(kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(18, 14, 14, 14);
    top->setSpacing(10);
    auto* magnifier = new QLabel(this);
    magnifier->setObjectName(QStringLiteral("searchMagnifier"));
    top->addWidget(magnifier);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("페이지 및 블록 검색..."));
    m_field->setFont(appFont(15));
    m_field->setFrame(false);
    top->addWidget(m_field, 1);
    auto* clear = new ToneToolButton(Tone::plain, this);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setAutoRaise(true);
    // Clearing the field fires textChanged, which searches for the empty query. Focus then returns
    // to the field after the button click.
    connect(clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        m_field->setFocus();
    });
    m_clear = clear;
    // Its room is kept while it is hidden, so the field does not change width as the query empties.
    QSizePolicy keep = clear->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(keep);
    top->addWidget(clear);
    column->addLayout(top);

    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("searchDivider"));
    line->setFixedHeight(1);
    column->addWidget(line);

    // The list area: the section header, the rows or the empty state.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("searchArea"));
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    areaLayout->setSpacing(0);
    m_header->setParent(area);
    m_header->setObjectName(QStringLiteral("searchSection"));
    m_header->setFont(appFont(11, QFont::DemiBold));
    m_header->setContentsMargins(12, 6, 0, 6);
    areaLayout->addWidget(m_header);
    m_empty->setParent(area);
    m_empty->setObjectName(QStringLiteral("searchEmpty"));
    auto* v = new QVBoxLayout(m_empty);
    v->setContentsMargins(0, 36, 0, 36);
    v->setSpacing(10);
    v->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText->setObjectName(QStringLiteral("searchEmptyText"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setFont(appFont(14));
    v->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    areaLayout->addWidget(m_empty);
    m_list->setParent(area);
    m_list->setObjectName(QStringLiteral("searchList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchRowDelegate(m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus); // a click on a row leaves the keyboard in the field
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking lets pointer moves with no button pressed reach the list, so a hovered row
    // can be picked.
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->viewport()->setAutoFillBackground(false);
    // Only a pointer that really moves picks a row: rows that appear or scroll under a resting pointer
    // (a new query, the arrow keys) must not move the keyboard selection.
    new PickerListInput(m_field, m_list, {true, 0},
                        {[this] { return int(m_rows.size()); }, [this] { return m_highlighted; },
                         [this](int row, bool byPointer) { setHighlighted(row, !byPointer); },
                         [this](int row) { openRow(row); }},
                        this);
    // The list and its background are transparent, so the panel's own fill shows behind the rows.
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }") +
                          QString::fromLatin1(kThinScrollBarStyle));
    areaLayout->addWidget(m_list);
    column->addWidget(area);

    auto* hints = new QHBoxLayout;
    hints->setContentsMargins(18, 10, 18, 12);
    hints->setSpacing(16);
    // Each key chip and its meaning go into m_hintLabels. restyle tells the two apart by the
    // chip's object name.
    for (const auto& [key, meaning] : {std::pair{"↑↓", "탐색"}, std::pair{"↵", "열기"}, std::pair{"Esc", "닫기"}}) {
        auto* chip = new QLabel(QString::fromUtf8(key), this);
        chip->setObjectName(QStringLiteral("hintKey"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        chip->setFont(mono);
        auto* text = new QLabel(QString::fromUtf8(meaning), this);
        text->setFont(appFont(12));
        auto* pair = new QHBoxLayout;
        pair->setSpacing(6);
        pair->addWidget(chip);
        pair->addWidget(text);
        hints->addLayout(pair);
        m_hintLabels << chip << text;
    }
    hints->addStretch();
    column->addLayout(hints);

    // Searched as typed, the syllable still being composed included, so hits do not wait for it.
    auto search = [this] { onSearch(m_field->textWithPreedit()); };
    // Both signals can fire for the same text. onSearch returns at once when the text equals the
    // last query, so the list is not rebuilt twice.
    connect(m_field, &QLineEdit::textChanged, this, search);
    connect(m_field, &ImeLineEdit::preeditChanged, this, search);
    restyle(AppTheme::of(this));
    // This first call passes the m_searched guard even though m_query is also empty, so the panel
    // opens showing recent pages.
    onSearch(QString());
    followTheme(
        this,
        [this](const AppTheme& theme) {
            // A theme change also rebuilds, because rebuild draws the empty-state icon and sets
            // the header and empty-text colours from the theme.
            restyle(theme);
            rebuild();
        },
        false);
}

SearchWidget::~SearchWidget() = default;

void SearchWidget::open(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Nothing opens without an overlay host, and no second panel opens while the window already
    // has one.
    if (!host || host->window()->findChild<SearchWidget*>())
        return;
    auto* panel = new SearchWidget(provider, host->window());
    host->showModal(panel, {}, OverlayHost::Placement::Anchored);
    // Focus goes to the field so typing searches at once.
    panel->m_field->setFocus(Qt::PopupFocusReason);
}

void SearchWidget::onSearch(const QString& text)
{
    // Skips a repeat of the same text, as when textChanged and preeditChanged report one string.
    if (m_searched && text == m_query)
        return;
    m_searched = true;
    m_query = text;
    m_rows.clear();
    auto pageRow = [](const QString& id, const std::optional<QString>& icon, const QString& title, const QString& sub) {
        // A page without an icon gets the document emoji.
        return Row{id, icon.value_or(QStringLiteral("📄")), pageTitleLabel(title), sub};
    };
    // An empty query lists recent pages under the header. A query of only whitespace lists
    // nothing, so the no-results state shows.
    if (text.isEmpty()) {
        for (const PageModel& p : getRecentPagesList(m_provider.store()))
            m_rows << pageRow(p.id, p.icon ? std::optional(p.icon->value) : std::nullopt, p.title,
                              QStringLiteral("최근 방문"));
    } else if (!text.trimmed().isEmpty()) {
        for (const SearchResult& r : searchWorkspace(m_provider, text)) {
            Row row =
                pageRow(r.pageId, r.pageIcon, r.pageTitle,
                        r.snippet ? *r.snippet
                                  : (r.matchType == QLatin1String("title") ? QStringLiteral("제목 일치") : QString()));
            (r.snippet ? row.subtitleMark : row.titleMark) = {r.matchStart, r.matchLength};
            m_rows << row;
        }
    }
    // Each new result list highlights its first row, or no row when the list is empty.
    m_highlighted = m_rows.isEmpty() ? -1 : 0;
    rebuild();
}

void SearchWidget::rebuild()
{
    // The rows are data drawn by the delegate: the query can change under a click (an input method
    // commits its syllable as the pointer is pressed), and the release then opens the row under it.
    const AppTheme& theme = AppTheme::of(this);
    // The clear button hides for an empty query, but its space is kept.
    m_clear->setVisible(!m_query.isEmpty());
    m_emptyIcon->setPixmap(glyphPixmap(Glyph::searchOff, 36, theme.hint, devicePixelRatioF()));
    setTextColor(m_emptyText, theme.secondaryText);
    setTextColor(m_header, theme.secondaryText);
    m_empty->setVisible(m_rows.isEmpty());
    m_emptyText->setText(m_query.isEmpty() ? QStringLiteral("검색어를 입력하세요")
                                           : QLatin1Char('"') + m_query + QStringLiteral("\" 검색 결과 없음"));
    // The header shows only over recent pages, not over search hits.
    m_header->setVisible(!m_rows.isEmpty() && m_query.isEmpty());
    // Hands the model m_rows again and resets it, so the view reads the new rows.
    m_model->setRows(&m_rows, m_highlighted);
    m_list->setVisible(!m_rows.isEmpty());

    // The list takes the height it needs, up to the panel's limit, and scrolls beyond it. The panel
    // grows and shrinks downward: the field above stays where it is.
    int rowsHeight = 0;
    const int titleH = lineHeight(titleFont());
    const int subH = 1 + lineHeight(subtitleFont());
    for (const Row& r : std::as_const(m_rows))
        rowsHeight += 2 * kRowPad + titleH + (r.subtitle.isEmpty() ? 0 : subH);
    // Everything in the panel except the list: the top layout's two 14 px margins, the field, the
    // 1 px divider, 40 px, the area's margins, and the header when shown. With a 24 px field and
    // no header that is 28 + 24 + 1 + 40 + 12 = 105, so the list is capped at 395 px. Ten 55 px
    // rows (550 px) would then scroll.
    const int chrome = 14 + 14 + m_field->sizeHint().height() + 1 + 40 + 2 * kListMargin +
                       (m_header->isVisible() ? m_header->sizeHint().height() : 0);
    m_list->setFixedHeight(std::min(rowsHeight, kMaxHeight - chrome));
    // A new result list starts scrolled to its top.
    m_list->verticalScrollBar()->setValue(0);
    // Reapplies the highlight to the model and scrolls that row into view.
    setHighlighted(m_highlighted);
    // The list area's measure changed with it; the panel's layout asks the area again only once told,
    // or the panel would keep the height of the hits before (an empty band above fewer hits).
    m_list->parentWidget()->updateGeometry();
    layout()->activate();
    // When the panel sits in a modal barrier, the barrier is asked to lay it out again at the new
    // height.
    if (auto* barrier = qobject_cast<ModalBarrier*>(parentWidget()))
        barrier->relayout();
}

QRect SearchWidget::rowRect(int index) const
{
    // The rectangle is in the list viewport's coordinates.
    return m_list->visualRect(m_model->index(index));
}

SearchWidget::ShownLine SearchWidget::shownTitle(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    // Uses the viewport's current width, so the cut matches what a row of that width draws.
    return shownLine(m_rows[index].title, m_rows[index].titleMark, titleFont(), textWidth(m_list->viewport()->width()));
}

SearchWidget::ShownLine SearchWidget::shownSubtitle(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return shownLine(m_rows[index].subtitle, m_rows[index].subtitleMark, subtitleFont(),
                     textWidth(m_list->viewport()->width()));
}

// reveal is false when the pointer picked the row, so the list does not scroll under the pointer.
void SearchWidget::setHighlighted(int index, bool reveal)
{
    m_highlighted = index;
    m_model->setHighlighted(index);
    m_list->viewport()->update();
    // An index of -1 clears the highlight without scrolling.
    if (reveal && index >= 0 && index < m_rows.size())
        m_list->scrollTo(m_model->index(index));
}

void SearchWidget::openRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The page id and the provider are copied into locals before the panel is closed, so no line
    // after the close reads the panel's members.
    const QString pageId = m_rows[index].pageId;
    WorkspaceProvider& provider = m_provider;
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this);
    provider.navigateToPage(pageId);
}

void SearchWidget::restyle(const AppTheme& theme)
{
    // The magnifier and the divider are found by the object names the constructor gave them.
    findChild<QLabel*>(QStringLiteral("searchMagnifier"))
        ->setPixmap(glyphPixmap(Glyph::search, 18, theme.icon, devicePixelRatioF()));
    // m_clear is stored as a plain QWidget, so it is cast back to a tool button to set its icon.
    static_cast<QToolButton*>(m_clear)->setIcon(glyphIcon(Glyph::close, 14, theme.icon));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                               .arg(theme.primaryText.name()));
    setFillColor(findChild<QWidget*>(QStringLiteral("searchDivider")), theme.divider);
    for (QLabel* l : m_hintLabels) {
        if (l->objectName() == QLatin1String("hintKey"))
            l->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 4px; padding: 1px 5px;")
                                 .arg(theme.secondaryText.name(), cssColor(theme.controlBorder)));
        else
            setTextColor(l, theme.secondaryText);
    }
    // Repaints the rows, whose colours the delegate reads from the theme when it paints.
    m_list->viewport()->update();
}

} // namespace ondrel
