#include "board_column.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"

#include "board_colors.h"
#include "board_content_widget.h"
#include "card_modal.h"
#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "common/tone_button.h"
#include "core/providers/workspace_provider.h"
#include "guarded_application.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"
#include "utils/wrapped_prefix.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

namespace ondrel {

namespace {

constexpr int kCardSide = 8;   // space left and right of a card's box
constexpr int kCardTop = 4;    // space above it
constexpr int kCardInner = 10; // inside the box

// A card shows at most this many lines of its title, the last cut with an ellipsis.
constexpr int kTitleLines = 12;

// A column's own buttons: no face until the pointer is over them, then the column's hover shade.
ToneColors columnTone(const AppTheme& theme)
{
    const QColor none(Qt::transparent);
    const QColor hover = BoardColors::of(theme).columnHoverBg;
    return {none, hover, hover, none, theme.secondaryText, {}};
}

QString shownTitle(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("제목 없음") : title;
}

// What of `title` is laid out on a card `width` pixels wide: at most kTitleLines lines. Only a prefix
// is measured (no glyph one can see is narrower than 2 px), so a 100,000-character title costs what
// its first lines cost; a title cut there ends with an ellipsis.
QString titleLines(const QString& title, int width, const QFont& font)
{
    const WrappedPrefix wrapped = wrapPrefix(shownTitle(title), width, font, kTitleLines, QChar::LineSeparator);
    if (!wrapped.cut)
        return wrapped.head;
    const WrappedPrefix::Line end = wrapped.lines.isEmpty() ? WrappedPrefix::Line{} : wrapped.lines.last();
    QString last = wrapped.head.mid(end.start, end.length);
    if (last.endsWith(QChar::LineSeparator))
        last.chop(1);
    // An explicit break before the last line keeps the lines above as they were measured.
    QString shown = wrapped.head.left(end.start);
    if (!shown.isEmpty() && !shown.endsWith(QChar::LineSeparator))
        shown += QChar::LineSeparator;
    return shown + QFontMetrics(font).elidedText(last + QChar(0x2026), Qt::ElideRight, width);
}

} // namespace

CardItem::CardItem(BoardContentWidget* board, const QString& cardId, QWidget* parent)
    : QAbstractButton(parent), m_board(board), m_cardId(cardId)
{
    setObjectName(QStringLiteral("boardCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QToolButton* CardItem::closeButton()
{
    // Made on the first hover: a board of a thousand cards would otherwise make a thousand of them.
    if (!m_close) {
        m_close = new ToneToolButton(Tone::plain, this);
        m_close->setObjectName(QStringLiteral("cardDelete"));
        m_close->setToolTip(QStringLiteral("카드 삭제"));
        m_close->setAutoRaise(true);
        m_close->setFixedSize(18, 18);
        m_close->setIconSize(QSize(12, 12));
        m_close->hide();
        connect(m_close, &QToolButton::clicked, this, &CardItem::deleteRequested);
        placeCloseButton();
    }
    const AppTheme& theme = AppTheme::of(this);
    if (m_closeDark != theme.dark || m_close->icon().isNull()) {
        m_closeDark = theme.dark;
        m_close->setIcon(glyphIcon(Glyph::close, 12, theme.secondaryText));
    }
    return m_close;
}

void CardItem::placeCloseButton()
{
    if (m_close)
        m_close->move(width() - kCardSide - kCardInner - m_close->width() + 4, titleRect(width()).top() - 1);
}

bool CardItem::update(const BlockModel& card, bool hasNotes)
{
    const QString emoji = card.emoji;
    if (card.text == m_title && emoji == m_emoji && hasNotes == m_hasNotes)
        return false;
    m_title = card.text;
    m_emoji = emoji;
    m_hasNotes = hasNotes;
    m_titleRects.clear();
    m_titleTexts.clear(); // prepared again on the next measure or paint
    placeCloseButton();
    // The button's own text is scanned whole for a mnemonic: it holds what a card can show.
    setText(shownPrefix(shownTitle(m_title), 1000));
    setAccessibleName(shownPrefix(shownTitle(m_title), 200));
    updateGeometry();
    QAbstractButton::update();
    return true;
}

void CardItem::setPlaceholder(bool placeholder)
{
    m_placeholder = placeholder;
    if (m_close)
        m_close->setVisible(!placeholder && m_hovered);
    updateGeometry();
    QAbstractButton::update();
}

QRect CardItem::box() const
{
    return rect().adjusted(kCardSide, kCardTop, -kCardSide, 0);
}

QRect CardItem::titleRect(int width) const
{
    // Wrapping the title is the costly part of laying out and painting a column. Layouts ask at more
    // than one width (the size hint's and the real one), so the result is kept per width until the
    // text changes, and painting draws text prepared once for its width.
    if (const auto it = m_titleRects.constFind(width); it != m_titleRects.cend())
        return *it;
    const int left = kCardSide + kCardInner;
    const int top = kCardTop + kCardInner + (m_emoji.isEmpty() ? 0 : QFontMetrics(emojiFont(18)).height() + 4);
    // The × takes 4 px beside the title and its own width while shown; room is kept for it always so
    // the title does not rewrap on hover.
    const int w = std::max(10, width - 2 * (kCardSide + kCardInner) - 22);
    const QRect rect(left, top, w, qCeil(preparedTitle(w).size().height()));
    m_titleRects.insert(width, rect);
    return rect;
}

const QStaticText& CardItem::preparedTitle(int textWidth) const
{
    m_titleWidth = textWidth;
    auto it = m_titleTexts.find(textWidth);
    if (it == m_titleTexts.end()) {
        if (m_titleTexts.size() >= 4) // a resize passes many widths: keep only the latest few
            m_titleTexts.clear();
        static const QFont font = appFont(13, QFont::Medium);
        QStaticText text(titleLines(m_title, textWidth, font));
        text.setTextFormat(Qt::PlainText);
        // A long word without spaces (a pasted address) breaks where it must instead of running out.
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text.setTextOption(wrap);
        text.setTextWidth(textWidth);
        text.prepare(QTransform(), font);
        it = m_titleTexts.insert(textWidth, text);
    }
    return *it;
}

int CardItem::heightForWidth(int width) const
{
    if (m_placeholder)
        return kCardTop + BoardGeometry::kPlaceholderHeight;
    return titleRect(width).bottom() + 1 + (m_hasNotes ? 6 + 14 : 0) + kCardInner;
}

QSize CardItem::sizeHint() const
{
    const int w = BoardGeometry::kColumnWidth - 2;
    return {w, heightForWidth(w)};
}

QPixmap CardItem::dragPicture() const
{
    // A box 244 px wide with the title, on a soft shadow.
    const AppTheme& theme = AppTheme::of(this);
    const int w = BoardGeometry::kDragCopyWidth;
    const QFont font = appFont(13, QFont::Medium);
    const QString title = titleLines(m_title, w - 20, font);
    const int textH = QFontMetrics(font).boundingRect(QRect(0, 0, w - 20, 10000), Qt::TextWordWrap, title).height();
    const int pad = 8; // room for the shadow
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(QSize(w + 2 * pad, textH + 20 + 2 * pad) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(pad, pad, w, textH + 20);
    for (int i = pad; i > 0; --i) {
        QColor shadow = theme.shadow;
        shadow.setAlphaF(0.26f * (pad - i + 1) / pad / pad * 2);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 8 + i, 8 + i);
    }
    p.setBrush(BoardColors::of(theme).cardBg);
    p.setPen(QPen(BoardColors::of(theme).cardBorder, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(font);
    p.setPen(m_title.isEmpty() ? theme.hint : theme.primaryText);
    p.drawText(card.adjusted(10, 10, -10, -10), Qt::TextWordWrap, title);
    return pm;
}

FlashRing::FlashRing(QWidget* owner) : m_owner(owner), m_fade(new QVariantAnimation(owner))
{
    // Held solid for most of a second, then faded.
    m_fade->setDuration(2000);
    m_fade->setStartValue(1.0);
    m_fade->setKeyValueAt(0.4, 1.0);
    m_fade->setEndValue(0.0);
    QObject::connect(m_fade, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

void FlashRing::start()
{
    m_fade->stop();
    m_fade->start();
    m_owner->update();
}

qreal FlashRing::strength() const
{
    return m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toReal() : 0.0;
}

void FlashRing::paint(QPainter& painter, const QRectF& box, qreal radius) const
{
    const qreal strength = this->strength();
    if (strength <= 0)
        return;
    QColor ring = AppTheme::of(m_owner).accent;
    ring.setAlphaF(strength);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2.5));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void CardItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    const QRectF b = QRectF(box()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_placeholder) {
        p.setPen(Qt::NoPen);
        p.setBrush(BoardColors::of(theme).dropPlaceholder);
        p.drawRoundedRect(QRectF(kCardSide, kCardTop, width() - 2 * kCardSide, BoardGeometry::kPlaceholderHeight), 8,
                          8);
        return;
    }
    // A faint shadow a pixel down, then the box.
    p.setPen(Qt::NoPen);
    p.setBrush(theme.shadow);
    p.drawRoundedRect(b.translated(0, 1), 8, 8);
    p.setBrush(BoardColors::of(theme).cardBg);
    p.setPen(QPen(hasFocus() ? theme.accent : BoardColors::of(theme).cardBorder, 1));
    p.drawRoundedRect(b, 8, 8);
    m_flash.paint(p, b.adjusted(0.75, 0.75, -0.75, -0.75), 7.5);
    int y = kCardTop + kCardInner;
    if (!m_emoji.isEmpty()) {
        p.setFont(emojiFont(18));
        const int h = QFontMetrics(emojiFont(18)).height();
        p.drawText(QRect(kCardSide + kCardInner, y, width(), h), Qt::AlignLeft | Qt::AlignVCenter, shownIcon(m_emoji));
    }
    const QRect title = titleRect(width());
    p.setFont(appFont(13, QFont::Medium));
    p.setPen(m_title.isEmpty() ? theme.hint : theme.primaryText);
    p.drawStaticText(title.topLeft(), preparedTitle(title.width()));
    if (m_hasNotes) {
        // Three short lines: the card has notes.
        p.setPen(QPen(theme.secondaryText, 1.2));
        const qreal x = title.left() + 1;
        const qreal top = title.bottom() + 1 + 6 + 3;
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(x, top + i * 3.5), QPointF(x + (i == 2 ? 6 : 9), top + i * 3.5));
    }
}

void CardItem::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeCloseButton();
}

void CardItem::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (event->modifiers() == Qt::AltModifier && arrow)
        m_board->moveCardByKey(m_cardId, key);
    else if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
             (arrow || key == Qt::Key_Home || key == Qt::Key_End))
        m_board->focusCardByKey(m_cardId, key);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

void CardItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    closeButton()->setVisible(!m_placeholder);
    QAbstractButton::enterEvent(event);
}

void CardItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (m_close)
        m_close->hide();
    QAbstractButton::leaveEvent(event);
}

void CardItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    m_dragging = false;
    QAbstractButton::mousePressEvent(event);
}

void CardItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractButton::mouseMoveEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    // The drag starts with the first move of the held button; the card keeps the pointer until the
    // button is let go, wherever it goes.
    if (!m_dragging && event->position().toPoint() != m_pressPos) {
        m_dragging = true;
        setDown(false);
        m_board->startDrag(this, m_pressPos, global);
    }
    if (m_dragging)
        m_board->dragMoved(global);
}

void CardItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        // May remove this very card's widget: nothing of it is touched after.
        m_board->dragDropped(event->globalPosition().toPoint());
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

BoardColumn::BoardColumn(WorkspaceProvider& provider, BoardContentWidget* board, const QString& columnId,
                         QWidget* parent)
    : QFrame(parent), m_provider(provider), m_board(board), m_columnId(columnId), m_name(new ImeLineEdit(this)),
      m_count(new QLabel(this)), m_delete(new ToneToolButton(columnTone, this)),
      m_addCard(new ToneButton(columnTone, this)), m_inputBox(new QWidget(this)), m_newCard(new ImeLineEdit(m_inputBox))
{
    setObjectName(QStringLiteral("boardColumn"));
    setFixedWidth(BoardGeometry::kColumnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 4);
    column->setSpacing(0);

    // The header stands in a space of its own height at the top of the column and is moved down over
    // the cards while the top of a long column is scrolled away (setHeaderOffset).
    m_header = new ColumnHeader(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 10, 6, 6);
    header->setSpacing(0);
    m_name->setObjectName(QStringLiteral("columnName"));
    m_name->setFont(appFont(13, QFont::DemiBold));
    m_name->setFrame(false);
    m_name->setAccessibleName(QStringLiteral("컬럼 이름"));
    // Only what the user types is stored; a name set from the document is never written back.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        runGuarded(this, [&] { updateBlockText(m_provider, m_columnId, text + m_nameTail); });
    });
    connect(m_name, &ImeLineEdit::escapePressed, m_name, [this] { m_name->clearFocus(); });
    header->addWidget(m_name, 1);
    m_count->setObjectName(QStringLiteral("columnCount"));
    m_count->setFont(appFont(11));
    header->addSpacing(6);
    header->addWidget(m_count);
    header->addSpacing(4);
    m_delete->setObjectName(QStringLiteral("columnDelete"));
    m_delete->setToolTip(QStringLiteral("컬럼 삭제"));
    m_delete->setAutoRaise(true);
    m_delete->setFixedSize(22, 22);
    m_delete->setRadius(4);
    m_delete->setFocusBorder(true);
    m_delete->setIconSize(QSize(14, 14));
    connect(m_delete, &QToolButton::clicked, this, &BoardColumn::confirmDelete);
    header->addWidget(m_delete);
    m_headerSpace = new QSpacerItem(0, m_header->sizeHint().height(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(m_headerSpace);

    auto* cards = new QWidget(this);
    m_cardBox = cards;
    cards->setObjectName(QStringLiteral("columnCards"));
    m_cardLayout = new QVBoxLayout(cards);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);
    m_cards = std::make_unique<KeyedWidgets<CardItem>>(m_cardLayout);
    column->addWidget(cards);
    // The column's width is fixed, and so the box's: it has it before the first cards are measured,
    // so no title is wrapped at a width it is never shown at.
    cards->resize(BoardGeometry::kColumnWidth - 2, cards->height());

    m_addCard->setObjectName(QStringLiteral("addCardButton"));
    m_addCard->setText(QStringLiteral("카드 추가"));
    m_addCard->setFont(appFont(12));
    m_addCard->setFlat(true);
    m_addCard->setPadding(QMargins(4, 2, 4, 2));
    m_addCard->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_addCard, &QPushButton::clicked, this, [this] { m_board->openNewCard(m_columnId); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(10, 6, 10, 10);
    addRow->addWidget(m_addCard, 0, Qt::AlignLeft);
    addRow->addStretch();
    column->addLayout(addRow);

    m_inputBox->setObjectName(QStringLiteral("newCardInput"));
    auto* input = new QVBoxLayout(m_inputBox);
    input->setContentsMargins(8, 4, 8, 8);
    input->setSpacing(6);
    auto* fieldBox = new QFrame(m_inputBox);
    fieldBox->setObjectName(QStringLiteral("newCardBox"));
    auto* fieldRow = new QVBoxLayout(fieldBox);
    fieldRow->setContentsMargins(10, 8, 10, 8);
    m_newCard->setObjectName(QStringLiteral("newCardField"));
    m_newCard->setParent(fieldBox);
    m_newCard->setFrame(false);
    m_newCard->setFont(appFont(13));
    m_newCard->setPlaceholderText(QStringLiteral("카드 제목..."));
    fieldRow->addWidget(m_newCard);
    input->addWidget(fieldBox);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* add = new ToneButton(Tone::primary, m_inputBox);
    add->setText(QStringLiteral("추가"));
    add->setObjectName(QStringLiteral("newCardAdd"));
    add->setFont(appFont(12, QFont::Medium));
    add->setPadding(QMargins(12, 5, 12, 5));
    auto* cancel = new ToneButton(Tone::plain, m_inputBox);
    cancel->setText(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("newCardCancel"));
    cancel->setFont(appFont(12));
    cancel->setFlat(true);
    cancel->setTextRole(&AppTheme::secondaryText);
    cancel->setPadding(QMargins(8, 5, 8, 5));
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    buttons->addStretch();
    input->addLayout(buttons);
    column->addWidget(m_inputBox);
    m_inputBox->hide();
    // Enter and "추가" take the title with any syllable still being composed; so does "취소" before it
    // clears, so nothing half-typed is left behind for the next card.
    auto submit = [this] {
        m_newCard->commitPreedit();
        m_board->submitNewCard(m_columnId, m_newCard->text());
    };
    connect(m_newCard, &QLineEdit::returnPressed, this, submit);
    connect(add, &QPushButton::clicked, this, submit);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_newCard->commitPreedit();
        m_newCard->clear();
        m_board->closeNewCard();
    });
    connect(m_newCard, &ImeLineEdit::escapePressed, this, [this] {
        m_newCard->clear();
        m_board->closeNewCard();
    });

    followTheme(this, [this, fieldBox](const AppTheme& theme) {
        // First: styling the box restyles the field inside it, dropping the palette it takes below.
        fieldBox->setStyleSheet(
            QStringLiteral("#newCardBox { border: 1px solid %1; border-radius: 8px; background: %2; }")
                .arg(cssColor(theme.accentOutline), cssColor(BoardColors::of(theme).cardBg)));
        // A style sheet, not the palette: the board's scroll area has one, which would give the fields
        // the application's palette back.
        const QString field = QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; "
                                             "selection-background-color: %2; selection-color: %1; }")
                                  .arg(cssColor(theme.primaryText), cssColor(theme.selectedBg));
        // The name reads as a heading until it has the keyboard; then a ring shows where typing goes.
        m_name->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: 1px solid transparent; border-radius: 5px; "
                           "padding: 1px 3px; color: %1; selection-background-color: %2; selection-color: %1; } "
                           "QLineEdit:focus { border: 1px solid %3; }")
                .arg(cssColor(theme.primaryText), cssColor(theme.selectedBg), cssColor(theme.accent)));
        m_newCard->setStyleSheet(field);
        QPalette p = m_newCard->palette();
        p.setColor(QPalette::PlaceholderText, theme.hint);
        m_newCard->setPalette(p);
        QPalette grey = m_count->palette();
        grey.setColor(QPalette::WindowText, theme.secondaryText);
        m_count->setPalette(grey);
        m_delete->setIcon(glyphIcon(Glyph::trash, 14, theme.secondaryText));
        m_addCard->setIcon(glyphIcon(Glyph::plus, 14, theme.secondaryText));
        QFrame::update();
    });
}

