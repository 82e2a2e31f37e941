#include "note/block_editor_widget.h"

#include "core/operations/block_operations.h"
#include "core/providers/workspace_provider.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "note/slash_menu_widget.h"
#include "overlay/toast.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ondrel {

namespace {

// The drag handle: pressing it and moving drags its block; releasing drops it.
class DragHandle final : public QWidget
{
public:
    DragHandle(BlockEditorWidget* editor, QString blockId, QWidget* parent)
        : QWidget(parent), m_editor(editor), m_blockId(std::move(blockId))
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedSize(18, 24);
        setCursor(Qt::OpenHandCursor);
        setToolTip(QStringLiteral("드래그하여 이동"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).icon);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawEllipse(QPointF(6 + c * 6, 7 + r * 5), 1.4, 1.4);
    }
    void mousePressEvent(QMouseEvent* e) override { m_dragging = e->button() == Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_dragging)
            m_editor->dragMoved(m_blockId, m_editor->mapFromGlobal(e->globalPosition().toPoint()).y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        m_editor->dragFinished(m_blockId, m_editor->mapFromGlobal(e->globalPosition().toPoint()).y());
    }

private:
    BlockEditorWidget* m_editor;
    QString m_blockId;
    bool m_dragging = false;
};

} // namespace

BlockItem::BlockItem(BlockEditorWidget* editor, const QString& blockId, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_blockId(blockId), m_handles(new QWidget(this))
{
    setObjectName(QStringLiteral("blockItem"));
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    m_handles->setObjectName(QStringLiteral("blockHandles"));
    m_handles->setFixedWidth(48);
    auto* h = new QHBoxLayout(m_handles);
    h->setContentsMargins(0, 2, 4, 0);
    h->setSpacing(0);
    h->addStretch();
    auto* plus = new QToolButton(m_handles);
    plus->setObjectName(QStringLiteral("addBelow"));
    plus->setAutoRaise(true);
    plus->setFixedSize(20, 24);
    plus->setCursor(Qt::PointingHandCursor);
    plus->setToolTip(QStringLiteral("아래에 블록 추가"));
    plus->setIcon(glyphIcon(Glyph::plus, 16, AppTheme::of(parent).icon));
    connect(plus, &QToolButton::clicked, this, [this] {
        if (onAddBelow)
            onAddBelow();
    });
    h->addWidget(plus, 0, Qt::AlignTop);
    h->addWidget(new DragHandle(editor, blockId, m_handles), 0, Qt::AlignTop);
    // The handles fade in under the pointer. Their opacity effect is made the first time they
    // show: a thousand effects made up front would slow the opening of a long page.
    m_handles->setProperty("opacity", 0.0);
    QSizePolicy keep = m_handles->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_handles->setSizePolicy(keep);
    m_handles->hide();
    row->addWidget(m_handles, 0, Qt::AlignTop);
}

void BlockItem::setView(QWidget* view, const BlockModel& block)
{
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->deleteLater();
        m_view->hide();
    }
    m_view = view;
    m_type = block.type;
    m_checked = block.checked;
    m_emoji = block.emoji;
    static_cast<QHBoxLayout*>(layout())->addWidget(view, 1);
}

void BlockItem::setActive(bool active)
{
    m_active = active;
    fadeHandles();
}

void BlockItem::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    fadeHandles();
}

void BlockItem::leaveEvent(QEvent*)
{
    m_hovered = false;
    fadeHandles();
}

void BlockItem::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A row that slides away from under a resting pointer (rows added above it) gets no leave event.
    if (m_hovered && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_hovered = false;
        fadeHandles();
    }
}

