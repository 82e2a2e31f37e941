/*
 * Implements a modal picker that moves one page under another page or to the top level. collect()
 * flattens the workspace tree once into m_all in sidebar order, recording each entry's depth, the
 * index of its parent entry, and whether it is the page being moved or lies under it. filter()
 * then keeps in m_shown the indexes whose titles match the query. MoveDestinationModel only
 * reports m_shown's size and titles, while DestinationDelegate paints each row by reading the
 * dialog directly, so the model must be reset and the viewport repainted whenever m_shown or the
 * highlight changes. PickerListInput routes keys from the field and the pointer over the list to
 * setHighlighted() and choose().
 */
#include "shell/move_page_dialog.h"

#include "common/ime_line_edit.h"
#include "common/picker_list_input.h"
#include "core/models/hangul.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "utils/page_labels.h"
#include "utils/shown_text.h"

#include <QAbstractListModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace ondrel {

namespace {

constexpr int kWidth = 440;
constexpr int kListHeight = 340;
// Fixed row height. With the 340-pixel list, the constructor hands the list input max(1, 340 / 32
// − 1) = 9.
constexpr int kRowHeight = 32;
// Indent per tree level. With the cap below, a page at level 20 is indented 16 × 12 = 192 pixels,
// the same as one at level 12.
constexpr int kLevelStep = 16;
// A deep tree is indented only so far, so every title keeps room on the row.
constexpr int kMostIndentLevels = 12;

QFont rowFont()
{
    return appFont(14);
}

// shownPath() measures with this same font, so the elided path fits exactly what paint() draws.
QFont pathFont()
{
    return appFont(12);
}

} // namespace

// The destinations shown, through the dialog's own lists.
class MoveDestinationModel final : public QAbstractListModel
{
public:
    explicit MoveDestinationModel(const MovePageDialog* dialog) : QAbstractListModel(nullptr), m_dialog(dialog) {}
    // Only the row count is stored, since titles are read live from the dialog. A reset is what
    // makes the view ask again after m_shown changes.
    void reset(qsizetype rows)
    {
        beginResetModel();
        m_rows = int(rows);
        endResetModel();
    }
    // A flat list: any valid parent index has no rows under it.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only display and accessible text are answered; the delegate paints icons, indents and
        // paths itself.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return m_dialog->shownAt(index.row()).title;
    }

private:
    const MovePageDialog* m_dialog;
    int m_rows = 0;
};

namespace {

// A destination: the highlight when chosen, the indent (or, while filtering, the pages above it after
// the title), the icon and the title; dimmed where the move would be refused.
class DestinationDelegate final : public QStyledItemDelegate
{
public:
    explicit DestinationDelegate(const MovePageDialog* dialog, QObject* parent)
        : QStyledItemDelegate(parent), m_dialog(dialog)
    {
    }
    // Every row has the same height, which matches the list's uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTheme& theme = AppTheme::of(option.widget);
        const MovePageDialog::Destination& d = m_dialog->shownAt(index.row());
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Selection is off in the list, so the highlight comes from the dialog's own row rather
        // than from the view.
        if (index.row() == m_dialog->highlighted()) {
            p->setPen(Qt::NoPen);
            p->setBrush(theme.rowHighlightBg);
            p->drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 6, 6);
        }
        // While filtering, hits from different depths sit next to one another, so they are not
        // indented and the path after the title shows their place instead.
        const int indent = m_dialog->filtered() ? 0 : kLevelStep * std::min(d.level, kMostIndentLevels);
        int x = r.left() + 14 + indent;
        const QColor text = d.refused ? theme.hint : theme.primaryText;
        p->setFont(emojiFont(14));
        p->setPen(text);
        p->drawText(QRect(x, r.top(), 24, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shownIcon(d.icon));
        x += 26;
        const int right = r.right() - 12;
        // The top-level entry, the only one with a null page id, is drawn in demi-bold.
        const QFont font = d.pageId.isNull() ? appFont(14, QFont::DemiBold) : rowFont();
        // At least 10 pixels are passed for eliding, so a very narrow row still gets a valid
        // width.
        const QString title = elidedLine(QFontMetrics(font), d.title, std::max(10, right - x));
        p->setFont(font);
        p->drawText(QRect(x, r.top(), right - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    title);
        // Root pages and the top-level entry have parent −1, so they get no path.
        if (m_dialog->filtered() && d.parent >= 0) {
            // The path starts 10 pixels after the drawn, possibly elided, title, and is drawn only
            // when more than 30 pixels remain.
            x += QFontMetrics(font).horizontalAdvance(title) + 10;
            if (right - x > 30) {
                p->setFont(pathFont());
                p->setPen(theme.secondaryText);
                p->drawText(QRect(x, r.top(), right - x, r.height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            m_dialog->shownPath(index.row(), right - x));
            }
        }
        p->restore();
    }
    // The path in full (as far as a tooltip shows, its near end kept), for rows that show one.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Outside filtering, rows show no path, so tooltips fall back to the default handling.
        if (event->type() != QEvent::ToolTip || !index.isValid() || !m_dialog->filtered())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString path = m_dialog->pathOf(index.row());
        // A row with no path hides any tooltip left over from a neighbouring row.
        if (path.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), plainToolTipTail(path), view->viewport(), option.rect);
        return true;
    }

private:
    const MovePageDialog* m_dialog;
};

} // namespace