bool BoardColumn::update(const BlockModel& column, const QList<BlockModel>& cards, const QSet<QString>& pagesWithNotes,
                         int& budget)
{
    m_reshaped = false;
    // A name being typed stays as typed (every keystroke is stored already); otherwise the field
    // shows what the document holds, also after an import or an edit from elsewhere.
    if (!m_name->hasFocus() && !holdsText(m_name->text(), m_nameTail, column.text)) {
        // The field holds the head of a long name (a line edit lays out all it holds); the rest is
        // put back after it on every edit.
        EditedText name = splitForEditing(column.text);
        m_nameTail = name.tail;
        m_name->setText(name.head);
        m_name->setCursorPosition(0);
    }
    m_count->setText(QString::number(cards.size()));
    const QStringList before = m_cardIds;
    m_cardIds.clear();
    QHash<QString, const BlockModel*> byId;
    for (const BlockModel& c : cards) {
        m_cardIds << c.id;
        byId.insert(c.id, &c);
    }
    const qsizetype missing = m_cards->missing(m_cardIds);
    const bool complete = m_cards->reconcile(
        m_cardIds,
        [this](const QString& id) {
            auto* item = new CardItem(m_board, id, this);
            connect(item, &CardItem::deleteRequested, this,
                    [this, id] { runGuarded(this, [&] { deleteBoardCard(m_provider, id); }); });
            connect(item, &QAbstractButton::clicked, this, [this, id] { showCardModal(this, m_provider, id); });
            return item;
        },
        [&](CardItem* item, const QString& id, bool) {
            const BlockModel& c = *byId.value(id);
            if (item->update(c, c.linkedPageId && pagesWithNotes.contains(*c.linkedPageId)))
                m_reshaped = true;
        },
        budget);
    budget -= static_cast<int>(missing - m_cards->missing(m_cardIds));
    m_reshaped = m_reshaped || m_cardIds != before || missing != m_cards->missing(m_cardIds);
    if (!m_reshaped)
        return complete;
    // Laid out now, not on a later turn: cards just made would otherwise be painted once, squeezed
    // into the column's old height. The column keeps its layout's answers about the cards' box;
    // they are stale now.
    m_cardLayout->invalidate();
    m_cardLayout->parentWidget()->updateGeometry();
    m_cardLayout->activate();
    layout()->invalidate();
    layout()->activate();
    updateGeometry();
    return complete;
}

