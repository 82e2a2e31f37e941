/*
 * A floating block-type picker: a search field sits above a scrolling column with one MenuRow for
 * each entry of the fixed items() list. Each edit of the field runs rebuild, which hides the rows
 * that filtered() drops, shows a no-result label when none remain, and resizes the panel through
 * place(). A tap on a row reports its block type through onSelect, while Esc or a press elsewhere
 * in the same window reports closing through onClose. The constructor installs an application-wide
 * event filter and the destructor removes it, so the filter lasts exactly as long as the menu.
 */
#include "note/slash_menu_widget.h"

#include "common/ime_line_edit.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/row_click.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace ondrel {

namespace {

// kWidth is the panel's fixed width; kMaxHeight caps the height place() computes, and a longer
// list scrolls inside that height.
constexpr int kWidth = 280;
constexpr int kMaxHeight = 360;

// Gives the short glyph shown in a row's tile; the three heading levels share one glyph, and any
// type outside the listed cases gets an empty tile.
QString iconText(BlockType type)
{
    switch (type) {
    case BlockType::text: return QStringLiteral("≡");
    case BlockType::heading1:
    case BlockType::heading2:
    case BlockType::heading3: return QStringLiteral("T");
    case BlockType::todo: return QStringLiteral("☐");
    case BlockType::bullet: return QStringLiteral("•≡");
    case BlockType::numbered: return QStringLiteral("1≡");
    case BlockType::toggle: return QStringLiteral("⌄");
    case BlockType::code: return QStringLiteral("</>");
    case BlockType::quote: return QStringLiteral("❝");
    case BlockType::callout: return QStringLiteral("💡");
    case BlockType::divider: return QStringLiteral("—");
    default: return QString();
    }
}

// One clickable entry: a 30×30 icon tile beside a label placed over a description. It paints a
// highlight only while hovered, and it calls onTap when RowClick accepts the press and release as
// one click.
class MenuRow final : public QWidget
{
public:
    MenuRow(const SlashMenuWidget::Item& item, QWidget* parent) : QWidget(parent)
    {
        // The object name carries the block type's name, so each row can be found by its type.
        setObjectName(QStringLiteral("slashItem_") + blockTypeName(item.type));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(10);
        m_tile = new QLabel(iconText(item.type), this);
        m_tile->setFixedSize(30, 30);
        m_tile->setAlignment(Qt::AlignCenter);
        m_tile->setFont(appFont(13, QFont::DemiBold));
        row->addWidget(m_tile);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_label = new QLabel(item.label, this);
        // shownLabels finds the label text by this object name, so renaming it breaks that lookup.
        m_label->setObjectName(QStringLiteral("slashLabel"));
        m_label->setFont(appFont(13, QFont::Medium));
        m_description = new QLabel(item.description, this);
        m_description->setFont(appFont(11));
        texts->addWidget(m_label);
        texts->addWidget(m_description);
        // A stretch of 1 gives the text column all the width the tile leaves.
        row->addLayout(texts, 1);
    }
    // Colours come from stylesheets and text colours rather than from painting, so rebuild calls
    // this on every theme change.
    void restyle(const AppTheme& theme)
    {
        m_tile->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 6px; color: %2;")
                                  .arg(cssColor(theme.contentBorder), theme.primaryText.name()));
        setTextColor(m_label, theme.primaryText);
        setTextColor(m_description, theme.secondaryText);
    }
    // rebuild sets this; while it is empty, a click does nothing.
    std::function<void()> onTap;

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override { m_click.press(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release is judged against the press recorded in mousePressEvent.
        if (m_click.release(this, e) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        // An unhovered row paints nothing, so the list's background shows through.
        if (!m_hovered)
            return;
        QPainter p(this);
        p.fillRect(rect(), AppTheme::of(this).rowHighlightBg);
    }

private:
    RowClick m_click;
    QLabel* m_tile;
    QLabel* m_label;
    QLabel* m_description;
    bool m_hovered = false;
};

} // namespace

// Built once, on the first call. Its order fixes the order of the rows, and rebuild depends on
// m_rows[i] matching items()[i].
const QList<SlashMenuWidget::Item>& SlashMenuWidget::items()
{
    static const QList<Item> all = {
        {BlockType::text, QStringLiteral("텍스트"), QStringLiteral("일반 단락 텍스트")},
        {BlockType::heading1, QStringLiteral("제목 1"), QStringLiteral("크고 굵은 제목")},
        {BlockType::heading2, QStringLiteral("제목 2"), QStringLiteral("중간 크기 제목")},
        {BlockType::heading3, QStringLiteral("제목 3"), QStringLiteral("소제목")},
        {BlockType::todo, QStringLiteral("할 일"), QStringLiteral("체크박스 목록")},
        {BlockType::bullet, QStringLiteral("글머리 기호"), QStringLiteral("순서 없는 목록")},
        {BlockType::numbered, QStringLiteral("번호 목록"), QStringLiteral("순서 있는 목록")},
        {BlockType::toggle, QStringLiteral("토글"), QStringLiteral("접기/펼치기 블록")},
        {BlockType::code, QStringLiteral("코드"), QStringLiteral("코드 블록")},
        {BlockType::quote, QStringLiteral("인용문"), QStringLiteral("인용 블록")},
        {BlockType::callout, QStringLiteral("콜아웃"), QStringLiteral("강조 박스")},
        {BlockType::divider, QStringLiteral("구분선"), QStringLiteral("페이지 구분선")},
    };
    return all;
}

// An empty query returns all twelve entries unchanged. A query that matches nothing returns an
// empty list, which rebuild turns into the no-result label.
QList<SlashMenuWidget::Item> SlashMenuWidget::filtered(const QString& query)
{
    if (query.isEmpty())
        return items();
    const QString q = query.toLower();
    QList<Item> out;
    for (const Item& item : items())
        if (item.label.toLower().contains(q) || item.description.toLower().contains(q))
            out << item;
    return out;
}

// m_list starts without a parent and is adopted by the scroll area in setWidget. The text-changed
// connection and the theme callback both lead to rebuild, which creates the rows on its first run.
SlashMenuWidget::SlashMenuWidget(std::function<void(bool)> onClose, std::function<void(BlockType)> onSelect,
                                 QWidget* window)
    : QWidget(window), m_onClose(std::move(onClose)), m_onSelect(std::move(onSelect)), m_field(new ImeLineEdit(this)),
      m_list(new QWidget), m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("slashMenu"));
    // Only the width is fixed; place() sets the height from the content.
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    // The 1-px margins keep the children inside the border paintEvent draws; place() counts them
    // as two of its 1-px terms.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* search = new QHBoxLayout;
    // The 8-px top and bottom margins are the +16 that place() adds to the field's height.
    search->setContentsMargins(12, 8, 12, 8);
    search->setSpacing(6);
    auto* magnifier = new QLabel(this);
    search->addWidget(magnifier);
    m_field->setObjectName(QStringLiteral("slashSearch"));
    m_field->setPlaceholderText(QStringLiteral("블록 검색..."));
    m_field->setFont(appFont(13));
    m_field->setFrame(false);
    search->addWidget(m_field, 1);
    column->addLayout(search);
    auto* line = new QWidget(this);
    // This 1-px separator is the middle 1 in place()'s height sum.
    line->setFixedHeight(1);
    column->addWidget(line);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A click on a row leaves the keyboard in the search field.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                          QString::fromLatin1(kThinScrollBarStyle));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false);
    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(0);
    column->addWidget(scroll, 1);
    connect(m_field, &QLineEdit::textChanged, this, &SlashMenuWidget::rebuild);
    followTheme(this, [this, magnifier, line](const AppTheme& theme) {
        magnifier->setPixmap(glyphPixmap(Glyph::search, 14, theme.icon, devicePixelRatioF()));
        m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                   .arg(theme.primaryText.name()));
        setFillColor(line, theme.contentBorder);
        rebuild();
    });
    // Presses anywhere else in the app reach their target and also close the menu.
    qApp->installEventFilter(this);
    // The menu is placed before it is shown, so its first frame already has its final geometry;
    // this step needs a non-null window, because place() dereferences the parent.
    place();
    show();
    raise();
    // Not as a popup: the block would keep drawing its caret after losing the focus to the menu.
    m_field->setFocus(Qt::OtherFocusReason);
}

