#include "note/block_editor_widget.h"

#include "core/operations/block_operations.h"
#include "core/providers/workspace_provider.h"
#include "core/transfer/markdown_import.h"
#include "core/transfer/markdown_writer.h"
#include "note/block_item.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "note/slash_menu_widget.h"
#include "overlay/toast.h"
#include "theme/app_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <utility>

namespace ondrel {

namespace {

// Rows are made this far above and below the screen, and let go beyond twice as far.
constexpr int kMargin = 400;
// What one idle turn spends making the margin's rows: input that arrives meanwhile waits no longer.
constexpr qint64 kIdleBudgetMs = 4;

} // namespace

BlockEditorWidget::BlockEditorWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_pageId(pageId), m_dropLine(new QWidget(this)),
      m_refresh(this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("blockEditor"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_dropLine->setFixedHeight(2);
    QWidget* dropLine = m_dropLine;
    followTheme(dropLine, [dropLine](const AppTheme& theme) { setFillColor(dropLine, theme.accent); });
    m_dropLine->hide();
    m_fill.setSingleShot(true);
    m_fill.setInterval(0);
    connect(&m_fill, &QTimer::timeout, this, [this] { placeRows(true); });
    takeStyles();
    refresh();
    followTheme(
        this, [this](const AppTheme&) { applyTheme(); }, false);
    const auto schedule = [this] {
        m_refreshPending = true;
        m_refresh.schedule();
    };
    connect(&m_provider, &WorkspaceProvider::blocksChanged, this, [schedule, this](const QString& pageId) {
        if (pageId == m_pageId)
            schedule();
    });
    connect(&m_provider, &WorkspaceProvider::reset, this, schedule);
    // Text changes under the editor only when an undo or redo puts a block back: only those blocks
    // are read again. One with the caret in it shows what came back too, the caret at its end: the
    // field and the store never disagree. A block without a document yet is read when made.
    connect(&m_provider, &WorkspaceProvider::blocksRestored, this, [this](const QStringList& ids) {
        for (const QString& id : ids) {
            BlockDocument* doc = m_documents.value(id);
            if (!doc)
                continue;
            try {
                const auto b = findBlock(m_provider.store(), id);
                if (b && !doc->holds(b->text)) {
                    m_settingText = true;
                    doc->setBlockText(b->text);
                    m_settingText = false;
                    m_rows.textChanged(id, b->text);
                    if (auto* field = qobject_cast<QTextEdit*>(QApplication::focusWidget());
                        field && field->document() == doc)
                        field->moveCursor(QTextCursor::End);
                }
            } catch (const std::exception&) {
                // An unreadable block is not shown.
            }
        }
    });
}

BlockEditorWidget::~BlockEditorWidget()
{
    removeSlashMenu();
}

void BlockEditorWidget::setPageId(const QString& pageId)
{
    if (pageId == m_pageId)
        return;
    removeSlashMenu();
    m_pageId = pageId;
    refresh();
    m_pendingScroll = 0; // the page opens at its own top
}

template <typename Fn> void BlockEditorWidget::guarded(Fn fn)
{
    // Nothing thrown by an operation may reach the event loop: say what failed instead.
    try {
        fn();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        showErrorToast(this, QStringLiteral("이 블록은 저장된 내용이 손상되어 바꿀 수 없습니다."),
                       QStringLiteral("블록을 읽을 수 없습니다"), message);
        emit operationFailed(message);
    }
}

QTextDocument* BlockEditorWidget::documentFor(const BlockModel& block)
{
    BlockDocument*& doc = m_documents[block.id];
    if (doc) {
        // A view is being made for it: a paste since the last one may have left the field too much.
        // Not while it is being typed in, where the caret would move.
        const auto* editing = qobject_cast<const QTextEdit*>(QApplication::focusWidget());
        if (!editing || editing->document() != doc) {
            m_settingText = true;
            doc->refit();
            m_settingText = false;
        }
    } else {
        doc = new BlockDocument(this);
        doc->setBlockText(block.text);
        const QString id = block.id;
        connect(doc, &QTextDocument::contentsChanged, this, [this, id] { handleTextChanged(id); });
    }
    return doc;
}

void BlockEditorWidget::refresh()
{
    m_refreshPending = false;
    const PageModel* page = m_provider.store().pages.find(m_pageId);
    QList<BlockModel> shown;
    if (page) {
        shown.reserve(page->blockIds.size());
        QSet<QString> listed; // a block listed twice by a bad file is shown once
        for (const QString& id : page->blockIds) {
            if (listed.contains(id))
                continue;
            listed.insert(id);
            try {
                if (auto b = findBlock(m_provider.store(), id))
                    shown << std::move(*b);
            } catch (const std::exception&) {
                // An unreadable block is not shown; the document keeps it as it is.
            }
        }
    }
    m_shownIds.clear();
    m_shownIds.reserve(shown.size());
    QHash<QString, BlockModel> records;
    records.reserve(shown.size());
    for (const BlockModel& b : std::as_const(shown)) {
        m_shownIds << b.id;
        records.insert(b.id, b);
    }
    m_records = std::move(records);
    m_rows.setBlocks(shown);

    // Rows of blocks that went go; the others are brought up to date and measured again if their
    // view was made again.
    const QStringList built = m_items.keys();
    for (const QString& id : built) {
        const auto record = m_records.constFind(id);
        if (record == m_records.cend())
            releaseRow(id);
        else
            updateRow(m_items.value(id), *record);
    }
    m_guessedWidth = -1;
    layoutRows();
    updateGeometry();
}

BlockViewCallbacks BlockEditorWidget::callbacksFor(const QString& id)
{
    BlockViewCallbacks callbacks;
    callbacks.onFocus = [this, id] {
        if (m_focusedId != id) {
            m_focusedId = id;
            for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
                it.value()->setActive(it.key() == id);
        }
    };
    callbacks.onEnter = [this, id] { handleEnter(id); };
    callbacks.onBackspaceOnEmpty = [this, id] { handleBackspaceOnEmpty(id); };
    callbacks.onToggleTodo = [this, id] { guarded([&] { toggleTodo(m_provider, id); }); };
    // The whole text, with the tail a long block keeps out of its field.
    callbacks.onCopy = [this, id](const QString&) {
        const BlockDocument* doc = m_documents.value(id);
        QGuiApplication::clipboard()->setText(doc ? doc->blockText() : QString());
        showTopRightToast(this, QStringLiteral("코드가 복사되었습니다"), QStringLiteral("복사 완료"), 1000);
    };
    callbacks.onPasteBlocks = [this, id](const QString& markdown) { return pasteBlocks(id, markdown); };
    callbacks.markdownOf = [this, id](const QString& text) {
        BlockModel block = m_records.value(id);
        block.text = text;
        return blocksToMarkdown({block});
    };
    return callbacks;
}

void BlockEditorWidget::updateRow(BlockItem* item, const BlockModel& b)
{
    // A view is made again only when what it draws from the record changed.
    if (!item->view() || m_rebuildViews || item->type() != b.type || item->checked() != b.checked ||
        item->emoji() != b.emoji) {
        QWidget* focused = QApplication::focusWidget();
        const bool hadFocus = item->view() && focused && item->view()->isAncestorOf(focused);
        // A to-do's check answered Space or Enter: the keyboard stays on the new check.
        const QString focusedPart = hadFocus ? focused->objectName() : QString();
        BlockView* view = makeBlockView(b, documentFor(b), callbacksFor(b.id), item);
        item->setView(view, b);
        const int index = m_rows.indexOf(b.id);
        if (index >= 0)
            m_rows.invalidate(index);
        QWidget* check = focusedPart == QLatin1String("todoCheck")
                             ? view->findChild<QWidget*>(QStringLiteral("todoCheck"))
                             : nullptr;
        if (check)
            check->setFocus(Qt::TabFocusReason);
        else if (hadFocus && view->field())
            view->field()->setFocus(Qt::OtherFocusReason);
    }
    item->setActive(b.id == m_focusedId);
}

BlockItem* BlockEditorWidget::makeRow(int index)
{
    const QString id = m_rows.id(index);
    auto* item = new BlockItem(this, id, this);
    item->onAddBelow = [this, id] { addBelow(id); };
    m_items.insert(id, item);
    updateRow(item, m_records.value(id));
    return item;
}

void BlockEditorWidget::releaseRow(const QString& id, bool now)
{
    BlockItem* item = m_items.take(id);
    if (!item)
        return;
    // The keyboard must not go down with the row: the editor keeps it, so the window's shortcuts
    // still answer.
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && item->isAncestorOf(focus);
    item->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (now)
        delete item;
    else
        item->deleteLater();
}

int BlockEditorWidget::measure(BlockItem* item) const
{
    const int w = m_rows.width();
    return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
}

QRect BlockEditorWidget::shownRect() const
{
    QRect r = rect();
    QPoint offset;
    const QWidget* w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        r.translate(w->pos());
        w = w->parentWidget();
        r &= w->rect();
    }
    return r.translated(-offset);
}

QAbstractScrollArea* BlockEditorWidget::scrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport()->isAncestorOf(this))
            return area;
    return nullptr;
}

