#pragma once

#include "erd_geometry.h"

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace ondrel {

struct AppTheme;

// The parts of an entity card, as its painter lays them out and the canvas hits them.
enum class ErdCardPart {
    none,
    header, // the header outside its controls: drags the card
    dragHandle,
    name,
    palette,
    remove,
    key,
    fieldName,
    fieldType,
    nullMark,
    removeField,
    addField,
    body, // a row's gaps
};

// How a card is shown beyond its entity: relate mode, the header's buttons, the part under the
// canvas's editor (left unpainted beneath it).
struct ErdCardLook
{
    bool relate = false;
    bool first = false; // the first entity picked while relating
    bool icons = false; // the colour and delete buttons of a hovered header
    ErdCardPart editingPart = ErdCardPart::none;
    int editingRow = -1;
};

// The one painting of the diagram, used by the canvas's items and by the exported pictures. Card
// units; `lod` is the scale the drawing is seen at, which decides the detail.
namespace erd_card {
// Where a part is in card units.
QRectF partRect(ErdCardPart part, int row, qsizetype fields);
QFont fieldFont(ErdCardPart part, const ErdField& field);
// Where the name or type of field `row` is drawn, and the text drawn there (cut to fit).
QRectF fieldTextRect(const ErdEntity& entity, ErdCardPart part, int row);
QString shownFieldText(const ErdEntity& entity, ErdCardPart part, int row);
} // namespace erd_card

// One card with its top-left corner at the painter's origin.
void paintEntityCard(QPainter& painter, const ErdEntity& entity, const AppTheme& theme, double lod,
                     const ErdCardLook& look);
// The outlined dashes of one relation's curve, kept between frames for the same geometry (empty:
// made when first drawn). The dashes come in runs of a few, so that a frame fills only the runs it
// shows: a long relation crossing the view costs what is in view, not its whole length.
struct RelationDashes
{
    struct Run
    {
        QPainterPath dashes;
        QPainterPath outline; // made when first drawn cut by the view
        QRectF bounds;
    };
    QList<Run> runs;
    QPainterPath all; // the outline of all the dashes, made when first drawn whole
    void clear()
    {
        runs.clear();
        all = QPainterPath();
    }
};
// A relation's dashed curve and end marks; `visible` is the part of the canvas shown, used to fill
// only the dashes in view and to cut a curve that reaches too far for the rasteriser.
void paintRelation(QPainter& painter, const RelationGeometry& geometry, const QPainterPath& curve, ErdRelationType type,
                   const AppTheme& theme, double lod, const QRectF& visible, RelationDashes& dashes);
// Makes what the cards draw from pixmaps; called on the GUI thread before painting on another.
void prepareErdPainting();
// A cardinality badge with its top-left corner at the painter's origin.
void paintRelationBadge(QPainter& painter, ErdRelationType type, const AppTheme& theme, double lod);

} // namespace ondrel
