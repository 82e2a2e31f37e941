/*
 * Builds search text for a canvas block by parsing its stored text as a diagram or design canvas,
 * collecting one line per named thing, and joining the lines with newlines.
 */
#include "canvas_search_text.h"

#include "core/design/design_element.h"
#include "core/erd/erd_model.h"

#include <QStringList>

namespace ondrel {

QString canvasSearchText(BlockType type, const QString& canvasText)
{
    QStringList lines;
    if (canvasText.isEmpty())
        return {};
    const std::string utf8 = toStd(canvasText);
    if (type == BlockType::erdCanvas) {
        // A text that fails to parse adds no lines, so the result is empty, as it is for any other
        // block type.
        if (const auto diagram = ErdCanvasData::tryFromValidUtf8(utf8, nullptr)) {
            for (const ErdEntity& entity : diagram->entities) {
                lines << entity.name;
                for (const ErdField& field : entity.fields)
                    lines << entity.name + QLatin1Char('.') + field.name;
            }
        }
    } else if (type == BlockType::designCanvas) {
        if (const auto canvas = DesignCanvasData::tryFromValidUtf8(utf8, nullptr, &canvasText)) {
            for (const DesignElement& e : canvas->elements) {
                // Newlines inside a text element become spaces, so each element stays on one line
                // of the result.
                if (e.type == QLatin1String("text"))
                    lines << e.name + QStringLiteral(": ") +
                                 QString(e.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
                else
                    lines << e.name;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ondrel
