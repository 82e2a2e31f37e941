#include "board_content_widget.h"

#include "board_colors.h"
#include "board_column.h"
#include "card_modal.h"
#include "common/ime_line_edit.h"
#include "common/unreadable_notice.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/providers/workspace_provider.h"
#include "guarded_application.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace ondrel {

namespace {

// "컬럼 추가": a 200 px box after the last column.
class AddColumnButton final : public QAbstractButton
{
public:
    explicit AddColumnButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("addColumnButton"));
        setText(QStringLiteral("컬럼 추가"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(BoardGeometry::kAddColumnWidth, 42);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = AppTheme::of(this);
        const QColor bg = underMouse() ? BoardColors::of(theme).columnHoverBg : BoardColors::of(theme).columnBg;
        p.setBrush(bg);
        p.setPen(QPen(hasFocus() ? theme.accent : BoardColors::of(theme).columnBorder, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        paintGlyph(p, Glyph::plus, QPointF(14, (height() - 14) / 2.0), 14, theme.secondaryText);
        p.setFont(appFont(13));
        p.setPen(theme.secondaryText);
        p.drawText(rect().adjusted(14 + 14 + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Room kept above what is scrolled into view, for the header that floats over a long column.
constexpr int kHeaderRoom = 40;

// Where a dragged card would go: an accent line across the column with a dot at its start.
class DropLine final : public QWidget
{
public:
    explicit DropLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cardDropLine"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(kHeight);
        hide();
    }
    static constexpr int kHeight = 8;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppTheme::of(this).accent;
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3, kHeight / 2.0 - 1.5, width() - 3, 3), 1.5, 1.5);
        p.setBrush(BoardColors::of(AppTheme::of(this)).columnBg);
        p.setPen(QPen(accent, 2));
        p.drawEllipse(QRectF(1, 1, kHeight - 2, kHeight - 2));
    }
};

} // namespace

BoardContentWidget::BoardContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : PageView(provider, pageId, parent), m_scroll(new QScrollArea(this)), m_row(new QWidget),
      m_addColumn(new AddColumnButton(m_row)), m_refresh(this, [this] { refresh(); }), m_dropLine(new DropLine(m_row))
{
    setObjectName(QStringLiteral("boardView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("boardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own, where nothing would show it has the keyboard: the board's controls are
    // the stops, and the view scrolls to each as it takes the keyboard.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setObjectName(QStringLiteral("boardRow"));
    m_row->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(BoardGeometry::kMarginLeft, BoardGeometry::kMarginTop, BoardGeometry::kMarginRight,
                            BoardGeometry::kMarginBottom);
    row->setSpacing(BoardGeometry::kColumnGap);
    row->addWidget(m_addColumn, 0, Qt::AlignTop);
    row->addStretch(1);
    m_columns = std::make_unique<KeyedWidgets<BoardColumn>>(row, 0, Qt::AlignTop);
    m_scroll->setWidget(m_row);
    m_row->setAutoFillBackground(false);
    // A new column is scrolled fully into view with its name ready to be typed over.
    connect(m_addColumn, &QAbstractButton::clicked, this,
            [this] { runGuarded(this, [this] { m_newColumnId = createBoardColumn(m_provider, m_pageId).id; }); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &BoardContentWidget::placeHeaders);
    // Where the keyboard was before each move of the focus, for the Tab that enters the board.
    m_addColumn->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        m_focusInside = now && isAncestorOf(now);
        if (auto* item = qobject_cast<CardItem*>(now); item && m_focusInside)
            if (BoardColumn* column = columnOfCard(item->cardId()))
                m_tabCards.insert(column->columnId(), item->cardId());
    });
    m_edgeScroll.setInterval(30);
    connect(&m_edgeScroll, &QTimer::timeout, this, &BoardContentWidget::scrollAtEdge);

    // The board's blocks (columns and cards), and the pages of its cards, whose blocks decide the
    // notes mark.
    connect(&m_provider, &WorkspaceProvider::blocksChanged, this, [this](const QString& id) {
        if (id == m_pageId || m_contentPages.contains(id))
            m_refresh.schedule();
    });
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] { m_refresh.schedule(); });
    connect(&m_provider, &WorkspaceProvider::blocksRestored, this, &BoardContentWidget::revealBlocks);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                            QString::fromLatin1(kThinScrollBarStyle) +
                            QString::fromLatin1(kThinHorizontalScrollBarStyle));
    refresh();
}

