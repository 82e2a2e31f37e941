#include "erd_content_widget.h"

#include "canvas/canvas_notice.h"
#include "canvas/canvas_source.h"
#include "common/ime_line_edit.h"
#include "common/unreadable_notice.h"
#include "core/erd/sql_generator.h"
#include "core/operations/canvas_operations.h"
#include "core/providers/workspace_provider.h"
#include "erd_canvas_view.h"
#include "erd_colors.h"
#include "erd_dialogs.h"
#include "erd_overlays.h"
#include "guarded_application.h"
#include "overlay/overlay_host.h"
#include "relation_items.h"
#include "theme/icons.h"

#include <QClipboard>
#include <QGesture>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

#include <cmath>

namespace ondrel {

// Holds everything on the canvas; its transform is the pan and zoom, so scene units are the pixels
// of the view and the items keep their canvas coordinates.
class ErdCanvasRoot final : public QGraphicsItem
{
public:
    ErdCanvasRoot() { setFlag(ItemHasNoContents); }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

namespace {

constexpr double kToolbarMargin = 20;
constexpr double kBannerTop = 12;

// Badges sit over the cards so that a relation hidden under a card can still be deleted; the card
// being dragged or edited sits over the other cards.
enum ZOrder { lines = 0, highlight = 1, cards = 2, raisedCard = 3, badges = 4, editor = 5 };

// The rounded outline on the first entity picked in relate mode.
class HighlightItem final : public QGraphicsItem
{
public:
    explicit HighlightItem(ErdContentWidget& view) : m_view(view)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(ZOrder::highlight);
    }
    void setRect(const QRectF& rect)
    {
        prepareGeometryChange();
        m_rect = rect;
    }
    QRectF boundingRect() const override { return m_rect.adjusted(-2, -2, 2, 2); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(ErdColors::of(m_view.theme()).highlight, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(m_rect, erd::kCardRadius, erd::kCardRadius);
    }

private:
    ErdContentWidget& m_view;
    QRectF m_rect;
};

} // namespace

ErdContentWidget::ErdContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : PageView(provider, pageId, parent), m_theme(AppTheme::of(this)), m_scene(new QGraphicsScene(this)),
      m_view(new ErdCanvasView(m_scene, *this)), m_root(new ErdCanvasRoot), m_highlight(new HighlightItem(*this)),
      m_editor(new ImeLineEdit), m_editorProxy(new QGraphicsProxyWidget), m_toolbar(new ErdToolbar(this)),
      m_banner(new RelateBanner(this)), m_notice(nullptr)
{
    setObjectName(QStringLiteral("erdView"));
    // Items move with every drag and pan; an index would be rebuilt for each.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // The cards keep their pictures in the pixmap cache; a screenful of them takes more than the
    // default 10 MB.
    if (QPixmapCache::cacheLimit() < 64 * 1024)
        QPixmapCache::setCacheLimit(64 * 1024);
    m_scene->addItem(m_root);
    m_highlight->setParentItem(m_root);
    m_highlight->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_editor->setObjectName(QStringLiteral("erdFieldEditor"));
    m_editor->setFrame(false);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    m_editorProxy->setWidget(m_editor);
    m_editorProxy->setParentItem(m_root);
    m_editorProxy->setZValue(ZOrder::editor);
    m_editorProxy->hide();
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_editingCard || m_editingCard->index() >= m_document.entities().size())
            return;
        const int index = m_editingCard->index();
        if (m_editingPart == EntityCardItem::Part::name)
            m_document.renameEntity(index, text);
        else if (m_editingPart == EntityCardItem::Part::fieldName)
            m_document.renameField(index, m_editingFieldId, text);
        else
            m_document.setFieldType(index, m_editingFieldId, text);
        m_editingCard->update();
        const bool naming = m_editingPart == EntityCardItem::Part::name;
        save({naming ? QStringLiteral("엔티티 이름 변경") : QStringLiteral("컬럼 편집"),
              QStringLiteral("erd:%1:%2:%3")
                  .arg(m_editingCard->entity().id, m_editingFieldId)
                  .arg(static_cast<int>(m_editingPart))});
    });
    connect(m_editor, &QLineEdit::returnPressed, this, &ErdContentWidget::closeEditor);
    connect(m_editor, &ImeLineEdit::escapePressed, this, &ErdContentWidget::closeEditor);
    // The card's menu, also over its texts.
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        if (m_editingCard)
            showEntityContextMenu(m_editingCard, m_editor->mapToGlobal(pos));
    });
    m_editor->installEventFilter(this);

    connect(m_toolbar->addButton(), &QAbstractButton::clicked, this, &ErdContentWidget::addEntity);
    connect(m_toolbar->relateButton(), &QAbstractButton::clicked, this, [this] { setRelateMode(!m_relateMode); });
    connect(m_toolbar->resetButton(), &QAbstractButton::clicked, this, &ErdContentWidget::resetView);
    connect(m_banner, &QAbstractButton::clicked, this, [this] { setRelateMode(false); });
    m_banner->hide();

    m_source = new CanvasSource(
        m_provider, m_pageId, BlockType::erdCanvas,
        [this](const QString& text, std::string_view utf8, QString* why) {
            auto read = ErdDocument::read(text, utf8, why);
            m_read = read ? std::move(*read) : ErdDocument();
            return read.has_value();
        },
        this);
    connect(m_source, &CanvasSource::loaded, this, &ErdContentWidget::showLoaded);
    followTheme(this, [this](const AppTheme& theme) {
        m_theme = theme;
        m_view->retheme(theme);
        styleEditor();
        // Cards keep their pictures: each is told to draw itself again.
        for (EntityCardItem* c : std::as_const(m_cards))
            c->update();
        m_scene->update();
    });
    reload();
}