void BlockEditorWidget::watchAncestors()
{
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
        if (w->isWindow())
            break;
    }
}

bool BlockEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A scroll moves the page under the viewport: the rows it uncovers are made before it is painted.
        if (isVisible())
            layoutRows();
        break;
    case QEvent::ParentChange: watchAncestors(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool BlockEditorWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A row asked for another height (its text grew or shrank): the rows made are measured again.
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (const int index = m_rows.indexOf(it.key()); index >= 0)
                m_rows.invalidate(index);
        layoutRows();
        return true;
    case QEvent::ParentChange: watchAncestors(); break;
    default: break;
    }
    return QWidget::event(event);
}

void BlockEditorWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_watched.isEmpty())
        watchAncestors();
    layoutRows();
}

void BlockEditorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
    // A correction of rows above the screen waits for the page to take its new height.
    if (m_pendingScroll != 0)
        if (QAbstractScrollArea* area = scrollArea()) {
            const int by = std::exchange(m_pendingScroll, 0);
            // A page scrolled to its end stays there: the rows kept in place are the last ones.
            QScrollBar* bar = area->verticalScrollBar();
            bar->setValue(bar->value() == bar->maximum() ? bar->maximum() : bar->value() + by);
        }
}

bool BlockEditorWidget::makeRows(int from, int to, const QElapsedTimer& clock, qint64 deadline, bool& done)
{
    bool changed = false;
    done = true;
    if (from < 0 || to < 0)
        return false;
    const int step = to >= from ? 1 : -1;
    for (int i = from; i != to + step; i += step) {
        BlockItem* item = m_items.value(m_rows.id(i));
        if (!item) {
            if (deadline >= 0 && clock.elapsed() >= deadline) {
                done = false;
                break;
            }
            item = makeRow(i);
        }
        if (!m_rows.isMeasured(i))
            changed |= m_rows.setMeasured(i, measure(item));
    }
    return changed;
}