void ColumnHeader::setFloating(bool floating)
{
    if (m_floating == floating)
        return;
    m_floating = floating;
    update();
}

void ColumnHeader::paintEvent(QPaintEvent*)
{
    // At the top of its column the column shows through; floating over the cards, it covers them and
    // a line marks its lower edge.
    if (!m_floating)
        return;
    QPainter p(this);
    const AppTheme& theme = AppTheme::of(this);
    p.fillRect(rect(), BoardColors::of(theme).columnBg);
    p.fillRect(QRect(0, height() - 1, width(), 1), BoardColors::of(theme).columnBorder);
}

void BoardColumn::setHeaderOffset(int offset)
{
    const int h = m_header->sizeHint().height();
    if (m_headerSpace->sizeHint().height() != h) {
        // The header's height follows its fonts and styling, which may come after it was made.
        m_headerSpace->changeSize(0, h, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout()->invalidate();
    }
    offset = std::clamp(offset, 0, std::max(0, height() - h - 1 - 48));
    if (offset == m_headerOffset && m_header->height() == h && m_header->width() == width() - 2)
        return;
    m_headerOffset = offset;
    m_header->setGeometry(1, 1 + offset, width() - 2, h);
    m_header->setFloating(offset > 0);
    m_header->raise();
}

void BoardColumn::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int offset = m_headerOffset;
    m_headerOffset = -1;
    setHeaderOffset(offset);
}

