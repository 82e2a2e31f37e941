#pragma once

#include "common/tone_button.h"
#include "utils/keyed_widgets.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QStaticText>

#include <memory>

class QLabel;
class QPainter;
class QToolButton;
class QVariantAnimation;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace ondrel {

class BoardContentWidget;
class ImeLineEdit;
class WorkspaceProvider;
struct BlockModel;

// An accent ring that marks what an undo or redo brought back, so it is found among its like: solid
// at first, faded out after about two seconds.
class FlashRing
{
public:
    explicit FlashRing(QWidget* owner);
    void start();
    // 1 when just started, 0 once faded.
    qreal strength() const;
    void paint(QPainter& painter, const QRectF& box, qreal radius) const;

private:
    QWidget* m_owner;
    QVariantAnimation* m_fade;
};

// One card on a board: its emoji, its title, × on hover and a mark when its page holds notes. A click
// opens it; a move with the button held drags it.
class CardItem final : public QAbstractButton
{
    Q_OBJECT
public:
    CardItem(BoardContentWidget* board, const QString& cardId, QWidget* parent);
    const QString& cardId() const { return m_cardId; }
    // True when what the card shows changed (and so, maybe, its height).
    bool update(const BlockModel& card, bool hasNotes);
    QString title() const { return m_title; }
    QString emoji() const { return m_emoji; }
    // The title as last laid out: a long one is cut to the lines a card shows.
    QString laidOutTitle() const { return m_titleTexts.value(m_titleWidth).text(); }
    // The text widths the title is prepared at, until it changes.
    QList<int> titleWidths() const { return m_titleTexts.keys(); }
    bool hasNotes() const { return m_hasNotes; }
    // While dragged, the card's place shows an empty box.
    void setPlaceholder(bool placeholder);
    bool isPlaceholder() const { return m_placeholder; }
    // The × shown on hover.
    QToolButton* closeButton();
    // The picture the pointer carries while the card is dragged.
    QPixmap dragPicture() const;
    // Marks the card for a moment.
    void flash() { m_flash.start(); }
    qreal flashStrength() const { return m_flash.strength(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect box() const;
    QRect titleRect(int width) const;
    void placeCloseButton();
    const QStaticText& preparedTitle(int textWidth) const;

    BoardContentWidget* m_board;
    QString m_cardId;
    QString m_title;
    QString m_emoji;
    bool m_hasNotes = false;
    bool m_hovered = false;
    bool m_placeholder = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QToolButton* m_close = nullptr;
    bool m_closeDark = false;
    FlashRing m_flash{this};
    mutable QHash<int, QRect> m_titleRects; // by card width
    // The title prepared per text width until it changes: the layout measures at the size hint's
    // width and the real one, and painting draws the one prepared for its width.
    mutable QHash<int, QStaticText> m_titleTexts;
    mutable int m_titleWidth = -1; // the width last asked
};

// A column's header: its name, count and bin. It floats over the cards while the column's top is
// scrolled away, so a long column keeps its name in view.
class ColumnHeader final : public QWidget
{
public:
    explicit ColumnHeader(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("columnHeader")); }
    void setFloating(bool floating);
    bool isFloating() const { return m_floating; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_floating = false;
};

// One column of a board: the name field, the card count and the bin; the cards; then "카드 추가" or
// the new-card input.
class BoardColumn final : public QFrame
{
    Q_OBJECT
public:
    BoardColumn(WorkspaceProvider& provider, BoardContentWidget* board, const QString& columnId, QWidget* parent);
    const QString& columnId() const { return m_columnId; }
    // Shows the column as stored; a name being typed in stays as typed.
    // At most `budget` card widgets are made (the budget is lowered by what was made): false when some
    // are still to be made, on a later pass.
    bool update(const BlockModel& column, const QList<BlockModel>& cards, const QSet<QString>& pagesWithNotes,
                int& budget);
    // Whether the last update changed the column's cards or their sizes (and laid it out again).
    bool reshaped() const { return m_reshaped; }
    void setDropTarget(bool target);
    bool isDropTarget() const { return m_dropTarget; }
    void showNewCardInput(bool open, const QString& text);
    QString newCardText() const;

    ImeLineEdit* nameField() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* deleteButton() const { return m_delete; }
    QPushButton* addCardButton() const { return m_addCard; }
    ImeLineEdit* newCardField() const { return m_newCard; }
    const QStringList& cardIds() const { return m_cardIds; }
    // Where the first card would stand, in the column's coordinates.
    int cardsTop() const;
    // How far down the header is moved from the column's top (clamped so it stays above the last
    // cards): the board sets it to what of the column is scrolled away.
    void setHeaderOffset(int offset);
    ColumnHeader* header() const { return m_header; }
    CardItem* card(const QString& cardId) const { return m_cards->value(cardId); }
    // Marks the column for a moment.
    void flash() { m_flash.start(); }
    qreal flashStrength() const { return m_flash.strength(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void confirmDelete();

    WorkspaceProvider& m_provider;
    BoardContentWidget* m_board;
    QString m_columnId;
    QStringList m_cardIds;
    bool m_dropTarget = false;
    bool m_reshaped = false;
    ColumnHeader* m_header;
    QSpacerItem* m_headerSpace;
    int m_headerOffset = 0;
    ImeLineEdit* m_name;
    QString m_nameTail; // what the name field does not hold of a long name, kept as stored
    QLabel* m_count;
    ToneToolButton* m_delete;
    QWidget* m_cardBox;
    QVBoxLayout* m_cardLayout;
    std::unique_ptr<KeyedWidgets<CardItem>> m_cards;
    ToneButton* m_addCard;
    QWidget* m_inputBox;
    ImeLineEdit* m_newCard;
    FlashRing m_flash{this};
};

} // namespace ondrel
