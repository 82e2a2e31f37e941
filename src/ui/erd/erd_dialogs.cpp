/*
 * Builds the ERD page's modal dialogs on the OverlayHost found from an anchor widget: two choice
 * lists (relation kind and SQL dialect), the header colour palette, and the panel that shows
 * generated SQL with its warnings. The two choice lists share showChoiceDialog, which fills a
 * dialog panel with ChoiceRow buttons and reports the row index, or -1 for cancel or dismissal.
 * Every answer is dropped once the anchor widget is destroyed, because a QPointer to it is checked
 * first. A row or circle closes the panel before its callback runs. Without a host, the choice
 * dialogs answer -1 at once, the colour dialog does nothing, and showSqlOutputDialog returns
 * nullptr.
 */
#include "erd_dialogs.h"

#include "sql_warning_list.h"

#include "common/confirm_dialog.h"
#include "erd_colors.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// A row of a choice dialog: a mark drawn by `paintMark` in a 36-unit box, then the label.
class ChoiceRow final : public QAbstractButton
{
public:
    using PaintMark = std::function<void(QPainter&, const QRectF&, const AppTheme&)>;
    // The label also serves as the accessible name. WA_Hover makes the row repaint on enter and
    // leave, so the hover fill follows the mouse. TabFocus lets Tab reach the row while a click
    // does not focus it. The fixed height of 40 matches sizeHint.
    ChoiceRow(const QString& label, int labelSize, PaintMark mark, QWidget* parent)
        : QAbstractButton(parent), m_labelSize(labelSize), m_mark(std::move(mark))
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(40);
    }
    QSize sizeHint() const override { return {240, 40}; }

protected:
    // Return and Enter click a focused row; every other key, including Space, goes to
    // QAbstractButton's own handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(event);
    }
    // The hover or focus fill is a rounded rect over the whole row. The 36-unit mark box starts at
    // (8, 2), so it is centred in the 40-unit height (2 + 36 + 2). The label starts at x = 52,
    // which is 8 + 36 + 8.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = AppTheme::of(this);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.buttonHoverBg);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        m_mark(p, QRectF(8, 2, 36, 36), theme);
        p.setFont(appFont(m_labelSize));
        p.setPen(theme.primaryText);
        p.drawText(rect().adjusted(52, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    int m_labelSize;
    PaintMark m_mark;
};

// A dialog of choice rows and a "취소" button; `pick(i)` answers with row i, cancel with -1.
void showChoiceDialog(QWidget* anchor, const QString& name, const QString& title, int titleSize,
                      const QList<std::pair<QString, ChoiceRow::PaintMark>>& rows, int labelSize,
                      const QString& rowNamePrefix, std::function<void(int)> pick)
{
    // With no host, `pick(-1)` runs synchronously, so the caller sees a cancel before this
    // function returns.
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host)
        return pick(-1);
    // `answer` drops the result if the anchor has been destroyed while the dialog was open.
    QPointer<QWidget> alive(anchor);
    auto answer = [alive, pick](int i) {
        if (alive)
            pick(i);
    };
    // The panel is 300 wide and has an empty body text, which is hidden at once.
    const DialogParts dialog = makeDialogPanel(host->window(), name, 300, title, QString());
    dialog.text->hide();
    // The title label is taken as the first QLabel found under the panel and given the caller's
    // titleSize.
    auto* heading = dialog.panel->findChild<QLabel*>();
    heading->setFont(appFont(titleSize, QFont::DemiBold));
    auto* column = static_cast<QVBoxLayout*>(dialog.panel->layout());
    auto* list = new QVBoxLayout;
    list->setSpacing(2);
    // The list has an 8-unit right margin and 2 units between rows.
    list->setContentsMargins(0, 0, 8, 0);
    Panel* panel = dialog.panel;
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new ChoiceRow(rows[i].first, labelSize, rows[i].second, panel);
        // Rows are named by prefix and index; for example, the third relation row is
        // "erdRelationType2".
        row->setObjectName(rowNamePrefix + QString::number(i));
        // The connection's context is the panel, so it goes away with the panel. The panel is
        // closed before the answer is given.
        QObject::connect(row, &QAbstractButton::clicked, panel, [host, panel, answer, i] {
            host->close(panel);
            answer(i);
        });
        list->addWidget(row);
    }
    // The rows go in just above the column's last item.
    column->insertLayout(column->count() - 1, list);
    // The cancel button closes the panel and answers -1.
    auto* cancel = dialog.addButton(QStringLiteral("취소"), "erdDialogCancel", DialogParts::Tone::muted);
    QObject::connect(cancel, &QPushButton::clicked, panel, [host, panel, answer] {
        host->close(panel);
        answer(-1);
    });
    // The callback passed to showModal also answers -1, so a dismissal is reported the same way as
    // cancel.
    host->showModal(panel, [answer] { answer(-1); });
}