int BoardColumn::cardsTop() const
{
    return m_cardBox->y();
}

void BoardColumn::setDropTarget(bool target)
{
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    QFrame::update();
}

void BoardColumn::showNewCardInput(bool open, const QString& text)
{
    // The field takes the keyboard before the button it replaces is hidden: a hidden focus widget
    // hands the focus on, and the scroll area would follow it to the top of the board.
    if (open) {
        m_inputBox->setVisible(true);
        if (m_newCard->text() != text)
            m_newCard->setText(text);
        m_newCard->setFocus(Qt::OtherFocusReason);
        m_addCard->setVisible(false);
    } else {
        m_addCard->setVisible(true);
        if (m_inputBox->isAncestorOf(QApplication::focusWidget()))
            m_board->setFocus(Qt::OtherFocusReason);
        m_inputBox->setVisible(false);
    }
}

QString BoardColumn::newCardText() const
{
    return m_newCard->text();
}

void BoardColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    p.setBrush(BoardColors::of(theme).columnBg);
    if (m_dropTarget) {
        QColor blue = theme.accent;
        blue.setAlphaF(0.5);
        p.setPen(QPen(blue, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    } else {
        p.setPen(QPen(BoardColors::of(theme).columnBorder, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    m_flash.paint(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 9);
}

void BoardColumn::confirmDelete()
{
    QPointer<BoardColumn> self(this);
    const QString id = m_columnId;
    WorkspaceProvider* provider = &m_provider;
    showConfirmDialog(
        this, QStringLiteral("컬럼 삭제"), QStringLiteral("이 컬럼과 모든 카드를 삭제하시겠습니까?"),
        QStringLiteral("취소"), QStringLiteral("삭제"),
        [self, provider, id](bool confirmed) {
            if (self && confirmed)
                runGuarded(self, [&] { deleteBoardColumn(*provider, id); });
        },
        DialogParts::Tone::danger);
}

} // namespace ondrel