void BlockEditorWidget::placeRows(bool idle)
{
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    m_layingOut = true;
    QElapsedTimer clock;
    clock.start();
    const int totalBefore = m_rows.total();
    bool moreToDo = false;
    for (int pass = 0; pass < 4; ++pass) {
        m_layoutAgain = false;
        moreToDo = false;
        const int w = width();
        const QRect shown = shownRect();
        // The row at the top of the screen stays where it is on screen while rows above it are corrected.
        // It is found before a new width turns the measures back into guesses: the reader's place.
        const int anchor = m_rows.rowAt(shown.top());
        const int anchorTop = anchor >= 0 ? m_rows.top(anchor) : 0;
        if (w != m_rows.width())
            m_guessedWidth = -1;
        m_rows.setWidth(w);
        const bool canBuild = isVisible() && w > 0 && !shown.isEmpty();

        for (int round = 0; canBuild && round < 3; ++round) {
            const int first = m_rows.rowAt(shown.top());
            const int last = m_rows.rowAt(shown.bottom());
            const int marginFirst = m_rows.rowAt(shown.top() - kMargin);
            const int marginLast = m_rows.rowAt(shown.bottom() + kMargin);
            bool done = true;
            bool changed = makeRows(first, last, clock, -1, done);
            // The margin: below the screen first (where reading goes), then above it.
            bool below = true;
            bool above = true;
            const qint64 deadline = idle ? kIdleBudgetMs : 0;
            if (last < marginLast)
                changed |= makeRows(last + 1, marginLast, clock, deadline, below);
            if (first > marginFirst)
                changed |= makeRows(first - 1, marginFirst, clock, deadline, above);
            moreToDo = !below || !above;
            if (!changed)
                break;
        }
        // Rows made before but measured at another width, or whose view was made again, outside the range.
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (const int i = m_rows.indexOf(it.key()); i >= 0 && !m_rows.isMeasured(i))
                m_rows.setMeasured(i, measure(it.value()));

        // Far rows go, but not the one holding the keyboard (or a composition), nor one being dragged;
        // on an idle turn, so a jump does not wait for the rows it leaves.
        const int keepFrom = canBuild ? m_rows.rowAt(shown.top() - 2 * kMargin) : 0;
        const int keepTo = canBuild ? m_rows.rowAt(shown.bottom() + 2 * kMargin) : m_rows.count() - 1;
        QWidget* focus = QApplication::focusWidget();
        QStringList far;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            const int i = m_rows.indexOf(it.key());
            if ((i < keepFrom || i > keepTo) && it.key() != m_draggedId && it.key() != m_revealedId &&
                !(focus && it.value()->isAncestorOf(focus)))
                far << it.key();
        }
        if (idle) {
            // Within the turn's budget too, and gone at once: a row deleted later would land its cost
            // in whatever turn the deletions happen to run.
            for (const QString& id : std::as_const(far)) {
                if (clock.elapsed() >= kIdleBudgetMs) {
                    moreToDo = true;
                    break;
                }
                releaseRow(id, true);
            }
        } else {
            moreToDo |= !far.isEmpty();
        }

        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            const int i = m_rows.indexOf(it.key());
            if (i < 0)
                continue;
            const QRect place(0, m_rows.top(i), w, m_rows.height(i));
            if (it.value()->geometry() != place)
                it.value()->setGeometry(place);
            if (it.value()->isHidden())
                it.value()->show();
        }
        if (anchor >= 0 && anchor < m_rows.count() && m_rows.top(anchor) != anchorTop && shown.top() > 0)
            m_pendingScroll += m_rows.top(anchor) - anchorTop;
        if (!m_layoutAgain)
            break;
    }
    m_layingOut = false;
    if (moreToDo)
        m_fill.start();
    if (m_rows.total() != totalBefore)
        updateGeometry();
    if (m_pendingScroll != 0 && height() == m_rows.total())
        if (QAbstractScrollArea* area = scrollArea()) {
            const int by = std::exchange(m_pendingScroll, 0);
            // A page scrolled to its end stays there: the rows kept in place are the last ones.
            QScrollBar* bar = area->verticalScrollBar();
            bar->setValue(bar->value() == bar->maximum() ? bar->maximum() : bar->value() + by);
        }
}