ErdContentWidget::~ErdContentWidget()
{
    // The editor's last words (a composition committed as it loses the focus) must not reach a view
    // being taken apart.
    m_editingCard = nullptr;
    m_editor->removeEventFilter(this);
}

QGraphicsView* ErdContentWidget::canvas() const
{
    return m_view;
}

QWidget* ErdContentWidget::toolbar() const
{
    return m_toolbar;
}

void ErdContentWidget::takeFocus()
{
    m_view->setFocus(Qt::OtherFocusReason);
}

bool ErdContentWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field ends the edit; the field has committed any composition by then.
    if (watched == m_editor && event->type() == QEvent::FocusOut && m_editorProxy->isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_editor->hasFocus())
                closeEditor();
        });
    }
    return PageView::eventFilter(watched, event);
}

void ErdContentWidget::reload()
{
    m_source->load();
}

void ErdContentWidget::showLoaded()
{
    closeEditor();
    m_dragging = false;
    m_relateMode = false;
    m_firstEntityId.clear();
    delete m_notice;
    m_notice = nullptr;
    m_gone = m_source->state() == CanvasSource::State::gone;
    m_unreadable = m_source->isUnreadable();
    // A diagram that changed under the view (an undo): an entity that came back, or moved back, is
    // brought into view.
    QHash<QString, QPointF> before;
    const bool underneath = m_shown;
    if (underneath)
        for (const ErdEntity& e : m_document.entities())
            before.insert(e.id, QPointF(e.x, e.y));
    dropItems(); // before the records they show go
    m_document = std::exchange(m_read, ErdDocument());
    m_shown = true;
    if (m_unreadable) {
        m_notice =
            makeCanvasNotice(*m_source, this, CanvasNoticeText::of(QStringLiteral("erd"), QStringLiteral("다이어그램")),
                             [this] { startOver(); });
    }
    rebuildCards();
    rebuildRelations();
    syncHighlight();
    updateOverlays();
    if (underneath && !m_unreadable)
        for (const ErdEntity& e : m_document.entities())
            if (const auto it = before.constFind(e.id); it == before.cend() || *it != QPointF(e.x, e.y)) {
                revealEntity(e);
                break;
            }
}

void ErdContentWidget::startOver()
{
    if (!m_unreadable || m_source->state() != CanvasSource::State::unreadable)
        return;
    m_unreadable = false;
    m_notice->deleteLater();
    m_notice = nullptr;
    dropItems();
    m_document = ErdDocument();
    m_source->startOver();
    rebuildCards();
    rebuildRelations();
    updateOverlays();
    save({QStringLiteral("새로 시작")});
}