void SlashMenuWidget::keyPressEvent(QKeyEvent* event)
{
    // The search field leaves Esc to its parent.
    if (event->key() == Qt::Key_Escape) {
        // The callback is copied first, since closing may destroy this widget and the member along
        // with it.
        auto close = m_onClose;
        close(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

SlashMenuWidget::~SlashMenuWidget()
{
    // Pairs with the installEventFilter call in the constructor.
    qApp->removeEventFilter(this);
}

// Visibility is checked relative to m_list, so the result reflects the filter even while the menu
// itself is not shown.
QStringList SlashMenuWidget::shownLabels() const
{
    QStringList out;
    for (QWidget* row : m_rows)
        if (row->isVisibleTo(m_list))
            out << row->findChild<QLabel*>(QStringLiteral("slashLabel"))->text();
    return out;
}

void SlashMenuWidget::place()
{
    const QWidget* win = parentWidget();
    // As tall as the search row and the list need, so a list that fits shows no scroll bar.
    m_listLayout->activate();
    const int search = m_field->sizeHint().height() + 16;
    // Sum of the top margin, search row, separator, list and bottom margin. With a field hint of
    // 20, search is 36; a list hint of 300 gives 1+36+1+300+1 = 339, while a hint of 400 is capped
    // at 360 and scrolls.
    const int h = std::min(kMaxHeight, 1 + search + 1 + m_listLayout->sizeHint().height() + 1);
    // Sits 10% in from the left and 30% down the window; for a 1000×800 window that is x 100, y
    // 240.
    setGeometry(win->width() / 10, win->height() * 3 / 10, kWidth, h);
}

void SlashMenuWidget::rebuild()
{
    // The rows are made once and only shown or hidden by the query: a query changes under a click
    // (an input method commits its syllable when the press moves the focus), and the row that
    // press is being delivered to must still be there.
    if (m_rows.isEmpty()) {
        // Runs only on the first call. Rows are added in items() order, which the index lookup
        // further down relies on.
        for (const Item& item : items()) {
            auto* row = new MenuRow(item, m_list);
            const BlockType type = item.type;
            row->onTap = [this, type] {
                // The editor removes the menu; the call must come last.
                auto select = m_onSelect;
                select(type);
            };
            m_listLayout->addWidget(row);
            m_rows << row;
        }
        // The no-result label goes after the rows, and the trailing stretch keeps the rows at the
        // top when only a few are shown.
        m_none = new QLabel(QStringLiteral("결과 없음"), m_list);
        m_none->setObjectName(QStringLiteral("slashEmpty"));
        m_none->setFont(appFont(13));
        m_none->setContentsMargins(16, 16, 16, 16);
        m_listLayout->addWidget(m_none);
        m_listLayout->addStretch();
    }
    const AppTheme& theme = AppTheme::of(this);
    // Restyling runs on every rebuild, so each keystroke also reapplies the theme.
    for (QWidget* row : m_rows)
        static_cast<MenuRow*>(row)->restyle(theme);
    setTextColor(m_none, theme.secondaryText);
    const QList<Item> shown = filtered(m_field->text());
    // A row stays visible only when its type is among the filtered entries; if filtered() keeps
    // two types, only those two rows show.
    for (int i = 0; i < m_rows.size(); ++i) {
        const BlockType type = items()[i].type;
        m_rows[i]->setVisible(
            std::any_of(shown.begin(), shown.end(), [type](const Item& s) { return s.type == type; }));
    }
    m_none->setVisible(shown.isEmpty());
    // place() dereferences the parent, so it is skipped when there is none.
    if (parentWidget())
        place();
}

// Sees every press in the application. A press inside this window but outside the panel closes the
// menu; presses in other windows are ignored. The event is never consumed, so the press still
// reaches its target first.
bool SlashMenuWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        // rect() starts at the origin, so the press position is mapped into the menu's own
        // coordinates before the test.
        if (w && w->window() == window() && !rect().contains(mapFromGlobal(press->globalPosition().toPoint()))) {
            auto close = m_onClose;
            // The zero-delay timer lets the press finish its delivery before closing. Because the
            // timer's context is this widget, the call is dropped if the menu is destroyed first.
            QTimer::singleShot(0, this, [close] { close(false); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The half-pixel inset puts the 1-px pen on whole pixels inside the widget, drawn with a 10-px
// corner radius.
void SlashMenuWidget::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.contentBorder, 1));
    p.setBrush(theme.panelBg);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace ondrel
