#include "shell/search_widget.h"
#include "core/operations/page_operations.h"
#include "core/operations/search.h"

#include "common/ime_line_edit.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/page_labels.h"
#include "utils/row_click.h"
#include "utils/shown_text.h"

#include <array>
#include <tuple>

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace ondrel {

namespace {

constexpr int kWidth = 560;
constexpr int kMaxHeight = 500;

// One row of the list: emoji, title with its subtitle, and a chevron. Rows are kept and given new
// contents as the query changes, never deleted under a click.
class ResultTile final : public QWidget
{
public:
    explicit ResultTile(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        setObjectName(QStringLiteral("searchRow"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(12);
        m_emoji->setFont(emojiFont(16));
        m_emoji->setTextFormat(Qt::PlainText);
        layout->addWidget(m_emoji);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_title->setObjectName(QStringLiteral("searchRowTitle"));
        m_title->setFont(appFont(14, QFont::Medium));
        texts->addWidget(m_title);
        m_sub->setObjectName(QStringLiteral("searchRowSubtitle"));
        m_sub->setFont(appFont(12));
        texts->addWidget(m_sub);
        layout->addLayout(texts, 1);
        layout->addWidget(m_chevron);
        // The row takes the whole click.
        for (QWidget* part : std::initializer_list<QWidget*>{m_emoji, m_title, m_sub, m_chevron})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setRow(const SearchWidget::Row& row, const AppTheme& theme)
    {
        m_emoji->setText(shownIcon(row.emoji));
        // Cut to the row's width first, so a long title is not laid out whole. One line each; line
        // breaks of a block text show as spaces. The match is marked where it is still in view.
        m_title->setColors(theme.primaryText, theme.accent);
        m_title->setLine(elidedLine(QFontMetrics(m_title->font()), oneLine(row.title), kWidth - 110), row.titleMark);
        m_sub->setVisible(!row.subtitle.isEmpty());
        m_sub->setColors(theme.secondaryText, theme.accent);
        m_sub->setLine(elidedLine(QFontMetrics(m_sub->font()), oneLine(row.subtitle), kWidth - 110), row.subtitleMark);
        m_sub->setToolTip(plainToolTip(row.subtitle));
        m_chevron->setPixmap(glyphPixmap(Glyph::chevronRight, 14, theme.icon, devicePixelRatioF()));
    }

    std::function<void()> onClick;
    // Told where the pointer is whenever it moves over the row (mouse tracking).
    std::function<void(QPointF global)> onPointer;
    bool highlighted = false;

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (onPointer)
            onPointer(e->globalPosition());
    }
    void mousePressEvent(QMouseEvent* e) override { m_click.press(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_click.release(this, e) && onClick)
            onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!highlighted)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).rowHighlightBg);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
    }

private:
    RowClick m_click;
    QLabel* m_emoji = new QLabel(this);
    MarkedLine* m_title = new MarkedLine(this);
    MarkedLine* m_sub = new MarkedLine(this);
    QLabel* m_chevron = new QLabel(this);
};

} // namespace

MarkedLine::MarkedLine(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MarkedLine::setLine(const QString& text, std::pair<qsizetype, qsizetype> mark)
{
    m_text = text;
    const auto [start, length] = mark;
    const bool marked = start >= 0 && start < text.size() && length > 0;
    m_markStart = marked ? start : -1;
    m_markEnd = marked ? std::min(text.size(), start + length) : -1;
    updateGeometry();
    update();
}

void MarkedLine::setColors(const QColor& text, const QColor& mark)
{
    m_color = text;
    m_markColor = mark;
    update();
}

QString MarkedLine::markedPart() const
{
    return m_markStart < 0 ? QString() : m_text.mid(m_markStart, m_markEnd - m_markStart);
}

QSize MarkedLine::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height() + 2};
}

void MarkedLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // Before the mark, the mark, after it; each drawn where the one before ended.
    const std::array<std::tuple<qsizetype, qsizetype, bool>, 3> parts{{
        {0, m_markStart < 0 ? m_text.size() : m_markStart, false},
        {std::max<qsizetype>(m_markStart, 0), std::max<qsizetype>(m_markEnd, 0), true},
        {std::max<qsizetype>(m_markEnd, 0), m_markStart < 0 ? 0 : m_text.size(), false},
    }};
    qreal x = 0;
    for (const auto& [from, to, marked] : parts) {
        if (to <= from)
            continue;
        const QString part = m_text.mid(from, to - from);
        p.setFont(marked ? bold : font());
        p.setPen(marked ? m_markColor : m_color);
        const QFontMetricsF metrics(p.font());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        x += metrics.horizontalAdvance(part);
        if (x >= width())
            break;
    }
}

SearchWidget::SearchWidget(WorkspaceProvider& provider, QWidget* parent)
    : Panel(parent), m_provider(provider), m_field(new ImeLineEdit(this)), m_scroll(new QScrollArea(this)),
      m_list(new QWidget), m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("searchPanel"));
    m_lastPointer = QCursor::pos();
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
    m_field->installEventFilter(this);
    top->addWidget(m_field, 1);
    auto* clear = new ToneToolButton(Tone::plain, this);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        m_field->setFocus();
    });
    m_clear = clear;
    top->addWidget(clear);
    column->addLayout(top);

    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("searchDivider"));
    line->setFixedHeight(1);
    column->addWidget(line);

    m_scroll->setObjectName(QStringLiteral("searchList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // a click on a row leaves the keyboard in the field
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // after setWidget, which turns it on
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(0);
    column->addWidget(m_scroll);

    auto* hints = new QHBoxLayout;
    hints->setContentsMargins(18, 10, 18, 12);
    hints->setSpacing(16);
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
    connect(m_field, &QLineEdit::textChanged, this, search);
    connect(m_field, &ImeLineEdit::preeditChanged, this, search);
    restyle(AppTheme::of(this));
    onSearch(QString());
    // The list's rows take their colours as they are made: a new theme makes them again.
    followTheme(
        this,
        [this](const AppTheme& theme) {
            restyle(theme);
            rebuild();
        },
        false);
}

void SearchWidget::open(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host || host->window()->findChild<SearchWidget*>())
        return;
    auto* panel = new SearchWidget(provider, host->window());
    host->showModal(panel, {});
    panel->m_field->setFocus(Qt::PopupFocusReason);
}

void SearchWidget::onSearch(const QString& text)
{
    if (m_searched && text == m_query)
        return;
    m_searched = true;
    m_query = text;
    m_rows.clear();
    auto pageRow = [](const QString& id, const std::optional<QString>& icon, const QString& title, const QString& sub) {
        return Row{id, icon.value_or(QStringLiteral("📄")), pageTitleLabel(title), sub};
    };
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
    m_highlighted = m_rows.isEmpty() ? -1 : 0;
    rebuild();
}