BoardContentWidget::~BoardContentWidget()
{
    // Children that lose the keyboard as they go would report it to a board no longer whole.
    disconnect(qApp, nullptr, this, nullptr);
    delete m_dragCopy;
    delete m_dropLine; // in the window once a card was held
}

bool BoardContentWidget::showPage(const QString& pageId)
{
    if (!m_dragCardId.isNull())
        dragDropped(QPoint(-100000, -100000)); // a drop nowhere: nothing moves
    closeNewCard();
    m_pageId = pageId;
    refresh();
    m_scroll->horizontalScrollBar()->setValue(0);
    return true;
}

void BoardContentWidget::refresh()
{
    // Read block by block: a column or card of a hand-edited file that cannot be read is left out
    // (and left in the document as it is), and the board says how many it left out.
    int unreadable = 0;
    QString reason;
    auto read = [&](const QString& id) -> const BlockModel* {
        const StoredBlock* stored = m_provider.store().blocks.find(id);
        if (!stored)
            return nullptr;
        try {
            return &stored->model();
        } catch (const DocumentError& e) {
            if (unreadable++ == 0)
                reason = e.message();
            return nullptr;
        }
    };
    QList<BlockModel> columns;
    if (const PageModel* page = m_provider.store().pages.find(m_pageId))
        for (const QString& id : page->blockIds)
            if (const BlockModel* b = read(id); b && b->type == BlockType::boardColumn)
                columns.append(*b);
    m_columnIds.clear();
    m_contentPages.clear();
    QHash<QString, QList<BlockModel>> cards;
    QSet<QString> withNotes;
    QSet<QString> shown; // a card listed by two columns of a bad file shows in the first only
    for (const BlockModel& c : columns) {
        m_columnIds << c.id;
        QList<BlockModel> list;
        for (const QString& cardId : c.children) {
            const BlockModel* card = read(cardId);
            // Only cards: a bad file may list a column or a text block among them.
            if (!card || card->type != BlockType::boardCard || shown.contains(card->id))
                continue;
            shown.insert(card->id);
            if (card->linkedPageId && isCardContentPage(m_provider.store(), *card->linkedPageId, m_pageId)) {
                m_contentPages.insert(*card->linkedPageId);
                if (!m_provider.store().pages.find(*card->linkedPageId)->blockIds.isEmpty())
                    withNotes.insert(*card->linkedPageId);
            }
            list.append(*card);
        }
        cards.insert(c.id, list);
    }
    showUnreadable(unreadable, reason);
    QHash<QString, const BlockModel*> byId;
    for (const BlockModel& c : columns)
        byId.insert(c.id, &c);
    // A large board opens a screenful at a time: at most kCardsPerTurn cards are made in one turn of
    // the event loop, the top ones of every column first, and the rest on the next turns. Once the
    // board is on screen the columns in view are made first, then the others.
    constexpr int kCardsPerTurn = 30;
    const QSet<QString> waiting = columnsInViewToMake(cards);
    const int share = std::max<int>(
        3, kCardsPerTurn / std::max<qsizetype>(1, waiting.isEmpty() ? m_columnIds.size() : waiting.size()));
    int budget = kCardsPerTurn;
    bool complete = true;
    // The column of a card (or the column) to be brought into view is made whole in this turn, so
    // the view can be placed on it before it is first painted.
    QString wholeColumn = m_columnIds.contains(m_revealId) ? m_revealId : QString();
    if (wholeColumn.isEmpty() && !m_revealId.isEmpty())
        for (auto it = cards.cbegin(); it != cards.cend() && wholeColumn.isEmpty(); ++it)
            if (std::any_of(it->begin(), it->end(), [&](const BlockModel& c) { return c.id == m_revealId; }))
                wholeColumn = it.key();
    bool reshaped = m_columns->missing(m_columnIds) > 0 || m_columns->widgets().size() != m_columnIds.size();
    m_columns->reconcile(
        m_columnIds, [this](const QString& id) { return new BoardColumn(m_provider, this, id, m_row); },
        [&](BoardColumn* column, const QString& id, bool) {
            if (id == wholeColumn) {
                int all = static_cast<int>(cards.value(id).size());
                complete = column->update(*byId.value(id), cards.value(id), withNotes, all) && complete;
            } else {
                int allowed = waiting.isEmpty() || waiting.contains(id) ? std::min(share, budget) : 0;
                const int before = allowed;
                complete = column->update(*byId.value(id), cards.value(id), withNotes, allowed) && complete;
                budget -= before - allowed;
            }
            reshaped = reshaped || column->reshaped();
            column->showNewCardInput(id == m_addingColumnId, m_newCardText);
        });
    // The columns' new heights, and the row's, take effect now rather than on a later turn, so no
    // card is painted squeezed into the space its column had before. A refresh that changed no
    // card's size (a keystroke in a column name) lays out nothing.
    if (reshaped) {
        m_row->layout()->invalidate();
        // The scroll area gives the row its least width at least; a row not shown yet has it before
        // its cards are measured, so no title is wrapped at a width it is never shown at.
        if (const int least = m_row->layout()->minimumSize().width(); m_row->width() < least)
            m_row->resize(least, m_row->height());
        m_row->layout()->activate();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    }
    if (!complete)
        m_refresh.schedule();
    placeHeaders();
    revealRestored(complete);
    focusMovedCard();
    if (BoardColumn* column = m_columns->value(m_newColumnId)) {
        m_newColumnId.clear();
        column->nameField()->setFocus(Qt::OtherFocusReason);
        column->nameField()->selectAll();
        reveal(column);
    }
    if (!m_addingColumnId.isNull() && !m_columnIds.contains(m_addingColumnId))
        m_addingColumnId = QString();
}

