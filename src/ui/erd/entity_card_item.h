#pragma once

#include "erd_painting.h"

#include <QGraphicsObject>
#include <QPointF>

namespace ondrel {

class ErdContentWidget;

// One entity of the diagram as a card on the canvas: the coloured header with its drag handle, the
// table name and (under the pointer) the colour and delete buttons; a row per column with its key
// marker, name, type, null marker and delete button; and the add-column row. The card changes its
// entity through the view's ErdDocument and says so through `changed`; the view then redraws what
// depends on it and saves. Texts are edited in the view's one editor, placed over the part being edited.
class EntityCardItem final : public QGraphicsObject
{
    Q_OBJECT
public:
    enum { Type = UserType + 11 };
    using Part = ErdCardPart;
    struct Hit
    {
        Part part = Part::none;
        int row = -1;
    };

    // The card of the entity at `index` of the view's diagram.
    EntityCardItem(ErdContentWidget& view, int index);

    int type() const override { return Type; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const ErdEntity& entity() const;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // After the entity's position or its number of fields changed.
    void syncGeometry();
    bool headerHovered() const { return m_headerHovered; }
    // The part the view's editor covers, left unpainted beneath it.
    void setEditing(Part part, int row);

    // Where the parts are, in card units; `icons` while the header shows its buttons.
    static QRectF partRect(Part part, int row, qsizetype fields);
    // Where the name or type of field `row` is drawn, and the text drawn there (cut to fit).
    QRectF fieldTextRect(Part part, int row) const;
    QString shownFieldText(Part part, int row) const;
    static Hit hitAt(QPointF local, qsizetype fields, bool icons);

    // The card's own actions, also used by its menu.
    void addField();
    void deleteField(const QString& fieldId);
    void togglePrimary(int row);
    void toggleNullable(int row);

signals:
    void dragStarted();
    void dragged(QPointF screenDelta);
    void dragEnded();
    void tapped();
    void removeRequested();
    void changed();
    void editRequested(Part part, int row);
    void menuRequested(QPoint globalPos);
    void colorRequested();

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool iconsShown() const;
    void setHeaderHovered(bool hovered);

    ErdContentWidget& m_view;
    int m_index;
    qsizetype m_fields = -1; // as last laid out: the record may be gone while the scene lets go of the card
    bool m_headerHovered = false;
    Hit m_pressed;
    QPoint m_pressScreen;
    QPoint m_lastScreen;
    bool m_dragging = false;
    Part m_editingPart = Part::none;
    int m_editingRow = -1;
};

} // namespace ondrel