QSize BlockEditorWidget::sizeHint() const
{
    const int w = width() > 0 ? width() : 720;
    return {w, heightForWidth(w)};
}

QSize BlockEditorWidget::minimumSizeHint() const
{
    return {0, 0};
}

int BlockEditorWidget::heightForWidth(int width) const
{
    if (width == m_rows.width())
        return const_cast<BlockRows&>(m_rows).total();
    // A guess at another width goes over every row: it is made again only for a new width or new
    // blocks, and follows the measures made since by their sum.
    if (width != m_guessedWidth) {
        m_guessedWidth = width;
        m_guessedHeight = m_rows.totalAt(width);
        m_guessedBase = const_cast<BlockRows&>(m_rows).total();
    }
    return m_guessedHeight + const_cast<BlockRows&>(m_rows).total() - m_guessedBase;
}

BlockItem* BlockEditorWidget::revealBlock(const QString& blockId)
{
    const int index = m_rows.indexOf(blockId);
    if (index < 0)
        return nullptr;
    m_revealedId = blockId;
    BlockItem* item = m_items.value(blockId);
    if (!item) {
        item = makeRow(index);
        m_rows.setMeasured(index, measure(item));
        item->setGeometry(0, m_rows.top(index), width(), m_rows.height(index));
        item->show();
        updateGeometry();
    }
    if (QAbstractScrollArea* area = scrollArea()) {
        // Scrolled so the row's top (or all of it, when it fits) is on screen.
        QScrollBar* bar = area->verticalScrollBar();
        const QRect viewport = area->viewport()->rect();
        const int top = mapTo(area->viewport(), QPoint(0, m_rows.top(index))).y();
        const int h = std::min(m_rows.height(index), viewport.height());
        if (top < 0)
            bar->setValue(bar->value() + top);
        else if (top + h > viewport.height())
            bar->setValue(bar->value() + top + h - viewport.height());
    }
    layoutRows();
    return m_items.value(blockId);
}