void BlockItem::fadeHandles()
{
    const qreal target = m_hovered || m_active ? 1.0 : 0.0;
    if (m_handles->property("opacity").toReal() == target)
        return; // already there or on its way
    m_handles->setProperty("opacity", target);
    auto* effect = static_cast<QGraphicsOpacityEffect*>(m_handles->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_handles);
        effect->setOpacity(0);
        m_handles->setGraphicsEffect(effect);
        m_handles->show();
    }
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(150);
    anim->setStartValue(effect->opacity());
    anim->setEndValue(target);
    connect(anim, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& v) { effect->setOpacity(v.toReal()); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

BlockEditorWidget::BlockEditorWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_pageId(pageId), m_layout(new QVBoxLayout(this)), m_items(m_layout),
      m_dropLine(new QWidget(this)), m_refresh(this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("blockEditor"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_dropLine->setFixedHeight(2);
    QWidget* dropLine = m_dropLine;
    followTheme(dropLine, [dropLine](const AppTheme& theme) { setFillColor(dropLine, theme.accent); });
    m_dropLine->hide();
    refresh();
    followTheme(
        this, [this](const AppTheme&) { applyTheme(); }, false);
    connect(&m_provider, &WorkspaceProvider::blocksChanged, this, [this](const QString& pageId) {
        if (pageId == m_pageId)
            m_refresh.schedule();
    });
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] { m_refresh.schedule(); });
    // Text changes under the editor only when an undo or redo puts a block back: only those blocks
    // are read again, and not one being typed in.
    connect(&m_provider, &WorkspaceProvider::blocksRestored, this, [this](const QStringList& ids) {
        QWidget* focused = QApplication::focusWidget();
        for (const QString& id : ids) {
            BlockDocument* doc = m_documents.value(id);
            BlockItem* item = doc ? m_items.value(id) : nullptr;
            if (!doc || (focused && item && item->isAncestorOf(focused)))
                continue;
            try {
                const auto b = findBlock(m_provider.store(), id);
                if (b && !doc->holds(b->text)) {
                    m_settingText = true;
                    doc->setBlockText(b->text);
                    m_settingText = false;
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
    const PageModel* page = m_provider.store().pages.find(m_pageId);
    QList<BlockModel> shown;
    if (page) {
        QSet<QString> listed; // a block listed twice by a bad file is shown once
        for (const QString& id : page->blockIds) {
            if (listed.contains(id))
                continue;
            listed.insert(id);
            try {
                if (auto b = findBlock(m_provider.store(), id))
                    shown << *b;
            } catch (const std::exception&) {
                // An unreadable block is not shown; the document keeps it as it is.
            }
        }
    }
    m_shownIds.clear();
    QHash<QString, const BlockModel*> records;
    for (const BlockModel& b : shown) {
        m_shownIds << b.id;
        records.insert(b.id, &b);
    }

    QWidget* focused = QApplication::focusWidget();
    // A long page opens a screenful at a time: at most kRowsPerTurn new rows are made in one turn of
    // the event loop and the rest follow on the next ones, so the top of the page shows at once.
    // Each batch is built while the editor is hidden, so its rows are not laid out one by one.
    constexpr int kRowsPerTurn = 24;
    const bool bulk = m_items.missing(m_shownIds) > 32 && isVisible() && !(focused && isAncestorOf(focused));
    if (bulk)
        hide();
    auto make = [this](const QString& id) {
        auto* item = new BlockItem(this, id, this);
        item->onAddBelow = [this, id] { addBelow(id); };
        return item;
    };
    auto update = [&](BlockItem* item, const QString& id, bool) {
        const BlockModel& b = *records.value(id);
        // A view is made again only when what it draws from the record changed.
        if (!item->view() || m_rebuildViews || item->type() != b.type || item->checked() != b.checked ||
            item->emoji() != b.emoji) {
            const bool hadFocus = item->view() && focused && item->view()->isAncestorOf(focused);
            BlockViewCallbacks callbacks;
            const QString id = b.id;
            callbacks.onFocus = [this, id] {
                if (m_focusedId != id) {
                    m_focusedId = id;
                    for (auto it = m_items.widgets().cbegin(); it != m_items.widgets().cend(); ++it)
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
            // A to-do's check answered Space or Enter: the keyboard stays on the new check.
            const QString focusedPart = hadFocus ? focused->objectName() : QString();
            BlockView* view = makeBlockView(b, documentFor(b), callbacks, item);
            item->setView(view, b);
            QWidget* check = focusedPart == QLatin1String("todoCheck")
                                 ? view->findChild<QWidget*>(QStringLiteral("todoCheck"))
                                 : nullptr;
            if (check)
                check->setFocus(Qt::TabFocusReason);
            else if (hadFocus && view->field())
                view->field()->setFocus(Qt::OtherFocusReason);
        }
        item->setActive(b.id == m_focusedId);
    };
    if (!m_items.reconcile(m_shownIds, make, update, kRowsPerTurn))
        m_refresh.schedule();
    if (bulk)
        show();
}

void BlockEditorWidget::applyTheme()
{
    m_rebuildViews = true;
    refresh();
    m_rebuildViews = false;
}

void BlockEditorWidget::focusBlock(const QString& blockId)
{
    m_focusedId = blockId;
    refresh();
    // The field takes the keyboard at once: keys typed right after Enter are already on their way and
    // must land in the new block, not in the one they were typed after.
    if (BlockItem* item = m_items.value(blockId))
        if (auto* view = qobject_cast<BlockView*>(item->view()); view && view->field() && view->field()->isVisible()) {
            view->field()->setFocus(Qt::OtherFocusReason);
            return;
        }
    // A row still to be made in a later batch takes it once it is there.
    QPointer<BlockEditorWidget> self(this);
    QTimer::singleShot(0, this, [self, blockId] {
        if (!self)
            return;
        if (BlockItem* item = self->m_items.value(blockId))
            if (auto* view = qobject_cast<BlockView*>(item->view()); view && view->field())
                view->field()->setFocus(Qt::OtherFocusReason);
    });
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

int BlockEditorWidget::dropIndex(int y) const
{
    // The gap the pointer is over, counted in the list before the dragged block is taken out.
    int index = 0;
    for (const QString& id : m_shownIds) {
        const BlockItem* item = m_items.value(id);
        if (item && y > item->geometry().center().y())
            ++index;
    }
    return index;
}

void BlockEditorWidget::dragMoved(const QString&, int y)
{
    const int index = dropIndex(y);
    int lineY = 0;
    if (const BlockItem* at = index < m_shownIds.size() ? m_items.value(m_shownIds[index]) : nullptr)
        lineY = at->geometry().top();
    else if (const BlockItem* last = m_shownIds.isEmpty() ? nullptr : m_items.value(m_shownIds.last()))
        lineY = last->geometry().bottom();
    m_dropLine->setGeometry(48, std::max(0, lineY - 1), width() - 48, 2);
    m_dropLine->show();
    m_dropLine->raise();
}

void BlockEditorWidget::dragFinished(const QString& blockId, int y)
{
    m_dropLine->hide();
    const int from = static_cast<int>(m_shownIds.indexOf(blockId));
    const int to = dropIndex(y);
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