// Renders the emoji as a 24×24 pixmap at a device ratio of 2 and centres it in the box. For the
// row box (8, 2, 36, 36), the centre is (26, 20) and the pixmap is drawn at (14, 8). An empty
// source rect means the whole pixmap.
void paintEmoji(QPainter& p, const QRectF& box, const QString& emoji)
{
    const QPixmap pm = emojiIcon(emoji, 24).pixmap(QSize(24, 24), 2.0);
    p.drawPixmap(QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), pm, QRectF());
}

} // namespace

// Row i stands for ErdRelationType value i, so the names array must keep the enum's order. The
// badge text comes from erdRelationTypeLabel of that same value.
void showRelationTypeDialog(QWidget* anchor, std::function<void(std::optional<ErdRelationType>)> done)
{
    static const QString names[] = {QStringLiteral("일대일"), QStringLiteral("일대다"), QStringLiteral("다대일"),
                                    QStringLiteral("다대다")};
    QList<std::pair<QString, ChoiceRow::PaintMark>> rows;
    for (int i = 0; i < 4; ++i) {
        const QString label = erdRelationTypeLabel(static_cast<ErdRelationType>(i));
        // The badge is a 32×22 rounded rect centred in the mark box, with the label in bold 11 and
        // the accent colour.
        rows.append({names[i], [label](QPainter& p, const QRectF& box, const AppTheme& theme) {
                         const QRectF badge(box.center() - QPointF(16, 11), QSizeF(32, 22));
                         p.setPen(Qt::NoPen);
                         p.setBrush(ErdColors::of(theme).toolActiveBg);
                         p.drawRoundedRect(badge, 6, 6);
                         p.setFont(appFont(11, QFont::Bold));
                         p.setPen(theme.accent);
                         p.drawText(badge, Qt::AlignCenter, label);
                     }});
    }
    // The title is size 16 and the rows are size 14. Any negative index becomes nullopt; otherwise
    // the index is cast back to the enum.
    showChoiceDialog(anchor, QStringLiteral("erdRelationTypeDialog"), QStringLiteral("관계 타입 선택"), 16, rows, 14,
                     QStringLiteral("erdRelationType"),
                     [done](int i) { done(i < 0 ? std::nullopt : std::optional(static_cast<ErdRelationType>(i))); });
}

// The five rows are SqlDbType values 0 to 4 in order, each showing its dialect label and its emoji
// icon.
void showSqlDbSelectDialog(QWidget* anchor, std::function<void(std::optional<SqlDbType>)> done)
{
    QList<std::pair<QString, ChoiceRow::PaintMark>> rows;
    for (int i = 0; i < 5; ++i) {
        const auto type = static_cast<SqlDbType>(i);
        const QString icon = sqlDbIcon(type);
        rows.append(
            {sqlDbLabel(type), [icon](QPainter& p, const QRectF& box, const AppTheme&) { paintEmoji(p, box, icon); }});
    }
    // Same flow as the relation dialog, with a size-15 title, size-13 rows and row names beginning
    // with "erdSqlDb".
    showChoiceDialog(anchor, QStringLiteral("erdSqlDbDialog"), QStringLiteral("SQL 변환 - DB 선택"), 15, rows, 13,
                     QStringLiteral("erdSqlDb"),
                     [done](int i) { done(i < 0 ? std::nullopt : std::optional(static_cast<SqlDbType>(i))); });
}