void ErdContentWidget::save(const EditLabel& label)
{
    if (m_unreadable || m_gone)
        return;
    // A stored text newer than the one shown is loaded instead of being written over.
    if (m_source->write(m_document.encode(), label) == CanvasSource::Written::failed)
        reportFailure(this, QStringLiteral("저장된 내용 일부를 읽을 수 없어 이 작업을 하지 못했습니다."),
                      m_source->writeError());
}

void ErdContentWidget::connectCard(EntityCardItem* card)
{
    connect(card, &EntityCardItem::dragStarted, this, [this, card] {
        commitComposition();
        m_dragging = true;
        raiseCard(card);
    });
    connect(card, &EntityCardItem::dragged, this, [this, card](QPointF screenDelta) {
        const QPointF d = m_transform.canvasDelta(screenDelta);
        m_document.moveEntity(card->index(), d.x(), d.y());
        card->syncGeometry();
        syncRelationsOf(card->entity().id);
    });
    connect(card, &EntityCardItem::dragEnded, this, [this, card] {
        m_dragging = false;
        save({QStringLiteral("엔티티 이동")});
    });
    connect(card, &EntityCardItem::changed, this, [this, card] {
        const ErdEntity& e = card->entity();
        // The field being edited may have gone with a delete.
        if (m_editingCard == card && m_editingPart != EntityCardItem::Part::name &&
            std::none_of(e.fields.begin(), e.fields.end(),
                         [this](const ErdField& f) { return f.id == m_editingFieldId; }))
            closeEditor();
        syncRelationsOf(e.id);
        syncHighlight();
        save({QStringLiteral("엔티티 편집")});
    });
    connect(card, &EntityCardItem::editRequested, this, [this, card](EntityCardItem::Part part, int row) {
        raiseCard(card);
        editText(card, part, row);
    });
    connect(card, &EntityCardItem::menuRequested, this,
            [this, card](QPoint globalPos) { showEntityContextMenu(card, globalPos); });
    connect(card, &EntityCardItem::colorRequested, this, [this, card] { showColorPicker(card); });
    // After the card's own event handler has returned: deleting the entity deletes the card.
    connect(
        card, &EntityCardItem::removeRequested, this, [this, card] { deleteEntity(card->entity().id); },
        Qt::QueuedConnection);
    connect(
        card, &EntityCardItem::tapped, this, [this, card] { handleEntityTap(card->entity().id); },
        Qt::QueuedConnection);
}

void ErdContentWidget::raiseCard(EntityCardItem* card)
{
    // Only the stacking on screen changes: the stored order of the entities stays.
    if (m_raised == card)
        return;
    if (m_raised)
        m_raised->setZValue(ZOrder::cards);
    m_raised = card;
    card->setZValue(ZOrder::raisedCard);
}

void ErdContentWidget::dropItems()
{
    closeEditor();
    m_raised = nullptr;
    qDeleteAll(m_cards);
    m_cards.clear();
    qDeleteAll(m_relationItems);
    qDeleteAll(m_badges);
    m_relationItems.clear();
    m_badges.clear();
    m_relationsByEntity.clear();
    m_entityIndex.clear();
}

void ErdContentWidget::rebuildCards()
{
    closeEditor();
    m_raised = nullptr;
    qDeleteAll(m_cards);
    m_cards.clear();
    m_entityIndex.clear();
    for (int i = 0; i < m_document.entities().size(); ++i)
        addCard(i); // the last with an id wins, as lines are drawn
}

void ErdContentWidget::addCard(int index)
{
    auto* card = new EntityCardItem(*this, index);
    card->setObjectName(QStringLiteral("erdCard"));
    card->setZValue(ZOrder::cards);
    card->setCacheMode(cardCacheMode());
    card->setParentItem(m_root);
    connectCard(card);
    m_cards.append(card);
    m_entityIndex.insert(m_document.entities()[index].id, index);
}

int ErdContentWidget::drawnEntity(const QString& id) const
{
    return m_entityIndex.value(id, -1);
}

