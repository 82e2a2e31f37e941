#pragma once

#include "core/models/block_model.h"
#include "note/slash_menu_widget.h"
#include "utils/coalesced_refresh.h"
#include "utils/keyed_widgets.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QTextDocument;
class QVBoxLayout;

namespace ondrel {

class BlockDocument;
class BlockItem;
class WorkspaceProvider;

// Edits the blocks of one page. Each block's text lives in a QTextDocument kept per block id for the
// editor's life, so a refresh never resets a caret, a selection, undo history or a composition.
class BlockEditorWidget final : public QWidget
{
    Q_OBJECT
public:
    BlockEditorWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent = nullptr);
    ~BlockEditorWidget() override;

    void setPageId(const QString& pageId);
    const QString& pageId() const { return m_pageId; }
    // Reconciles the shown blocks with the document, keeping every widget whose block is still there.
    void refresh();
    QStringList shownIds() const { return m_shownIds; }
    BlockItem* item(const QString& blockId) const { return m_items.value(blockId); }
    const QString& focusedBlockId() const { return m_focusedId; }
    SlashMenuWidget* slashMenu() const { return m_slashMenu; }
    // Adds an empty block at the end of the page and gives it the keyboard.
    void appendBlock();

    // Drag and drop of a block by its handle, in this widget's coordinates.
    void dragMoved(const QString& blockId, int y);
    void dragFinished(const QString& blockId, int y);

signals:
    // A provider operation failed (an unreadable block); the message says why.
    void operationFailed(const QString& message);

private:
    QTextDocument* documentFor(const BlockModel& block);
    void focusBlock(const QString& blockId);
    void handleEnter(const QString& blockId);
    void addBelow(const QString& blockId);
    void handleBackspaceOnEmpty(const QString& blockId);
    void handleTextChanged(const QString& blockId);
    void showSlashMenu(const QString& blockId);
    void removeSlashMenu();
    int dropIndex(int y) const;
    // Makes every block view again in the current theme; texts, carets and focus stay.
    void applyTheme();
    template <typename Fn> void guarded(Fn fn);

    WorkspaceProvider& m_provider;
    QString m_pageId;
    QVBoxLayout* m_layout;
    QHash<QString, BlockDocument*> m_documents;
    KeyedWidgets<BlockItem> m_items;
    QStringList m_shownIds;
    QString m_focusedId;
    QString m_slashBlockId;
    QPointer<SlashMenuWidget> m_slashMenu;
    QWidget* m_dropLine;
    bool m_settingText = false;
    bool m_rebuildViews = false;
    CoalescedRefresh m_refresh; // after a notification for this page, or to make the next rows
};

// One row of the editor: a 48 px handle area (add below, drag) and the block's view.
class BlockItem final : public QWidget
{
    Q_OBJECT
public:
    BlockItem(BlockEditorWidget* editor, const QString& blockId, QWidget* parent);
    void setView(QWidget* view, const BlockModel& block);
    QWidget* view() const { return m_view; }
    BlockType type() const { return m_type; }
    bool checked() const { return m_checked; }
    QString emoji() const { return m_emoji; }
    void setActive(bool active);
    qreal handleOpacity() const { return m_handles->property("opacity").toReal(); }

    std::function<void()> onAddBelow;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fadeHandles();

    BlockEditorWidget* m_editor;
    QString m_blockId;
    QWidget* m_handles;
    QWidget* m_view = nullptr;
    BlockType m_type = BlockType::text;
    bool m_checked = false;
    QString m_emoji;
    bool m_hovered = false;
    bool m_active = false;
};

} // namespace ondrel