namespace {

// One colour of the header palette; the marked one has a white ring and a glow of its colour.
class ColorCircle final : public QAbstractButton
{
public:
    // The object name and accessible name both carry the index, the accessible one counted from 1
    // (index 2 gives "색상 3"). The "marked" property exposes the marking to style sheets and
    // lookups.
    ColorCircle(int index, bool marked, QWidget* parent) : QAbstractButton(parent), m_index(index), m_marked(marked)
    {
        setObjectName(QStringLiteral("erdColor%1").arg(index));
        setProperty("marked", marked);
        setAccessibleName(QStringLiteral("색상 %1").arg(index + 1));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(34, 34);
    }

protected:
    // A marked circle first gets a glow: the full 34-unit rect filled with its colour at 35%
    // alpha. The swatch is inset by 3, giving a 28-unit circle, with a 2.5-wide onAccent ring when
    // marked. Focus adds an accent ring 1 unit inside the edge.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = AppTheme::of(this);
        // The palette is indexed by m_index, which the dialog below only gives as 0 to 7.
        const QColor c = ErdColors::of(theme).headerColors[static_cast<size_t>(m_index)];
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_marked) {
            QColor glow = c;
            glow.setAlphaF(0.35f);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QRectF(rect()));
        }
        p.setPen(m_marked ? QPen(theme.onAccent, 2.5) : Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(r);
        if (hasFocus()) {
            p.setPen(QPen(theme.accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    int m_index;
    bool m_marked;
};

} // namespace

void showHeaderColorDialog(QWidget* anchor, std::optional<int> current, std::function<void(int)> chosen)
{
    // Without a host, `chosen` is never called.
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host)
        return;
    // The anchor is checked after the panel closes, so a tap made after the anchor is gone only
    // closes the dialog.
    QPointer<QWidget> alive(anchor);
    const DialogParts dialog =
        makeDialogPanel(host->window(), QStringLiteral("erdColorDialog"), 264, QStringLiteral("헤더 색상"), QString());
    dialog.text->hide();
    dialog.panel->findChild<QLabel*>()->setFont(appFont(16, QFont::DemiBold));
    auto* column = static_cast<QVBoxLayout*>(dialog.panel->layout());
    // Four to a row, 10 units apart.
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 8, 4);
    Panel* panel = dialog.panel;
    for (int i = 0; i < 8; ++i) {
        // A std::optional compared with an int is true only when it holds that value, so nullopt
        // marks no circle.
        auto* circle = new ColorCircle(i, current == i, panel);
        QObject::connect(circle, &QAbstractButton::clicked, panel, [host, panel, alive, chosen, i] {
            host->close(panel);
            if (alive)
                chosen(i);
        });
        // Places circle i at row i / 4, column i % 4; for example, circle 5 goes to row 1, column
        // 1.
        grid->addWidget(circle, i / 4, i % 4);
    }
    // A stretching fifth column keeps the four circles packed to the left.
    grid->setColumnStretch(4, 1);
    column->insertLayout(column->count() - 1, grid);
    column->removeItem(dialog.buttons); // no buttons: a tap outside or Esc dismisses
    // removeItem leaves the layout without an owner, so it is deleted here.
    delete dialog.buttons;
    // No dismissal callback is given, so closing without a tap reports nothing.
    host->showModal(panel);
}