void BlockEditorWidget::takeStyles()
{
    // What the guesses of unmeasured rows start from; each kind learns its one-line height from its
    // first measured row.
    const AppTheme& theme = AppTheme::of(this);
    const qreal body = theme.blockBody().pixelSize() * kBodyLineHeight;
    const qreal narrow = theme.blockBody().pixelSize() * 0.55;
    const auto style = [&](qreal oneLine, qreal line, int indent, qreal advance = 0) {
        return BlockRows::Style{std::ceil(oneLine), line, 48 + indent, advance > 0 ? advance : narrow};
    };
    for (int t = 0; t < kBlockTypeCount; ++t)
        m_rows.setStyle(static_cast<BlockType>(t), style(6 + body, body, 0));
    const QFont headings[] = {theme.blockHeading1(), theme.blockHeading2(), theme.blockHeading3()};
    const int above[] = {20, 14, 10};
    const int below[] = {4, 2, 2};
    const BlockType levels[] = {BlockType::heading1, BlockType::heading2, BlockType::heading3};
    for (int i = 0; i < 3; ++i) {
        const qreal line = headings[i].pixelSize() * kHeadingLineHeight;
        m_rows.setStyle(levels[i], style(2 + above[i] + below[i] + line, line, 0, headings[i].pixelSize() * 0.6));
    }
    m_rows.setStyle(BlockType::todo, style(6 + std::max(24.0, body), body, 28));
    m_rows.setStyle(BlockType::bullet, style(6 + body, body, 19));
    m_rows.setStyle(BlockType::numbered, style(6 + body, body, 24));
    m_rows.setStyle(BlockType::quote, style(22 + body, body, 31));
    m_rows.setStyle(BlockType::callout, style(30 + body, body, 58));
    const qreal code = 13 * kCodeLineHeight;
    m_rows.setStyle(BlockType::code, style(2 + 12 + 30 + 24 + code, code, 26, 13 * 0.6));
    m_rows.setStyle(BlockType::divider, style(27, 0, 0));
}

void BlockEditorWidget::applyTheme()
{
    takeStyles();
    m_rows.forgetMeasures();
    m_rebuildViews = true;
    refresh();
    m_rebuildViews = false;
}

void BlockEditorWidget::focusBlock(const QString& blockId)
{
    m_focusedId = blockId;
    refresh();
    // The field takes the keyboard at once: keys typed right after Enter are already on their way and
    // must land in the new block, not in the one they were typed after. A block far from the screen
    // has its row made and scrolled to first.
    if (BlockItem* item = revealBlock(blockId))
        if (auto* view = qobject_cast<BlockView*>(item->view()); view && view->field())
            view->field()->setFocus(Qt::OtherFocusReason);
}