QSet<QString> BoardContentWidget::columnsInViewToMake(const QHash<QString, QList<BlockModel>>& cards) const
{
    // Before the board is shown its view has no width of its own yet.
    QSet<QString> waiting;
    const int left = m_scroll->horizontalScrollBar()->value();
    const int right = left + m_scroll->viewport()->width();
    if (!isVisible() || m_scroll->viewport()->width() < BoardGeometry::kColumnWidth)
        return waiting;
    const BoardGeometry shape{static_cast<int>(m_columnIds.size()), 0};
    for (int i = 0; i < m_columnIds.size(); ++i) {
        const QRect box = shape.column(i);
        const QList<BlockModel> list = cards.value(m_columnIds[i]);
        if (box.right() < left || box.left() > right || list.isEmpty())
            continue;
        // Cards are made from the top: the last one made means all are.
        const BoardColumn* column = m_columns->value(m_columnIds[i]);
        if (!column || !column->card(list.last().id))
            waiting.insert(m_columnIds[i]);
    }
    return waiting;
}

void BoardContentWidget::showUnreadable(int count, const QString& reason)
{
    if (count == 0) {
        delete m_noticeRow;
        return;
    }
    const QString text = QStringLiteral("이 보드의 블록 %1개가 손상되어 표시하지 않았습니다. 저장된 내용은 그대로 "
                                        "두었습니다.")
                             .arg(count);
    if (!m_noticeRow) {
        // Above the columns, in the board's left margin; the columns stay usable below it.
        m_noticeRow = new QWidget(this);
        auto* row = new QHBoxLayout(m_noticeRow);
        row->setContentsMargins(BoardGeometry::kMarginLeft, BoardGeometry::kMarginTop, BoardGeometry::kMarginRight, 0);
        m_notice = new UnreadableNotice(QStringLiteral("board"), QStringLiteral("보드의 일부를 읽을 수 없습니다"), text,
                                        reason, m_noticeRow);
        m_notice->setActions(false, false);
        row->addWidget(m_notice);
        row->addStretch(1);
        static_cast<QBoxLayout*>(layout())->insertWidget(0, m_noticeRow);
        m_noticeRow->show();
    } else {
        if (auto* body = m_notice->findChild<QLabel*>(QStringLiteral("boardUnreadableText")))
            body->setText(text);
        m_notice->setReason(reason);
    }
}