MovePageDialog::MovePageDialog(WorkspaceProvider& provider, const QString& pageId, std::function<void()> moved,
                               QWidget* parent)
    : Panel(parent), m_provider(provider), m_pageId(pageId), m_moved(std::move(moved)), m_field(new ImeLineEdit(this)),
      m_list(new QListView(this)), m_model(new MoveDestinationModel(this)), m_title(new QLabel(this)),
      m_refusal(new QLabel(this))
{
    setObjectName(QStringLiteral("movePageDialog"));
    // From here the dialog owns the model, which is deleted with it.
    m_model->setParent(this);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 14, 8, 10);
    column->setSpacing(8);

    // The page may not be found, in which case the title shows an empty name.
    const PageModel* page = provider.store().pages.find(pageId);
    m_title->setObjectName(QStringLiteral("movePageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(appFont(14, QFont::DemiBold));
    m_title->setContentsMargins(10, 0, 10, 0);
    const QString name = page ? pageTitleLabel(page->title) : QString();
    // The name is elided to kWidth − 120 = 320 pixels.
    m_title->setText(QStringLiteral("\"%1\" 이동").arg(elidedLine(m_title->fontMetrics(), name, kWidth - 120)));
    column->addWidget(m_title);

    m_field->setObjectName(QStringLiteral("moveSearchField"));
    m_field->setPlaceholderText(QStringLiteral("옮길 위치 검색..."));
    m_field->setFont(appFont(14));
    column->addWidget(m_field);

    m_list->setObjectName(QStringLiteral("moveDestinations"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DestinationDelegate(this, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the field
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFixedHeight(kListHeight);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }") +
                          QString::fromLatin1(kThinScrollBarStyle));
    column->addWidget(m_list);
    // The pointer highlights the row under it without scrolling; the keys scroll to theirs.
    new PickerListInput(m_field, m_list, {false, std::max(1, kListHeight / kRowHeight - 1)},
                        {[this] { return int(m_shown.size()); }, [this] { return m_highlighted; },
                         [this](int row, bool byPointer) {
                             if (!byPointer) {
                                 setHighlighted(row);
                                 return;
                             }
                             m_highlighted = row;
                             m_list->viewport()->update();
                         },
                         [this](int row) { choose(row); }},
                        this);

    m_refusal->setObjectName(QStringLiteral("moveRefusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setFont(appFont(12));
    m_refusal->setContentsMargins(10, 0, 10, 0);
    // Hidden until choose() meets a refusal. filter() hides it again on every edit.
    m_refusal->hide();
    column->addWidget(m_refusal);

    auto* hint = new QLabel(QStringLiteral("↑↓ 선택   ↵ 이동   Esc 닫기"), this);
    hint->setObjectName(QStringLiteral("moveHint"));
    hint->setFont(appFont(12));
    hint->setContentsMargins(10, 0, 10, 0);
    column->addWidget(hint);

    // Both committed text and IME preedit changes refilter, with the preedit included, so a Hangul
    // syllable still being composed already narrows the list.
    connect(m_field, &QLineEdit::textChanged, this, [this] { filter(m_field->textWithPreedit()); });
    connect(m_field, &ImeLineEdit::preeditChanged, this, [this] { filter(m_field->textWithPreedit()); });
    // collect() must run before the first filter(). The empty query shows every entry and
    // highlights row 0.
    collect();
    filter(QString());
    followTheme(this, [this](const AppTheme& theme) { restyle(theme); });
}

MovePageDialog::~MovePageDialog() = default;

void MovePageDialog::open(WorkspaceProvider& provider, const QString& pageId, QWidget* anchor,
                          std::function<void()> moved)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Nothing opens without a host or for an unknown page, and only one move dialog is allowed per
    // window at a time.
    if (!host || !provider.store().pages.contains(pageId) || host->window()->findChild<MovePageDialog*>())
        return;
    auto* dialog = new MovePageDialog(provider, pageId, std::move(moved), host->window());
    host->showModal(dialog, {}, OverlayHost::Placement::Anchored);
    // The keyboard goes to the search field, so typing filters at once.
    dialog->m_field->setFocus(Qt::PopupFocusReason);
}

void MovePageDialog::collect()
{
    // The tree as the sidebar places it: each page once, under the first parent met from the roots.
    const WorkspaceStore& store = m_provider.store();
    // Entry 0 is always the top level, with parent −1, and is never refused.
    m_all.clear();
    m_all.append(Destination{QString(), QStringLiteral("🏠"), QStringLiteral("최상위"), 0, -1, false});
    QSet<QString> seen;
    struct Todo
    {
        QString id;
        int level;
        int parent;
        bool refused;
    };
    std::vector<Todo> todo;
    // Ids are pushed in reverse, so the stack pops them in list order and the walk stays
    // depth-first in sidebar order. Missing or archived pages are skipped along with everything
    // under them. An id is marked as seen when pushed, so a page listed both as a root and as a
    // child stays at root level, because all roots are pushed first.
    auto push = [&](const QStringList& ids, int level, int parent, bool refused) {
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            const PageModel* p = store.pages.find(*it);
            if (p && !p->isArchived && !seen.contains(*it)) {
                seen.insert(*it);
                // Refusal is inherited: the moved page marks itself, and every page pushed under
                // it inherits the flag from its parent's entry.
                todo.push_back({*it, level, parent, refused || *it == m_pageId});
            }
        }
    };
    push(store.rootPageIds, 0, -1, false);
    while (!todo.empty()) {
        const Todo t = std::move(todo.back());
        todo.pop_back();
        const PageModel* p = store.pages.find(t.id);
        m_all.append(Destination{t.id, pageIconLabel(*p), pageTitleLabel(p->title), t.level, t.parent, t.refused});
        // The children's parent index is the entry just appended, which is the last index of
        // m_all.
        push(p->children, t.level + 1, int(m_all.size()) - 1, t.refused);
    }
}

void MovePageDialog::filter(const QString& query)
{
    // The query is trimmed, so a query of only spaces counts as empty and shows the whole tree.
    m_query = query.trimmed();
    m_shown.clear();
    const QString lowered = m_query.toLower();
    const bool initials = isInitialsQuery(m_query);
    for (int i = 0; i < m_all.size(); ++i) {
        const Destination& d = m_all[i];
        // "최상위" stays first whatever is typed: the top level is always a place.
        if (m_query.isEmpty() || d.pageId.isNull() || d.title.toLower().contains(lowered) ||
            (initials && findIgnoringSpaces(hangulInitials(d.title), m_query).start >= 0))
            m_shown.append(i);
    }
    m_refusal->hide();
    // The model is reset before the highlight is set, so scrollTo() sees the new rows.
    m_model->reset(m_shown.size());
    // While searching, the first hit the page can go to is chosen rather than the top level.
    int first = 0;
    // For example, with hits [top level, the moved page (refused), another page], first becomes 2.
    // When every hit is refused, first stays 0, the top level.
    if (!m_query.isEmpty())
        for (int row = 1; row < m_shown.size() && first == 0; ++row)
            if (!m_all[m_shown[row]].refused)
                first = row;
    setHighlighted(first);
}

QList<MovePageDialog::Destination> MovePageDialog::shown() const
{
    QList<Destination> out;
    out.reserve(m_shown.size());
    for (int i : m_shown)
        out.append(m_all[i]);
    return out;
}

QString MovePageDialog::pathOf(int shownRow, qsizetype maxUnits) const
{
    if (shownRow < 0 || shownRow >= m_shown.size())
        return {};
    // Nearest first, and no further up than the length asked for: a row of a page hundreds of
    // levels deep shows only its nearest parents.
    QStringList above;
    qsizetype length = 0;
    // The walk follows parent links nearest first and stops once the counted length passes
    // maxUnits, with 3 added per title for the separator. For maxUnits 10 and 8-character titles,
    // the first parent is taken (length 11), then 11 > 10 stops the walk, so at most one title
    // beyond the limit is taken.
    for (int i = m_all[m_shown[shownRow]].parent; i >= 0 && (maxUnits < 0 || length <= maxUnits); i = m_all[i].parent) {
        above.append(m_all[i].title);
        length += m_all[i].title.size() + 3;
    }
    std::reverse(above.begin(), above.end());
    return above.join(QStringLiteral(" / "));
}

QString MovePageDialog::shownPath(int shownRow, int width) const
{
    // No glyph is narrower than a pixel: a path longer than the width (and a margin) is cut anyway.
    const QFontMetrics metrics(pathFont());
    // A negative width is treated as 0. elidedLineStart() then cuts the front, so the nearest
    // parents stay visible.
    return elidedLineStart(metrics, pathOf(shownRow, qsizetype(std::max(width, 0)) + 64), width);
}

QString MovePageDialog::refusal() const
{
    // Refusal text left on a hidden label is not reported.
    return m_refusal->isVisible() ? m_refusal->text() : QString();
}

void MovePageDialog::setHighlighted(int row)
{
    // The row is clamped into the shown range, so Up at row 0 stays at 0. An empty list gives −1.
    m_highlighted = m_shown.isEmpty() ? -1 : std::clamp(row, 0, int(m_shown.size()) - 1);
    m_list->viewport()->update();
    if (m_highlighted >= 0)
        m_list->scrollTo(m_model->index(m_highlighted));
}

void MovePageDialog::choose(int shownRow)
{
    // Rows outside the shown list are ignored.
    if (shownRow < 0 || shownRow >= m_shown.size())
        return;
    const QString parentId = m_all[m_shown[shownRow]].pageId;
    std::optional<QString> refusal;
    try {
        // A refusal string or a thrown exception both leave the page where it was and keep the
        // dialog open with the reason shown.
        refusal = movePage(m_provider, m_pageId, parentId, -1);
    } catch (const std::exception& e) {
        refusal = QStringLiteral("페이지를 옮기지 못했습니다. ") + QString::fromUtf8(e.what());
    }
    if (refusal) {
        m_refusal->setText(*refusal);
        m_refusal->show();
        return;
    }
    // Closing may destroy the dialog, so the callback is copied first and no member is touched
    // after close().
    const std::function<void()> moved = m_moved;
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this);
    if (moved)
        moved();
}

void MovePageDialog::restyle(const AppTheme& theme)
{
    setTextColor(m_title, theme.primaryText);
    setTextColor(m_refusal, theme.danger);
    // The hint label has no member, so it is looked up by its object name.
    setTextColor(findChild<QLabel*>(QStringLiteral("moveHint")), theme.secondaryText);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: 1px solid %2;"
                                          " border-radius: 6px; padding: 5px 8px; }"
                                          " QLineEdit:focus { border: 1.5px solid %3; }")
                               .arg(theme.primaryText.name(), cssColor(theme.controlBorder), cssColor(theme.accent)));
    m_list->viewport()->update();
}

} // namespace ondrel