void SearchWidget::rebuild()
{
    // The list's widgets are made once and then shown, hidden and given new texts: the query can
    // change under a click (an input method commits its syllable as the pointer is pressed), and
    // the row that press is being delivered to must still be there.
    const AppTheme& theme = AppTheme::of(this);
    if (!m_empty) {
        m_empty = new QWidget(m_list);
        m_empty->setObjectName(QStringLiteral("searchEmpty"));
        auto* v = new QVBoxLayout(m_empty);
        v->setContentsMargins(0, 36, 0, 36);
        v->setSpacing(10);
        m_emptyIcon = new QLabel(m_empty);
        v->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
        m_emptyText = new QLabel(m_empty);
        m_emptyText->setObjectName(QStringLiteral("searchEmptyText"));
        m_emptyText->setTextFormat(Qt::PlainText);
        m_emptyText->setFont(appFont(14));
        v->addWidget(m_emptyText, 0, Qt::AlignHCenter);
        m_listLayout->addWidget(m_empty);
        m_header = new QLabel(QStringLiteral("최근 방문"), m_list);
        m_header->setObjectName(QStringLiteral("searchSection"));
        m_header->setFont(appFont(11, QFont::DemiBold));
        m_header->setContentsMargins(12, 6, 0, 6);
        m_listLayout->addWidget(m_header);
        m_listLayout->addStretch();
    }
    m_clear->setVisible(!m_query.isEmpty());
    m_emptyIcon->setPixmap(glyphPixmap(Glyph::searchOff, 36, theme.hint, devicePixelRatioF()));
    setTextColor(m_emptyText, theme.secondaryText);
    setTextColor(m_header, theme.secondaryText);
    m_empty->setVisible(m_rows.isEmpty());
    m_emptyText->setText(m_query.isEmpty() ? QStringLiteral("검색어를 입력하세요")
                                           : QLatin1Char('"') + m_query + QStringLiteral("\" 검색 결과 없음"));
    m_header->setVisible(!m_rows.isEmpty() && m_query.isEmpty());

    while (m_rowWidgets.size() < m_rows.size()) {
        const int i = static_cast<int>(m_rowWidgets.size());
        auto* tile = new ResultTile(m_list);
        tile->onClick = [this, i] { openRow(i); };
        // Only a pointer that really moves picks a row: rows that appear or scroll under a resting
        // pointer (a new query, the arrow keys) must not move the keyboard selection.
        tile->onPointer = [this, i](QPointF global) {
            if (global == m_lastPointer)
                return;
            m_lastPointer = global;
            setHighlighted(i, false);
        };
        m_listLayout->insertWidget(m_listLayout->count() - 1, tile); // before the stretch
        m_rowWidgets << tile;
    }
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        auto* tile = static_cast<ResultTile*>(m_rowWidgets[i]);
        if (i < m_rows.size())
            tile->setRow(m_rows[i], theme);
        tile->setVisible(i < m_rows.size());
    }
    m_scroll->verticalScrollBar()->setValue(0);
    setHighlighted(m_highlighted);

    // The list takes the height it needs, up to the panel's limit, and scrolls beyond it.
    m_listLayout->activate();
    const int chrome = 14 + 14 + m_field->sizeHint().height() + 1 + 40;
    m_scroll->setFixedHeight(std::min(m_listLayout->sizeHint().height(), kMaxHeight - chrome));
    layout()->activate();
    if (auto* barrier = qobject_cast<ModalBarrier*>(parentWidget()))
        barrier->relayout();
}

void SearchWidget::setHighlighted(int index, bool reveal)
{
    m_highlighted = index;
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        auto* tile = static_cast<ResultTile*>(m_rowWidgets[i]);
        tile->highlighted = i == index;
        tile->update();
    }
    if (reveal && index >= 0 && index < m_rows.size())
        m_scroll->ensureWidgetVisible(m_rowWidgets[index], 0, 8);
}

void SearchWidget::openRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QString pageId = m_rows[index].pageId;
    WorkspaceProvider& provider = m_provider;
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this);
    provider.navigateToPage(pageId);
}

bool SearchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int n = static_cast<int>(m_rows.size());
        switch (key->key()) {
        case Qt::Key_Down:
            if (n)
                setHighlighted((m_highlighted + 1) % n);
            return true;
        case Qt::Key_Up:
            if (n)
                setHighlighted((m_highlighted - 1 + n) % n);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_field->commitPreedit();
            openRow(m_highlighted);
            return true;
        default: break;
        }
    }
    return Panel::eventFilter(watched, event);
}

void SearchWidget::restyle(const AppTheme& theme)
{
    findChild<QLabel*>(QStringLiteral("searchMagnifier"))
        ->setPixmap(glyphPixmap(Glyph::search, 18, theme.icon, devicePixelRatioF()));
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
}

} // namespace ondrel