void BoardContentWidget::revealBlocks(const QStringList& ids)
{
    // A column that was gone is shown by its header (its cards come back with it), else the first
    // card; a column shown already only had its list of cards put back.
    QString card;
    for (const QString& id : ids) {
        const StoredBlock* b = m_provider.store().blocks.find(id);
        if (!b || b->pageId() != m_pageId)
            continue;
        const BlockType type = b->type();
        if (type == BlockType::boardColumn && (!m_columnIds.contains(id) || !m_columns->value(id))) {
            card = id;
            break;
        }
        if (type == BlockType::boardCard && card.isEmpty())
            card = id;
    }
    // Made now, in the turn the undo is shown in: a later turn would first paint the board as it
    // stood.
    if (!card.isEmpty()) {
        m_revealId = card;
        m_highlightId = card;
        refresh();
    }
}

void BoardContentWidget::placeHeaders()
{
    // A column whose top is scrolled away shows its header at the top of the view.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    for (BoardColumn* column : m_columns->widgets())
        column->setHeaderOffset(scrolled - column->y());
}

void BoardContentWidget::resizeEvent(QResizeEvent* event)
{
    PageView::resizeEvent(event);
    if (m_placing && isVisible())
        place(m_placing);
    placeHeaders();
}

void BoardContentWidget::showEvent(QShowEvent* event)
{
    PageView::showEvent(event);
    if (m_placing)
        place(m_placing);
}

void BoardContentWidget::revealRestored(bool complete)
{
    if (m_revealId.isEmpty())
        return;
    QWidget* target = this->card(m_revealId);
    if (BoardColumn* column = m_columns->value(m_revealId))
        target = column->nameField();
    if (!target) {
        // Not made yet: a later turn of a long board's refresh makes it.
        if (complete)
            m_revealId.clear();
        return;
    }
    m_revealId.clear();
    // What an undo or redo brought back is marked for a moment, to be found among its like.
    if (auto* item = qobject_cast<CardItem*>(target); item && item->cardId() == m_highlightId)
        item->flash();
    else if (BoardColumn* column = m_columns->value(m_highlightId))
        column->flash();
    m_highlightId.clear();
    reveal(target);
}

void BoardContentWidget::place(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && p != m_scroll; p = p->parentWidget())
        if (p->layout())
            p->layout()->activate();
    // The scroll area learns the row's size now, not on a later turn, so the place is in range.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    // The board scrolls both ways; the page around it may scroll too.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w, 24, 24 + kHeaderRoom);
}

void BoardContentWidget::reveal(QWidget* w, int tries)
{
    // Now, and again as the board is shown and sized (a view just made for the page an undo switched
    // to is placed and sized only after this), so the first frame shows it; once more on the next
    // turn, when every layout has settled.
    m_placing = w;
    if (isVisible())
        place(w);
    QTimer::singleShot(0, w, [this, w, tries] {
        if (!w->isVisible()) {
            if (tries > 0)
                reveal(w, tries - 1);
            return;
        }
        place(w);
        if (m_placing == w)
            m_placing = nullptr;
    });
}

QList<QWidget*> BoardContentWidget::tabChain() const
{
    // The board as it reads: each column's name, bin, a card and add button (or its new-card input),
    // left to right, then 컬럼 추가. Widgets made later would otherwise come last, in the order they
    // were made. The order is worked out on the key press, not on every refresh.
    QList<QWidget*> chain;
    for (const QString& id : std::as_const(m_columnIds)) {
        BoardColumn* column = m_columns->value(id);
        if (!column)
            continue;
        chain << column->nameField() << column->deleteButton();
        // One stop for all the cards: a long column is crossed with one Tab, its cards with the arrows.
        CardItem* stop = column->card(m_tabCards.value(id));
        for (qsizetype i = 0; !stop && i < column->cardIds().size(); ++i)
            stop = column->card(column->cardIds()[i]);
        if (stop)
            chain << stop;
        chain << column->addCardButton() << column->newCardField();
    }
    chain << m_addColumn;
    chain.removeIf([](QWidget* w) { return !w->isVisible() || !w->isEnabled(); });
    return chain;
}