void ErdContentWidget::rebuildRelations()
{
    qDeleteAll(m_relationItems);
    qDeleteAll(m_badges);
    m_relationItems.clear();
    m_badges.clear();
    m_relationsByEntity.clear();
    const ErdCanvasData& data = m_document.data();
    for (int i = 0; i < data.relations.size(); ++i) {
        const ErdRelation& r = data.relations[i];
        const int a = drawnEntity(r.fromEntityId), b = drawnEntity(r.toEntityId);
        // A relation to an entity that is not there stays in the document, undrawn.
        if (a < 0 || b < 0)
            continue;
        auto* line = new RelationItem(*this, i);
        line->setZValue(ZOrder::lines);
        line->setParentItem(m_root);
        auto* badge = new RelationBadgeItem(*this, r.id, r.relationType);
        badge->setObjectName(QStringLiteral("erdBadge"));
        badge->setZValue(ZOrder::badges);
        badge->setParentItem(m_root);
        connect(badge, &RelationBadgeItem::clicked, this, &ErdContentWidget::deleteRelation, Qt::QueuedConnection);
        const RelationGeometry& g =
            (line->sync(erd::cardRect(data.entities[a]), erd::cardRect(data.entities[b])), line->relationGeometry());
        badge->sync(g);
        const int item = static_cast<int>(m_relationItems.size());
        m_relationItems.append(line);
        m_badges.append(badge);
        m_relationsByEntity.insert(r.fromEntityId, item);
        if (r.toEntityId != r.fromEntityId)
            m_relationsByEntity.insert(r.toEntityId, item);
    }
}

void ErdContentWidget::syncRelationsOf(const QString& entityId)
{
    // Only the relations that touch the entity are worked out again.
    for (auto it = m_relationsByEntity.constFind(entityId); it != m_relationsByEntity.cend() && it.key() == entityId;
         ++it) {
        RelationItem* line = m_relationItems[*it];
        const ErdCanvasData& data = m_document.data();
        const ErdRelation& r = data.relations[line->index()];
        line->sync(erd::cardRect(data.entities[drawnEntity(r.fromEntityId)]),
                   erd::cardRect(data.entities[drawnEntity(r.toEntityId)]));
        m_badges[*it]->sync(line->relationGeometry());
    }
    if (entityId == m_firstEntityId)
        syncHighlight();
}

QList<RelationBadgeItem*> ErdContentWidget::badges() const
{
    return m_badges;
}

EntityCardItem* ErdContentWidget::card(const QString& entityId) const
{
    for (EntityCardItem* c : m_cards)
        if (c->entity().id == entityId)
            return c;
    return nullptr;
}

void ErdContentWidget::syncHighlight()
{
    const int i = m_relateMode && !m_firstEntityId.isEmpty() ? drawnEntity(m_firstEntityId) : -1;
    auto* highlight = static_cast<HighlightItem*>(m_highlight);
    if (i >= 0)
        highlight->setRect(erd::cardRect(m_document.entities()[i]));
    highlight->setVisible(i >= 0);
}

void ErdContentWidget::setViewTransform(const ErdViewTransform& transform)
{
    if (transform == m_transform)
        return;
    const bool wasDetailed = m_transform.scale >= erd::kDetailScale;
    m_transform = transform; // first: the cards' cache mode follows the new scale
    if (wasDetailed != (m_transform.scale >= erd::kDetailScale))
        for (EntityCardItem* c : std::as_const(m_cards))
            c->setCacheMode(cardCacheMode());
    m_root->setTransform(QTransform(transform.scale, 0, 0, transform.scale, transform.tx, transform.ty));
    m_view->viewport()->update();
}

void ErdContentWidget::revealEntity(const ErdEntity& entity)
{
    const QRectF shown(QPointF(0, 0), QSizeF(m_view->viewport()->size()));
    const QRectF card = erd::cardRect(entity);
    const QRectF onScreen(m_transform.toScreen(card.topLeft()), m_transform.toScreen(card.bottomRight()));
    if (shown.contains(onScreen))
        return;
    // The card's centre to the middle of the view, at the same zoom.
    const QPointF centre = m_transform.toScreen(card.center());
    setViewTransform(m_transform.panned(shown.center() - centre));
}

QGraphicsItem::CacheMode ErdContentWidget::cardCacheMode() const
{
    // Close up a card keeps its picture, so a drag or a keystroke elsewhere only copies it; far out
    // it is a few rectangles, cheaper to draw than to keep, and every zoom step would redraw it.
    return m_transform.scale >= erd::kDetailScale ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache;
}

