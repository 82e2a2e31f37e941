#pragma once

#include "core/models/block_model.h"
#include "note/block_item.h"
#include "note/block_rows.h"
#include "note/block_views.h"
#include "note/slash_menu_widget.h"
#include "utils/coalesced_refresh.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QElapsedTimer;
class QTextDocument;

namespace ondrel {

class BlockDocument;
class WorkspaceProvider;

// Edits the blocks of one page. Each block's text lives in a QTextDocument kept per block id for the
// editor's life, so a refresh never resets a caret, a selection, undo history or a composition.
// Rows are made only for the blocks on screen and a margin around them, and let go once scrolled
// far away (not the one holding the keyboard or a drag); every other block stands in by its height,
// as last measured at this width or guessed from its text, so the page is as tall as it will be.
// What the screen shows is made at once; the margin is made, and far rows let go, on idle turns of
// the event loop a few milliseconds at a time, so a jump across the page costs one screen.
class BlockEditorWidget final : public QWidget
{
    Q_OBJECT
public:
    BlockEditorWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent = nullptr);
    ~BlockEditorWidget() override;

    void setPageId(const QString& pageId);
    const QString& pageId() const { return m_pageId; }
    // Reconciles the shown blocks with the document, keeping every row whose block is still there.
    void refresh();
    const QStringList& shownIds() const { return m_shownIds; }
    // The row of a block, while it is made.
    BlockItem* item(const QString& blockId) const { return m_items.value(blockId); }
    // Makes the row of a block if it is not, and scrolls it into view; null for a block not shown.
    BlockItem* revealBlock(const QString& blockId);
    // Whether a refresh, or the making of rows around the screen, is still to run.
    bool isBuilding() const { return m_refreshPending || m_fill.isActive(); }
    const QString& focusedBlockId() const { return m_focusedId; }
    SlashMenuWidget* slashMenu() const { return m_slashMenu; }
    // Adds an empty block at the end of the page and gives it the keyboard.
    void appendBlock();

    // Drag and drop of a block by its handle, in this widget's coordinates.
    void dragMoved(const QString& blockId, int y);
    void dragFinished(const QString& blockId, int y);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A provider operation failed (an unreadable block); the message says why.
    void operationFailed(const QString& message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QTextDocument* documentFor(const BlockModel& block);
    void focusBlock(const QString& blockId);
    void handleEnter(const QString& blockId);
    void addBelow(const QString& blockId);
    void handleBackspaceOnEmpty(const QString& blockId);
    void handleTextChanged(const QString& blockId);
    void showSlashMenu(const QString& blockId);
    void removeSlashMenu();
    // Makes every block view again in the current theme; texts, carets and focus stay.
    void applyTheme();
    template <typename Fn> void guarded(Fn fn);
    // Makes blocks of pasted Markdown after the block; false (nothing done) when it reads as prose.
    bool pasteBlocks(const QString& blockId, const QString& markdown);

    // Makes, measures and places the rows the screen needs; the margin around it follows on idle turns.
    void layoutRows() { placeRows(false); }
    // `idle`: also makes the margin's rows (within a time budget) and lets far rows go.
    void placeRows(bool idle);
    // Makes and measures the rows from `from` towards `to` (either way) until `deadline` ms of `clock`
    // have passed (none for a negative one); returns whether a height changed, sets `done` to whether
    // every row of the range is made.
    bool makeRows(int from, int to, const QElapsedTimer& clock, qint64 deadline, bool& done);
    BlockItem* makeRow(int index);
    BlockViewCallbacks callbacksFor(const QString& blockId);

    // Makes the row's view when it has none or what it draws from the record changed.
    void updateRow(BlockItem* item, const BlockModel& block);
    // `now`: deleted at once, for a caller no row's own handler is under (an idle turn).
    void releaseRow(const QString& id, bool now = false);
    int measure(BlockItem* item) const;
    // The part of this widget not clipped by its ancestors (the scroll area's viewport).
    QRect shownRect() const;
    QAbstractScrollArea* scrollArea() const;
    void watchAncestors();
    void takeStyles();

    WorkspaceProvider& m_provider;
    QString m_pageId;
    QHash<QString, BlockDocument*> m_documents;
    QHash<QString, BlockItem*> m_items;
    QHash<QString, BlockModel> m_records;
    QStringList m_shownIds;
    BlockRows m_rows;
    QString m_focusedId;
    QString m_slashBlockId;
    QString m_draggedId;
    QString m_revealedId;
    QPointer<SlashMenuWidget> m_slashMenu;
    QWidget* m_dropLine;
    QList<QPointer<QWidget>> m_watched;
    mutable int m_guessedWidth = -1;
    mutable int m_guessedHeight = 0;
    mutable int m_guessedBase = 0; // the total at the rows' own width when the guess was made
    int m_pendingScroll = 0;
    bool m_settingText = false;
    bool m_rebuildViews = false;
    bool m_layingOut = false;
    bool m_layoutAgain = false;
    bool m_refreshPending = false;
    CoalescedRefresh m_refresh; // after a notification for this page
    QTimer m_fill;              // an idle turn that makes the margin's rows
};

} // namespace ondrel