bool BoardContentWidget::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = tabChain();
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype to = at + (next ? 1 : -1);
    if (at < 0 || to < 0 || to >= chain.size())
        return PageView::focusNextPrevChild(next);
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

CardItem* BoardContentWidget::card(const QString& cardId) const
{
    for (BoardColumn* column : m_columns->widgets())
        if (CardItem* c = column->card(cardId))
            return c;
    return nullptr;
}

BoardGeometry BoardContentWidget::geometry() const
{
    return {static_cast<int>(m_columnIds.size()), m_row->height()};
}

void BoardContentWidget::openNewCard(const QString& columnId)
{
    // The one input moves to this column with what was typed in it.
    if (BoardColumn* old = m_columns->value(m_addingColumnId)) {
        m_newCardText = old->newCardText();
        old->showNewCardInput(false, QString());
    }
    m_addingColumnId = columnId;
    if (BoardColumn* column = m_columns->value(columnId)) {
        column->showNewCardInput(true, m_newCardText);
        reveal(column->newCardField()->parentWidget()->parentWidget());
    }
}

void BoardContentWidget::closeNewCard()
{
    // The board takes the keyboard before the input goes, so no other field is given it (and scrolled to).
    setFocus(Qt::OtherFocusReason);
    if (BoardColumn* column = m_columns->value(m_addingColumnId))
        column->showNewCardInput(false, QString());
    m_addingColumnId = QString();
    m_newCardText.clear();
}

void BoardContentWidget::submitNewCard(const QString& columnId, const QString& text)
{
    const QString title = text.trimmed();
    if (BoardColumn* column = m_columns->value(columnId))
        column->newCardField()->clear();
    closeNewCard();
    runGuarded(this, [&] {
        if (!title.isEmpty() && findBlock(m_provider.store(), columnId))
            m_revealId = createBoardCard(m_provider, m_pageId, columnId, title).id;
    });
}

int BoardContentWidget::columnIndexAt(QPoint globalPos) const
{
    return geometry().columnAt(m_row->mapFromGlobal(globalPos));
}

void BoardContentWidget::markDropColumn(int index)
{
    m_dropIndex = index;
    for (int i = 0; i < m_columnIds.size(); ++i)
        if (BoardColumn* column = m_columns->value(m_columnIds[i]))
            column->setDropTarget(i == index);
}

void BoardContentWidget::startDrag(CardItem* card, QPoint grabOffset, QPoint globalPos)
{
    m_dragCardId = card->cardId();
    // The copy's box stands 8 px into its picture (room for the shadow), the card's 8 px in from its
    // sides and 4 px down: the copy is held where the card was grabbed.
    m_dragOffset = grabOffset + QPoint(0, 4);
    auto* copy = new QLabel(window());
    copy->setObjectName(QStringLiteral("cardDragCopy"));
    copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    copy->setPixmap(card->dragPicture());
    copy->adjustSize();
    copy->show();
    copy->raise();
    delete m_dragCopy;
    m_dragCopy = copy;
    // The copy is held where the card was grabbed, mostly right over the gap the line marks: the
    // line goes over it, in the same window.
    if (m_dropLine->parentWidget() != window()) {
        m_dropLine->hide();
        m_dropLine->setParent(window());
    }
    card->setPlaceholder(true);
    // Esc goes to whatever has the keyboard; the board hears it first while the card is held.
    qApp->installEventFilter(this);
    dragMoved(globalPos);
}

void BoardContentWidget::dragMoved(QPoint globalPos)
{
    if (m_dragCardId.isNull())
        return;
    if (m_dragCopy)
        m_dragCopy->move(m_dragCopy->parentWidget()->mapFromGlobal(globalPos) - m_dragOffset);
    m_dragPos = globalPos;
    updateDropTarget();
    // Near an edge the board scrolls, and goes on scrolling while the card is held there, so a far
    // column, or the far end of a long one, can be reached.
    if (!edgeScrollStep().isNull() && !m_edgeScroll.isActive())
        m_edgeScroll.start();
}

