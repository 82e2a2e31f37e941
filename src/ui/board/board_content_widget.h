#pragma once

#include "board_geometry.h"
#include "common/page_view.h"
#include "utils/coalesced_refresh.h"
#include "utils/keyed_widgets.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class QAbstractButton;
class QScrollArea;
class QLabel;

namespace ondrel {

class BoardColumn;
class CardItem;
class UnreadableNotice;
struct BlockModel;

// A board page: its columns side by side in the page's order, each with its cards and a way to add
// one, then a button that adds a column. Cards are dragged between columns with the pointer and open
// in the card modal when clicked.
class BoardContentWidget final : public PageView
{
    Q_OBJECT
public:
    BoardContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent);
    ~BoardContentWidget() override;

    // Another board in place: the view is kept across boards, its state keyed by column id.
    bool showPage(const QString& pageId) override;
    void refresh();
    BoardColumn* column(const QString& columnId) const { return m_columns->value(columnId); }
    QStringList columnIds() const { return m_columnIds; }
    CardItem* card(const QString& cardId) const;
    QAbstractButton* addColumnButton() const { return m_addColumn; }
    QScrollArea* scrollArea() const { return m_scroll; }
    BoardGeometry geometry() const;

    // The new-card input: at most one column has it open.
    const QString& addingColumnId() const { return m_addingColumnId; }
    void openNewCard(const QString& columnId);
    void closeNewCard();
    void submitNewCard(const QString& columnId, const QString& text);

    // The notice of blocks that could not be read, or nullptr.
    UnreadableNotice* unreadableNotice() const { return m_noticeRow ? m_notice : nullptr; }

    // A card dragged with the pointer: the copy follows it, the column under it is marked, a line
    // shows where the card would go, and a drop puts it there (below the last card: at the end). Near
    // the board's edges the board scrolls; Esc puts the card back. Positions are global.
    void startDrag(CardItem* card, QPoint grabOffset, QPoint globalPos);
    void dragMoved(QPoint globalPos);
    void dragDropped(QPoint globalPos);
    void cancelDrag();
    bool isDragging() const { return !m_dragCardId.isNull(); }
    QWidget* dragCopy() const { return m_dragCopy; }
    // The line between cards where a dropped card would go (hidden while no column is under it).
    // While a card is held it stands in the window, over the copy, which would hide it otherwise.
    QWidget* dropLine() const { return m_dropLine; }

    // Scrolls to what an undo or redo brought back (of `ids`, those of this board), once it is made.
    void revealBlocks(const QStringList& ids);

    // Alt with an arrow key on a card: up and down within its column, left and right to the same place
    // in the next column. The card keeps the keyboard.
    void moveCardByKey(const QString& cardId, int key);
    // An arrow key on a card (no modifier): the keyboard goes to the card above or below, or to the
    // card at about the same height in the next column; Home and End to the column's first and last.
    // Tab goes from column to column: of each column's cards, the one last given the keyboard (at
    // first the top one) is its stop.
    void focusCardByKey(const QString& cardId, int key);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> tabChain() const;
    // The columns on screen whose cards are not all made yet (none before the board is shown).
    QSet<QString> columnsInViewToMake(const QHash<QString, QList<BlockModel>>& cards) const;
    // The column whose cards include `cardId`, or null.
    BoardColumn* columnOfCard(const QString& cardId) const;
    int columnIndexAt(QPoint globalPos) const;
    QPoint edgeScrollStep() const;
    // Marks the column under the pointer and places the line where the card would go.
    void updateDropTarget();
    void endDrag(bool drop);
    void focusMovedCard();

    void scrollAtEdge();
    void markDropColumn(int index);
    void revealRestored(bool complete);
    void placeHeaders();
    // Scrolls the board (and anything around it) so that `w` is on screen, now and once it is shown.
    void reveal(QWidget* w, int tries = 3);
    void place(QWidget* w);
    // Says how many of the board's blocks could not be read (none: says nothing).
    void showUnreadable(int count, const QString& reason);

    QScrollArea* m_scroll;
    QWidget* m_row;
    std::unique_ptr<KeyedWidgets<BoardColumn>> m_columns;
    QAbstractButton* m_addColumn;
    bool m_focusInside = false; // whether the keyboard was in the board before the last focus move
    QStringList m_columnIds;
    QSet<QString> m_contentPages; // of the cards shown: their blocks decide the notes mark
    CoalescedRefresh m_refresh;
    QString m_addingColumnId;
    QString m_revealId;          // a card just added, or a card or column brought back: scrolled into view once made
    QString m_highlightId;       // a card or column brought back: marked for a moment once made
    QPointer<QWidget> m_placing; // being scrolled into view while the board is shown and sized
    QString m_newCardText;       // kept while the input moves between columns
    QString m_newColumnId;       // made with "컬럼 추가": shown and its name focused once it is made
    QString m_focusCardId;       // a card moved with the keys, given the keyboard once it is shown
    QHash<QString, QString> m_tabCards; // by column: the card that is its Tab stop, the one last focused
    QString m_dragCardId;
    QString m_dropBeforeId; // the card a drop would go before; empty: the end of the column
    QPoint m_dragOffset;
    QPoint m_dragPos;
    QTimer m_edgeScroll;

    QPointer<QWidget> m_dragCopy;
    QPointer<QWidget> m_dropLine;
    QPointer<QWidget> m_noticeRow;
    UnreadableNotice* m_notice = nullptr; // in m_noticeRow
    int m_dropIndex = -1;
};

} // namespace ondrel