void ErdContentWidget::zoomAbout(QPointF viewPoint, double factor)
{
    commitComposition();
    setViewTransform(m_transform.zoomedAbout(viewPoint, factor));
}

void ErdContentWidget::commitComposition()
{
    if (m_editorProxy->isVisible())
        m_editor->commitPreedit();
}

void ErdContentWidget::addEntity()
{
    if (m_unreadable || m_gone)
        return;
    // In the middle of the canvas as it is shown: measured on the window, the card would land
    // right of and below the middle by the width of the sidebar and the height of the title.
    const QPointF at = m_transform.newEntityPosition(QSizeF(m_view->viewport()->size()), m_document.entities().size());
    addCard(m_document.addEntity(at.x(), at.y()));
    save({QStringLiteral("엔티티 추가")});
}

void ErdContentWidget::deleteEntity(const QString& id)
{
    const QString entityId = id; // the caller's may live in the record removed below
    if (drawnEntity(entityId) < 0)
        return;
    dropItems(); // before the records they show go
    m_document.deleteEntity(entityId);
    if (m_firstEntityId == entityId)
        m_firstEntityId.clear();
    rebuildCards();
    rebuildRelations();
    syncHighlight();
    updateOverlays();
    save({QStringLiteral("엔티티 삭제")});
}

void ErdContentWidget::deleteRelation(const QString& relationId)
{
    if (!m_document.deleteRelation(relationId))
        return;
    rebuildRelations();
    save({QStringLiteral("관계 삭제")});
}

void ErdContentWidget::setRelateMode(bool on, const QString& firstEntityId)
{
    if (on) {
        // A syllable being composed goes into its field before the cards stop taking input.
        commitComposition();
        closeEditor();
    }
    m_relateMode = on;
    m_firstEntityId = on ? firstEntityId : QString();
    for (EntityCardItem* c : std::as_const(m_cards))
        c->update();
    syncHighlight();
    updateOverlays();
    if (on)
        m_view->setFocus(Qt::OtherFocusReason); // for Esc
}

void ErdContentWidget::handleEntityTap(const QString& entityId)
{
    if (!m_relateMode || drawnEntity(entityId) < 0)
        return;
    if (m_firstEntityId.isEmpty()) {
        setRelateMode(true, entityId);
        return;
    }
    if (entityId == m_firstEntityId)
        return;
    const QString from = m_firstEntityId;
    setRelateMode(false);
    if (m_document.joined(from, entityId))
        return;
    QPointer<ErdContentWidget> self(this);
    showRelationTypeDialog(this, [self, from, entityId](std::optional<ErdRelationType> type) {
        // The diagram may have been replaced while the dialog was open.
        if (!self || !type || self->m_unreadable || self->drawnEntity(from) < 0 || self->drawnEntity(entityId) < 0 ||
            !self->m_document.relate(from, *type, entityId))
            return;
        self->rebuildRelations();
        self->save({QStringLiteral("관계 추가")});
    });
}

void ErdContentWidget::resizeEvent(QResizeEvent* event)
{
    PageView::resizeEvent(event);
    placeOverlays();
}

void ErdContentWidget::updateOverlays()
{
    m_toolbar->setVisible(!m_unreadable && !m_gone);
    m_toolbar->setRelateMode(m_relateMode);
    m_banner->setVisible(m_relateMode);
    m_banner->setText(m_firstEntityId.isEmpty() ? QStringLiteral("연결할 첫 번째 엔티티를 클릭하세요  ✕")
                                                : QStringLiteral("두 번째 엔티티를 클릭하세요  ✕"));
    m_banner->resize(m_banner->sizeHint());
    placeOverlays();
}

void ErdContentWidget::placeOverlays()
{
    m_toolbar->move(width() - static_cast<int>(kToolbarMargin) - m_toolbar->width(),
                    height() - static_cast<int>(kToolbarMargin) - m_toolbar->height());
    m_toolbar->raise();
    m_banner->move((width() - m_banner->width()) / 2, static_cast<int>(kBannerTop));
    m_banner->raise();
    if (m_notice) {
        m_notice->adjustSize();
        m_notice->move((width() - m_notice->width()) / 2, std::max(24, (height() - m_notice->height()) / 3));
        m_notice->raise();
    }
}

} // namespace ondrel