void BoardContentWidget::updateDropTarget()
{
    const int index = columnIndexAt(m_dragPos);
    markDropColumn(index);
    BoardColumn* column = index >= 0 ? m_columns->value(m_columnIds[index]) : nullptr;
    if (!column) {
        m_dropBeforeId.clear();
        m_dropLine->hide();
        return;
    }
    // The card goes before the first card whose middle is below the pointer, else after the last.
    const int y = column->mapFromGlobal(m_dragPos).y();
    m_dropBeforeId.clear();
    int lineY = column->cardsTop();
    for (const QString& id : column->cardIds()) {
        const CardItem* card = column->card(id);
        if (!card || id == m_dragCardId)
            continue;
        const QRect box(card->mapTo(column, QPoint(0, 0)), card->size());
        if (y < box.center().y()) {
            m_dropBeforeId = id;
            lineY = box.top();
            break;
        }
        lineY = box.bottom() + 1;
    }
    // In the 4 px between two cards' boxes, and over the edge of a box where there is no room.
    QWidget* host = m_dropLine->parentWidget();
    const QPoint at = column->mapTo(host, QPoint(6, lineY + 2 - DropLine::kHeight / 2));
    const QRect line(at, QSize(BoardGeometry::kColumnWidth - 12, DropLine::kHeight));
    // Cut to the board's view, as the cards are; scrolled out of it above or below, it hides.
    QWidget* viewport = m_scroll->viewport();
    const QRect seen = QRect(viewport->mapTo(host, QPoint(0, 0)), viewport->size()) & line;
    if (seen.height() < line.height() || seen.isEmpty()) {
        m_dropLine->hide();
        return;
    }
    m_dropLine->setGeometry(line);
    m_dropLine->setMask(QRegion(seen.translated(-line.topLeft())));
    m_dropLine->show();
    m_dropLine->raise();
}

QPoint BoardContentWidget::edgeScrollStep() const
{
    constexpr int kEdge = 40;
    constexpr int kStep = 20;
    const QPoint inView = m_scroll->viewport()->mapFromGlobal(m_dragPos);
    const QSize size = m_scroll->viewport()->size();
    auto step = [](int at, int start, int length) {
        return at < start + kEdge ? -kStep : at > length - kEdge ? kStep : 0;
    };
    // Scrolled down, a long column's header is pinned over the top of the view: the edge the user
    // sees, where a pointer comes to rest, is below it.
    const int top = m_scroll->verticalScrollBar()->value() > 0 ? kHeaderRoom : 0;
    return {step(inView.x(), 0, size.width()), step(inView.y(), top, size.height())};
}

void BoardContentWidget::scrollAtEdge()
{
    const QPoint step = edgeScrollStep();
    if (m_dragCardId.isNull() || step.isNull()) {
        m_edgeScroll.stop();
        return;
    }
    QScrollBar* across = m_scroll->horizontalScrollBar();
    QScrollBar* down = m_scroll->verticalScrollBar();
    const QPoint before(across->value(), down->value());
    across->setValue(across->value() + step.x());
    down->setValue(down->value() + step.y());
    if (before == QPoint(across->value(), down->value())) {
        m_edgeScroll.stop(); // at the end: nothing left to scroll
        return;
    }
    updateDropTarget();
}

void BoardContentWidget::dragDropped(QPoint globalPos)
{
    if (m_dragCardId.isNull())
        return;
    m_dragPos = globalPos;
    updateDropTarget();
    endDrag(true);
}

void BoardContentWidget::cancelDrag()
{
    endDrag(false);
}

