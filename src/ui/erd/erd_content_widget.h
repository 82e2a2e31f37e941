#pragma once

#include "common/page_view.h"
#include "core/erd/erd_document.h"
#include "core/providers/workspace_history.h"
#include "entity_card_item.h"
#include "erd_geometry.h"
#include "theme/app_theme.h"

#include <QGraphicsItem>
#include <QHash>
#include <QMenu>
#include <QPointer>

class QAbstractButton;
class QGraphicsItem;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace ondrel {

class CanvasSource;
class ErdCanvasView;
class ErdToolbar;
class ImeLineEdit;
class RelationBadgeItem;
class RelationItem;
class SqlOutputDialog;

// An ERD page: its diagram on a pannable, zoomable dotted canvas, with a card per entity, a dashed
// curve and a cardinality badge per relation, a floating toolbar, and the canvas and card menus.
// The view holds the live diagram, an ErdDocument: its CanvasSource loads it from the page's canvas
// block when made (and again when the stored text changes underneath it), and the view writes it back
// whole after every change.
class ErdContentWidget final : public PageView
{
    Q_OBJECT
public:
    ErdContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent);
    ~ErdContentWidget() override;

    void takeFocus() override;

    const ErdCanvasData& data() const { return m_document.data(); }
    // The diagram's operations; the view redraws and saves after each of its own.
    ErdDocument& document() { return m_document; }
    const AppTheme& theme() const { return m_theme; }
    QGraphicsView* canvas() const;
    QGraphicsScene* scene() const { return m_scene; }
    const ErdViewTransform& viewTransform() const { return m_transform; }
    void setViewTransform(const ErdViewTransform& transform);
    // Pans, at the same zoom, so the entity's card is in view when it is not.
    void revealEntity(const ErdEntity& entity);
    // Zooms by `factor` about a point of the canvas widget (wheel and pinch).
    void zoomAbout(QPointF viewPoint, double factor);

    // The cards, in entity order, and the one of an entity (the first with its id).
    const QList<EntityCardItem*>& cards() const { return m_cards; }
    EntityCardItem* card(const QString& entityId) const;
    // The relations drawn (those whose two entities are found), with their badges.
    const QList<RelationItem*>& relationItems() const { return m_relationItems; }
    QList<RelationBadgeItem*> badges() const;
    // The one text editor, over the part of a card being edited; hidden when nothing is.
    ImeLineEdit* editor() const { return m_editor; }
    bool isEditing() const;
    QWidget* toolbar() const;
    QAbstractButton* banner() const { return m_banner; }
    QWidget* unreadableNotice() const { return m_notice; }
    bool isUnreadable() const { return m_unreadable; }
    CanvasSource* source() const { return m_source; }
    QMenu* openMenu() const { return m_menu; }

    // The operations of the canvas. Each applies the change, redraws and saves.
    void addEntity();
    void deleteEntity(const QString& entityId);
    void deleteRelation(const QString& relationId);
    // Relate mode; `firstEntityId` when a card's menu started it.
    bool relateMode() const { return m_relateMode; }
    const QString& firstEntityId() const { return m_firstEntityId; }
    void setRelateMode(bool on, const QString& firstEntityId = QString());
    void handleEntityTap(const QString& entityId);
    void resetView() { setViewTransform({}); }
    // A card is being dragged: the canvas does not pan meanwhile.
    bool isDraggingCard() const { return m_dragging; }
    void showCanvasContextMenu(QPoint globalPos);
    void showEntityContextMenu(EntityCardItem* card, QPoint globalPos);
    void showColorPicker(EntityCardItem* card);
    void showSqlConvertFlow();
    // Opens the editor over a text of a card: its name (row -1), or a column's name or type.
    void editText(EntityCardItem* card, EntityCardItem::Part part, int row);
    void closeEditor();

    // Loads the page's diagram again, as the stored text has it now.
    void reload();
    void save(const EditLabel& label = {});

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows what the source read: the diagram, or why there is none.
    void showLoaded();
    QGraphicsItem::CacheMode cardCacheMode() const;
    // Takes every item off the canvas; done before records are removed, as items read them.
    void dropItems();
    void raiseCard(EntityCardItem* card);
    void rebuildCards();
    // The card of entity `index`, made and added last.
    void addCard(int index);
    void rebuildRelations();
    // Redraws what depends on the place or size of the cards of `entityId`.
    void syncRelationsOf(const QString& entityId);
    void syncHighlight();
    void updateOverlays();
    void placeOverlays();
    void startOver();
    void connectCard(EntityCardItem* card);
    void commitComposition();
    void styleEditor();
    // The index of the entity drawn for `id`: the last with it, as relation lines use.
    int drawnEntity(const QString& id) const;

    ErdDocument m_document;
    ErdDocument m_read; // what the source read, until it is shown
    CanvasSource* m_source = nullptr;
    bool m_shown = false; // a diagram was shown before: one read later is a change underneath
    bool m_unreadable = false;
    bool m_gone = false;
    AppTheme m_theme;
    ErdViewTransform m_transform;
    bool m_dragging = false;
    EntityCardItem* m_raised = nullptr; // drawn over the other cards
    bool m_relateMode = false;
    QString m_firstEntityId;

    QGraphicsScene* m_scene;
    ErdCanvasView* m_view;
    QGraphicsItem* m_root; // holds the diagram; its transform is the pan and zoom
    QGraphicsItem* m_highlight;
    QList<EntityCardItem*> m_cards;
    QList<RelationItem*> m_relationItems;
    QList<RelationBadgeItem*> m_badges;
    QHash<QString, int> m_entityIndex;            // id -> index of the entity drawn
    QMultiHash<QString, int> m_relationsByEntity; // entity id -> indexes into m_relationItems
    ImeLineEdit* m_editor;
    QGraphicsProxyWidget* m_editorProxy;
    QPointer<EntityCardItem> m_editingCard;
    EntityCardItem::Part m_editingPart = EntityCardItem::Part::none;
    QString m_editingFieldId;
    ErdToolbar* m_toolbar;
    QAbstractButton* m_banner;
    QWidget* m_notice;
    QPointer<QMenu> m_menu;
};

} // namespace ondrel