bool BlockEditorWidget::pasteBlocks(const QString& blockId, const QString& markdown)
{
    // Several lines of prose stay in the field; only text that reads as blocks becomes blocks.
    const QByteArray utf8 = markdown.toUtf8();
    const std::vector<ReadBlock> read = readMarkdown(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (read.size() < 2 && (read.empty() || read.front().type == BlockType::text))
        return false;
    removeSlashMenu();
    QStringList ids;
    guarded([&] { ids = insertMarkdownBlocks(m_provider, m_pageId, blockId, markdown); });
    if (!ids.isEmpty())
        QTimer::singleShot(0, this, [this, last = ids.last()] { focusBlock(last); });
    return true;
}

void BlockEditorWidget::handleEnter(const QString& blockId)
{
    removeSlashMenu();
    addBelow(blockId);
}

void BlockEditorWidget::addBelow(const QString& blockId)
{
    guarded([&] {
        const BlockModel created = createBlock(m_provider, m_pageId, blockId);
        documentFor(created);
        focusBlock(created.id);
    });
}

void BlockEditorWidget::appendBlock()
{
    guarded([&] {
        const BlockModel created = createBlock(m_provider, m_pageId);
        documentFor(created);
        focusBlock(created.id);
    });
}

void BlockEditorWidget::handleBackspaceOnEmpty(const QString& blockId)
{
    if (m_shownIds.size() <= 1)
        return; // the last block of a page is never deleted this way
    const qsizetype index = m_shownIds.indexOf(blockId);
    const QStringList shown = m_shownIds;
    guarded([&] {
        deleteBlock(m_provider, blockId);
        if (BlockDocument* doc = m_documents.take(blockId))
            doc->deleteLater();
        if (index > 0)
            focusBlock(shown[index - 1]);
        else
            refresh();
    });
}

void BlockEditorWidget::handleTextChanged(const QString& blockId)
{
    if (m_settingText)
        return;
    BlockDocument* doc = m_documents.value(blockId);
    if (!doc)
        return;
    const QString text = doc->blockText();
    m_rows.textChanged(blockId, text);
    if (text == QLatin1String("/")) {
        // Opened once the keystroke is handled: a text field turns its caret back on at the end of
        // its key handling, so a menu that took the focus during it would leave a stray caret behind.
        QPointer<BlockEditorWidget> self(this);
        QTimer::singleShot(0, this, [self, blockId] {
            BlockDocument* doc = self ? self->m_documents.value(blockId) : nullptr;
            if (doc && doc->blockText() == QLatin1String("/") && self->m_slashBlockId != blockId)
                self->showSlashMenu(blockId);
        });
    } else if (m_slashMenu && text.isEmpty())
        removeSlashMenu();
    guarded([&] { updateBlockText(m_provider, blockId, text); });
}

void BlockEditorWidget::showSlashMenu(const QString& blockId)
{
    removeSlashMenu();
    m_slashBlockId = blockId;
    QPointer<BlockEditorWidget> self(this);
    m_slashMenu = new SlashMenuWidget(
        [self](bool returnCaret) {
            if (!self)
                return;
            const QString id = self->m_slashBlockId;
            self->removeSlashMenu();
            if (returnCaret)
                self->focusBlock(id);
        },
        [self](BlockType type) {
            if (!self)
                return;
            const QString id = self->m_slashBlockId;
            self->removeSlashMenu();
            self->guarded([&] {
                convertBlockType(self->m_provider, id, type);
                if (BlockDocument* doc = self->m_documents.value(id)) {
                    self->m_settingText = true;
                    doc->setBlockText(QString());
                    self->m_settingText = false;
                    updateBlockText(self->m_provider, id, QString());
                }
                self->focusBlock(id);
            });
        },
        window());
}

void BlockEditorWidget::removeSlashMenu()
{
    if (m_slashMenu) {
        m_slashMenu->hide();
        m_slashMenu->deleteLater();
    }
    m_slashMenu = nullptr;
    m_slashBlockId.clear();
}

bool BlockEditorWidget::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go through the blocks in the page's order (a to-do's check, then its text),
    // making the row of the next block first when it is far from the screen.
    QWidget* focus = QApplication::focusWidget();
    int index = -1;
    for (auto it = m_items.cbegin(); it != m_items.cend() && index < 0; ++it)
        if (focus && it.value()->isAncestorOf(focus))
            index = m_rows.indexOf(it.key());
    const auto stops = [](BlockItem* item) {
        QList<QWidget*> out;
        auto* view = item ? qobject_cast<BlockView*>(item->view()) : nullptr;
        if (!view)
            return out;
        if (QWidget* check = view->findChild<QWidget*>(QStringLiteral("todoCheck")))
            out << check;
        if (view->field())
            out << view->field();
        return out;
    };
    if (index >= 0) {
        QList<QWidget*> here = stops(m_items.value(m_rows.id(index)));
        int at = static_cast<int>(here.indexOf(focus)) + (next ? 1 : -1);
        while (at < 0 || at >= here.size()) {
            index += next ? 1 : -1;
            if (index < 0 || index >= m_rows.count())
                return QWidget::focusNextPrevChild(next);
            here = stops(revealBlock(m_rows.id(index)));
            at = next ? 0 : static_cast<int>(here.size()) - 1;
        }
        here[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void BlockEditorWidget::dragMoved(const QString& blockId, int y)
{
    m_draggedId = blockId;
    const int index = m_rows.gapAt(y);
    const int lineY = m_rows.top(index);
    m_dropLine->setGeometry(48, std::max(0, lineY - 1), width() - 48, 2);
    m_dropLine->show();
    m_dropLine->raise();
}

void BlockEditorWidget::dragFinished(const QString& blockId, int y)
{
    m_dropLine->hide();
    m_draggedId.clear();
    const int from = static_cast<int>(m_shownIds.indexOf(blockId));
    const int to = m_rows.gapAt(y);
    if (from < 0 || to == from || to == from + 1)
        return; // dropped where it was
    // Positions of the shown list may differ from the page's list when it names missing blocks: map
    // through the ids so the right block moves to the right place.
    const PageModel* page = m_provider.store().pages.find(m_pageId);
    if (!page)
        return;
    const int oldIndex = static_cast<int>(page->blockIds.indexOf(blockId));
    const int newShown = from < to ? to - 1 : to;
    QStringList after = m_shownIds;
    after.move(from, newShown);
    const int neighbour = newShown + 1 < after.size() ? static_cast<int>(page->blockIds.indexOf(after[newShown + 1]))
                                                      : static_cast<int>(page->blockIds.size());
    const int newIndex = neighbour > oldIndex ? neighbour - 1 : neighbour;
    guarded([&] { reorderBlocks(m_provider, m_pageId, oldIndex, std::min(newIndex, int(page->blockIds.size()) - 1)); });
}

} // namespace ondrel