void BoardContentWidget::endDrag(bool drop)
{
    if (m_dragCardId.isNull())
        return;
    qApp->removeEventFilter(this);
    const QString cardId = std::exchange(m_dragCardId, QString());
    const QString beforeId = std::exchange(m_dropBeforeId, QString());
    const int index = m_dropIndex;
    m_edgeScroll.stop();
    delete m_dragCopy;
    m_dropLine->hide();
    markDropColumn(-1);
    if (CardItem* item = card(cardId))
        item->setPlaceholder(false);
    // Outside every column nothing changes.
    if (!drop || index < 0 || index >= m_columnIds.size())
        return;
    // The place among the column's cards as stored (a bad file's odd entries included), counted
    // without the card itself, as the move counts it.
    runGuarded(this, [&] {
        const auto column = findBlock(m_provider.store(), m_columnIds[index]);
        if (!column)
            return;
        QStringList others = column->children;
        others.removeAll(cardId);
        const qsizetype at = beforeId.isEmpty() ? -1 : others.indexOf(beforeId);
        moveCard(m_provider, cardId, column->id, static_cast<int>(at < 0 ? others.size() : at));
    });
}

bool BoardContentWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Tab from before the board enters it at its first column, not at 컬럼 추가, which was made first.
    if (watched == m_addColumn && event->type() == QEvent::FocusIn && !m_focusInside &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
        if (const QList<QWidget*> chain = tabChain(); chain.size() > 1)
            chain.first()->setFocus(Qt::TabFocusReason);
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isDragging()) {
        cancelDrag();
        return true;
    }
    return PageView::eventFilter(watched, event);
}

void BoardContentWidget::moveCardByKey(const QString& cardId, int key)
{
    const auto card = findBlock(m_provider.store(), cardId);
    if (!card || !card->parentBlockId)
        return;
    const qsizetype from = m_columnIds.indexOf(*card->parentBlockId);
    const auto column = findBlock(m_provider.store(), *card->parentBlockId);
    if (from < 0 || !column)
        return;
    const qsizetype at = column->children.indexOf(cardId);
    QString target = column->id;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Up: to = at - 1; break;
    case Qt::Key_Down: to = at + 1; break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const qsizetype next = from + (key == Qt::Key_Left ? -1 : 1);
        if (next < 0 || next >= m_columnIds.size())
            return;
        target = m_columnIds[next];
        break;
    }
    default: return;
    }
    if (to < 0 || (target == column->id && to >= column->children.size()))
        return;
    m_focusCardId = cardId;
    runGuarded(this, [&] { moveCard(m_provider, cardId, target, static_cast<int>(to)); });
}

BoardColumn* BoardContentWidget::columnOfCard(const QString& cardId) const
{
    for (BoardColumn* column : m_columns->widgets())
        if (column->cardIds().contains(cardId))
            return column;
    return nullptr;
}

void BoardContentWidget::focusCardByKey(const QString& cardId, int key)
{
    BoardColumn* column = columnOfCard(cardId);
    if (!column)
        return;
    const qsizetype at = column->cardIds().indexOf(cardId);
    const qsizetype last = column->cardIds().size() - 1;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Up: to = at - 1; break;
    case Qt::Key_Down: to = at + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The next column that has cards, at the same place or its last card.
        const qsizetype step = key == Qt::Key_Left ? -1 : 1;
        BoardColumn* next = nullptr;
        for (qsizetype i = m_columnIds.indexOf(column->columnId()) + step; !next && i >= 0 && i < m_columnIds.size();
             i += step)
            if (BoardColumn* other = m_columns->value(m_columnIds[i]); other && !other->cardIds().isEmpty())
                next = other;
        if (!next)
            return;
        column = next;
        to = std::min(at, column->cardIds().size() - 1);
        break;
    }
    default: return;
    }
    if (to < 0 || to >= column->cardIds().size() || (to == at && column == columnOfCard(cardId)))
        return;
    const QString target = column->cardIds()[to];
    if (CardItem* item = column->card(target)) {
        item->setFocus(Qt::OtherFocusReason);
        reveal(item);
        return;
    }
    // Far down a long column that is still being made: made now, then given the keyboard.
    m_focusCardId = target;
    m_revealId = target;
    refresh();
}

void BoardContentWidget::focusMovedCard()
{
    if (m_focusCardId.isEmpty())
        return;
    if (CardItem* item = card(m_focusCardId)) {
        m_focusCardId.clear();
        item->setFocus(Qt::OtherFocusReason);
        reveal(item);
    }
}

} // namespace ondrel