namespace {

// The style of a vertical scroll bar on `bg`, as the SQL text has it.
QString scrollBarStyle(const AppTheme& theme, const QColor& bg)
{
    // The track is 10 px wide on `bg`. The rounded handle is at least 24 px long. The arrow
    // buttons have zero height, and the page areas are left transparent.
    return QStringLiteral("QScrollBar:vertical { width: 10px; background: %1; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 24px;"
                          " margin: 2px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(cssColor(bg), cssColor(theme.checkOutline));
}

} // namespace

// Builds, top to bottom: the header, a divider, the optional warnings, the SQL text, a divider and
// the buttons. Theme colours are applied through followTheme. The preferred size is worked out
// last, from the text.
SqlOutputDialog::SqlOutputDialog(SqlDbType type, const QString& sql, const std::vector<SqlWarning>& warnings,
                                 QWidget* parent)
    : Panel(parent), m_sql(sql), m_text(new QPlainTextEdit(this)), m_copy(new ToneButton(Tone::primary, this)),
      m_copiedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("erdSqlOutput"));
    // A child of the dialog: if the dialog closes first, the timer goes with it.
    m_copiedTimer->setSingleShot(true);
    m_copiedTimer->setInterval(kCopiedMarkMs);
    // When the single-shot timer fires, the copy button goes back to its normal label.
    connect(m_copiedTimer, &QTimer::timeout, this, [this] { showCopied(false); });
    // These bounds match the clamps used for m_hint at the end of the constructor.
    setMinimumWidth(480);
    setMaximumSize(720, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 14);
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    // The dialect icon is rendered at this widget's own device pixel ratio.
    icon->setPixmap(emojiIcon(sqlDbIcon(type), 24).pixmap(QSize(24, 24), devicePixelRatioF()));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("SQL 변환 결과 — ") + sqlDbLabel(type), this);
    title->setObjectName(QStringLiteral("erdSqlTitle"));
    title->setFont(appFont(15, QFont::DemiBold));
    header->addWidget(title, 1);
    auto* closeIcon = new ToneToolButton(Tone::ghost, this);
    closeIcon->setObjectName(QStringLiteral("erdSqlCloseIcon"));
    closeIcon->setToolTip(QStringLiteral("닫기"));
    closeIcon->setAccessibleName(QStringLiteral("닫기"));
    closeIcon->setAutoRaise(true);
    closeIcon->setPadding(QMargins(4, 4, 4, 4));
    closeIcon->setIconSize(QSize(18, 18));
    header->addWidget(closeIcon);
    column->addLayout(header);

    auto* topLine = new QWidget(this);
    topLine->setFixedHeight(1);
    column->addWidget(topLine);

    // The warnings: a heading with their number, then one row each (where, then what), scrolling
    // past a few rows so the SQL keeps its room.
    QLabel* warnMark = nullptr;
    SqlWarningList* warnList = nullptr;
    int warningsHeight = 0;
    // The warnings section is built only when there are warnings. Otherwise m_warnings, warnMark
    // and warnList stay null; warningList() reports that, and the theme callback checks for it.
    if (!warnings.empty()) {
        m_warnings = new QWidget(this);
        m_warnings->setObjectName(QStringLiteral("erdSqlWarnings"));
        m_warnings->setAttribute(Qt::WA_StyledBackground);
        auto* box = new QVBoxLayout(m_warnings);
        box->setContentsMargins(20, 10, 8, 10);
        box->setSpacing(6);
        auto* headingRow = new QHBoxLayout;
        headingRow->setSpacing(6);
        warnMark = new QLabel(m_warnings);
        headingRow->addWidget(warnMark);
        auto* heading = new QLabel(QStringLiteral("경고 %1개").arg(warnings.size()), m_warnings);
        heading->setObjectName(QStringLiteral("erdSqlWarningsHeading"));
        heading->setFont(appFont(13, QFont::DemiBold));
        headingRow->addWidget(heading, 1);
        box->addLayout(headingRow);

        // One list row per warning, painted by its delegate: a thousand warnings make no widgets.
        warnList = new SqlWarningList(warnings, m_warnings);
        // Room for about five short rows before it scrolls; the SQL keeps the rest.
        const int listHeight = std::min(static_cast<int>(warnings.size()) * 44, 230);
        // Each warning gets 44 units, up to 230. Three warnings take 132; six would take 264, so
        // they get 230.
        warnList->setFixedHeight(listHeight);
        box->addWidget(warnList);
        column->addWidget(m_warnings);
        // The section height is 10 + 20 + 6 + list + 10. With three warnings that is 10 + 20 + 6 +
        // 132 + 10 = 178.
        warningsHeight = 10 + 20 + 6 + listHeight + 10;
    }

    m_text->setObjectName(QStringLiteral("erdSqlText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The vertical bar always shows, so the text width does not change when the text starts to
    // scroll.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setCursorWidth(0); // read-only: the text is selected, never typed into
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK KR"),
                      QStringLiteral("Noto Sans CJK KR")});
    mono.setPointSizeF(12.5 * 0.75); // 12.5 px at 96 dpi
    m_text->setFont(mono);
    // A 16-unit margin on each side accounts for the 32 added to both the width and height
    // estimates below.
    m_text->document()->setDocumentMargin(16);
    m_text->setPlainText(sql);
    // Line height 1.6.
    QTextCursor all(m_text->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    // The format is merged after setPlainText, onto every block of the text already in place.
    // setPlainText replaces the whole document, so a format set before it would not survive.
    all.mergeBlockFormat(spaced);
    column->addWidget(m_text, 1);

    auto* bottomLine = new QWidget(this);
    bottomLine->setFixedHeight(1);
    column->addWidget(bottomLine);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 12, 16, 12);
    buttons->setSpacing(8);
    buttons->addStretch();
    m_copy->setObjectName(QStringLiteral("erdSqlCopy"));
    m_copy->setFont(appFont(13, QFont::Medium));
    m_copy->setPadding(QMargins(14, 8, 14, 8));
    m_copy->setRadius(8);
    m_copy->setMinimumWidth(104);
    buttons->addWidget(m_copy);
    auto* close = new ToneButton(Tone::flat, this);
    close->setText(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("erdSqlClose"));
    close->setFlat(true);
    close->setTextRole(&AppTheme::secondaryText);
    close->setPadding(QMargins(14, 8, 14, 8));
    close->setRadius(8);
    close->setFont(appFont(13, QFont::Medium));
    buttons->addWidget(close);
    column->addLayout(buttons);

    // Both the "닫기" button and the header's close icon go through close().
    connect(m_copy, &QPushButton::clicked, this, &SqlOutputDialog::copy);
    connect(close, &QPushButton::clicked, this, &SqlOutputDialog::close);
    connect(closeIcon, &QToolButton::clicked, this, &SqlOutputDialog::close);
    // The callback restyles everything theme-dependent. The warning widgets are touched only under
    // the m_warnings check, because the captured warnMark and warnList are null without warnings.
    followTheme(this, [this, closeIcon, topLine, bottomLine, close, title, warnMark, warnList](const AppTheme& theme) {
        if (m_warnings) {
            m_warnings->setStyleSheet(QStringLiteral("#erdSqlWarnings { background: %1; border-bottom: 1px solid %2; }"
                                                     "#erdSqlWarningsHeading { color: %3; }"
                                                     "#erdSqlWarningList { background: transparent; }")
                                          .arg(cssColor(ErdColors::of(theme).sqlWarnBg),
                                               cssColor(ErdColors::of(theme).sqlWarnBorder),
                                               cssColor(ErdColors::of(theme).sqlWarnHeading)) +
                                      scrollBarStyle(theme, ErdColors::of(theme).sqlWarnBg));
            // The list's viewport is not filled, so the warning background from the style sheet
            // shows through.
            warnList->viewport()->setAutoFillBackground(false);
            warnList->delegate()->setColors(ErdColors::of(theme).sqlWarnName, ErdColors::of(theme).sqlWarnText);
            warnList->viewport()->update();
            warnMark->setPixmap(
                glyphPixmap(Glyph::errorCircle, 16, ErdColors::of(theme).sqlWarnHeading, devicePixelRatioF()));
        }
        // The two 1-unit lines are filled with the theme's divider colour.
        for (QWidget* line : {topLine, bottomLine})
            setFillColor(line, theme.divider);
        closeIcon->setIcon(glyphIcon(Glyph::close, 18, theme.secondaryText));
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, theme.primaryText);
        title->setPalette(tp);
        m_text->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none;"
                           " selection-background-color: %3; selection-color: %4; }")
                .arg(cssColor(ErdColors::of(theme).sqlBg), cssColor(ErdColors::of(theme).sqlText),
                     cssColor(theme.accent), cssColor(theme.onAccent)) +
            QStringLiteral("QScrollBar:vertical { width: 10px; background: %1; margin: 0; }"
                           "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 24px;"
                           " margin: 2px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
                           "QScrollBar:horizontal { height: 10px; background: %1; margin: 0; }"
                           "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 24px;"
                           " margin: 2px; }"
                           "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                           "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
                .arg(cssColor(ErdColors::of(theme).sqlBg), cssColor(theme.checkOutline)));
        // Redraws the copy button's label and icon in the current theme's onAccent, keeping
        // whichever state (copied or not) is showing.
        showCopied(m_copied);
    });

    // As wide as the longest line needs, within 480 to 720.
    const QFontMetrics fm(mono);
    // The width is the widest line plus 32 for the text margins and 20 more, clamped to 480–720. A
    // widest line of 600 gives 652; one of 300 gives 352, raised to 480.
    int widest = 0;
    for (const QString& line : sql.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // A trailing newline counts as one more, empty line.
    const int lines = static_cast<int>(sql.count(QLatin1Char('\n'))) + 1;
    // Each line is counted at 1.6 font heights, plus 32 for the margins. Ten lines of height 15
    // give 240 + 32 = 272, and the total hint is then 56 + 1 + 0 + 272 + 1 + 60 = 390, under the
    // 600 cap.
    const int textHeight = static_cast<int>(lines * fm.height() * 1.6) + 32;
    m_hint =
        QSize(std::clamp(widest + 32 + 16 + 4, 480, 720), std::min(600, 56 + 1 + warningsHeight + textHeight + 1 + 60));
}

// Records the state and sets the matching label and icon, coloured with the current theme's
// onAccent.
void SqlOutputDialog::showCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("복사됨") : QStringLiteral("SQL 복사"));
    m_copy->setIcon(glyphIcon(copied ? Glyph::check : Glyph::copy, 16, AppTheme::of(this).onAccent));
}

void SqlOutputDialog::setCopiedMarkDuration(int ms)
{
    // This changes only the timer's interval, which later copies use.
    m_copiedTimer->setInterval(ms);
}

void SqlOutputDialog::copy()
{
    // The SQL given at construction is put on the system clipboard whole.
    QGuiApplication::clipboard()->setText(m_sql);
    showCopied(true);
    // The mark stays 2 s after the last copy: a copy made while it shows starts the 2 s again.
    m_copiedTimer->start();
}

void SqlOutputDialog::close()
{
    // Without a host, closing does nothing.
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this); // the barrier goes, and takes the dialog with it
}

SqlOutputDialog* showSqlOutputDialog(QWidget* anchor, SqlDbType type, const QString& sql,
                                     const std::vector<SqlWarning>& warnings)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Without a host, no dialog is made and the caller gets nullptr.
    if (!host)
        return nullptr;
    // The dialog is parented to the host's window and kept hidden until showModal shows it.
    auto* dialog = new SqlOutputDialog(type, sql, warnings, host->window());
    dialog->hide();
    host->showModal(dialog);
    // Keyboard focus starts on the copy button.
    dialog->copyButton()->setFocus(Qt::OtherFocusReason);
    // The caller gets the dialog itself, for example to read copied() or change the mark's
    // duration.
    return dialog;
}

} // namespace ondrel
