/*
 * Creates, reads, writes and hit-tests design elements, and reads a whole canvas document into a
 * list of them. Colours are read as 32-bit ARGB values under a lenient rule: an integer outside
 * that range is masked, and the original JSON number is kept on the element so that writing
 * reproduces it while the colour is unchanged. readCanvas serves both public readers. When the
 * text is known to be valid UTF-8 and its QString is supplied, long strings left out by the parser
 * are put back into each element before fromJson reads it. A DocumentError becomes an empty
 * result, with the message in `error` when one is given.
 */
#include "design_element.h"

#include "../models/ids.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

// A rectangle-like element is hit up to 2 units outside each edge; a line is hit within 8 units of
// its segment.
constexpr double kHitMargin = 2;
constexpr double kLineTolerance = 8;

quint32 maskedColor(const Json& stored)
{
    // Unsigned values keep their low 32 bits (0x1FFFFFFFF gives 0xFFFFFFFF); a negative value goes
    // through its 64-bit two's complement, so -1 also gives 0xFFFFFFFF.
    return stored.is_number_unsigned() ? static_cast<quint32>(stored.get<std::uint64_t>())
                                       : static_cast<quint32>(static_cast<std::uint64_t>(stored.get<std::int64_t>()));
}

// Colours are integers; one outside 32 bits is masked rather than making the whole canvas unreadable,
// and the stored number is kept to be written back.
quint32 readColor(const FieldReader& r, const char* key, quint32 fallback, std::optional<Json>& stored)
{
    const Json* v = r.value(key);
    if (!v)
        return fallback;
    if (!v->is_number_integer())
        r.fail(key, "must be an integer");
    const quint32 color = maskedColor(*v);
    // The number is kept only when it was above 0xFFFFFFFF or negative; an in-range colour leaves
    // `stored` empty and is written back as a plain integer.
    if (v->is_number_unsigned() ? v->get<std::uint64_t>() > 0xFFFFFFFFULL : v->get<std::int64_t>() < 0)
        stored = *v;
    return color;
}

Json writeColor(quint32 color, const std::optional<Json>& stored)
{
    // The kept number is written only while it still masks to the current colour; once an edit
    // changes the colour, the new plain value is written.
    return stored && maskedColor(*stored) == color ? *stored : Json(color);
}

} // namespace

QString newDesignElementId()
{
    // Microseconds from nextTimeMicros plus a random number below 9999.
    return QStringLiteral("el_%1_%2").arg(nextTimeMicros()).arg(QRandomGenerator::global()->bounded(9999));
}

DesignElement DesignElement::create(const QString& type, double x, double y, double width, double height,
                                    quint32 fillColorValue, quint32 strokeColorValue, double strokeWidth)
{
    // Fields not set here keep the values of a default-constructed element.
    DesignElement e;
    e.id = newDesignElementId();
    e.type = type;
    e.name = type;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.fillColorValue = fillColorValue;
    e.strokeColorValue = strokeColorValue;
    e.strokeWidth = strokeWidth;
    return e;
}

DesignElement DesignElement::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("an element"));
    // The id is read first under a generic label, so errors in later fields can name the element,
    // as in element "x1".
    const auto id = FieldReader(json, QStringLiteral("an element")).nullableString("id");
    const FieldReader r(json, id ? QStringLiteral("element \"%1\"").arg(*id) : QStringLiteral("an element"));
    DesignElement e;
    // A missing or null id keeps the default-constructed element's id.
    e.id = id.value_or(e.id);
    const auto type = r.nullableString("type");
    e.type = type.value_or(QStringLiteral("rect"));
    e.x = r.number("x", 0);
    e.y = r.number("y", 0);
    e.width = r.number("width", 100);
    e.height = r.number("height", 100);
    e.fillColorValue = readColor(r, "fillColorValue", 0xFFFFFFFF, e.storedFillColor);
    e.strokeColorValue = readColor(r, "strokeColorValue", 0xFF1A1A1A, e.storedStrokeColor);
    e.strokeWidth = r.number("strokeWidth", 1.5);
    e.opacity = r.number("opacity", 1.0);
    e.cornerRadius = r.number("cornerRadius", 0);
    e.text = r.string("text", QString());
    e.fontSize = r.number("fontSize", 16);
    // The name falls back to the stored type, or to "element" when there is none, even though the
    // type itself then defaults to "rect".
    e.name = r.string("name", type.value_or(QStringLiteral("element")));
    e.visible = r.boolean("visible", true);
    e.locked = r.boolean("locked", false);
    return e;
}

Json DesignElement::toJson() const
{
    // Numbers that are floats in the record are written as floats ("200.0"), colours as integers.
    Json j = Json::object();
    j["id"] = toStd(id);
    j["type"] = toStd(type);
    j["x"] = x;
    j["y"] = y;
    j["width"] = width;
    j["height"] = height;
    j["fillColorValue"] = writeColor(fillColorValue, storedFillColor);
    j["strokeColorValue"] = writeColor(strokeColorValue, storedStrokeColor);
    j["strokeWidth"] = strokeWidth;
    j["opacity"] = opacity;
    j["cornerRadius"] = cornerRadius;
    j["text"] = toStd(text);
    j["fontSize"] = fontSize;
    j["name"] = toStd(name);
    j["visible"] = visible;
    j["locked"] = locked;
    return j;
}

DesignElement::Rgba DesignElement::channels(quint32 argb)
{
    // Bytes from high to low: 0xFF1A1A1A gives 1.0, then 26/255 ≈ 0.102 three times.
    return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
            (argb & 0xFF) / 255.0};
}

QRectF DesignElement::bounds() const
{
    // Negative sizes are normalised: x = 10 with width = -4 gives left 6 and width 4.
    return QRectF(std::min(x, x + width), std::min(y, y + height), std::abs(width), std::abs(height));
}

bool DesignElement::contains(QPointF p) const
{
    // The left and top edges are inclusive and the right and bottom edges exclusive, each pushed
    // out by the margin.
    if (type != QLatin1String("line")) {
        const QRectF b = bounds();
        return p.x() >= b.left() - kHitMargin && p.x() < b.right() + kHitMargin && p.y() >= b.top() - kHitMargin &&
               p.y() < b.bottom() + kHitMargin;
    }
    const QPointF a(x, y);
    // A line runs from (x, y) along the vector (width, height).
    const QPointF ab(width, height);
    const double lengthSquared = ab.x() * ab.x() + ab.y() * ab.y();
    auto distance = [](QPointF u, QPointF v) { return std::hypot(u.x() - v.x(), u.y() - v.y()); };
    // A line shorter than about 0.03 units is tested as a point.
    if (lengthSquared < 0.001)
        return distance(p, a) < kLineTolerance;
    const QPointF ap = p - a;
    // t projects p onto the segment, clamped to its ends: for a line from (0,0) along (10,0) and p
    // = (15,3), t = 150/100 → 1, the nearest point is (10,0), the distance is ≈5.83 < 8, so the
    // point is a hit.
    const double t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / lengthSquared, 0.0, 1.0);
    return distance(p, a + t * ab) < kLineTolerance;
}

namespace {

std::optional<DesignCanvasData> readCanvas(std::string_view text, bool validUtf8, const QString* same, QString* error)
{
    try {
        StringSpans spans;
        // Spans are gathered only on the valid-UTF-8 path with the QString supplied; otherwise
        // `spans` stays empty and the replacement loop below is skipped.
        Json doc = !validUtf8 ? parseJson(text) : parseValidUtf8Json(text, same ? &spans : nullptr);
        requireObject(doc, QStringLiteral("The canvas"));
        DesignCanvasData data;
        const auto it = doc.find("elements");
        // A missing or null "elements" gives an empty canvas; any other non-array is refused.
        if (it != doc.end() && !it->is_null()) {
            if (!it->is_array())
                throw DocumentError(QStringLiteral("\"elements\" must be an array"));
            for (Json& item : *it) {
                // Long strings were left in the text (see StringSpans): the element's text is copied
                // out of the QString the canvas came as, the rest it reads are put back in first.
                QString longText;
                bool leftOut = false;
                if (!spans.empty() && item.is_object()) {
                    for (auto& [key, value] : item.items()) {
                        if (!value.is_string() || !spans.isLeftOut(value.get_ref<const std::string&>()))
                            continue;
                        const std::string& marker = value.get_ref<const std::string&>();
                        // The long "text" is copied as UTF-16 from the QString and replaced by an
                        // empty string, so fromJson reads little; other keys get their UTF-8 bytes
                        // put back.
                        if (key == "text") {
                            longText = spans.utf16(marker, text, *same);
                            leftOut = true;
                            value = std::string();
                        } else {
                            value = spans.utf8(marker, text);
                        }
                    }
                }
                DesignElement e = DesignElement::fromJson(item);
                if (leftOut)
                    e.text = std::move(longText);
                data.elements.append(std::move(e));
            }
        }
        return data;
    } catch (const DocumentError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

} // namespace

std::optional<DesignCanvasData> DesignCanvasData::tryFromJsonString(std::string_view text, QString* error)
{
    // For bytes of unknown encoding: parsed without spans or the QString.
    return readCanvas(text, false, nullptr, error);
}

std::optional<DesignCanvasData> DesignCanvasData::tryFromValidUtf8(std::string_view text, QString* error,
                                                                   const QString* same)
{
    return readCanvas(text, true, same, error);
}

DesignCanvasData DesignCanvasData::fromJsonString(const QString& text)
{
    // An empty text, or one that cannot be read, gives an empty canvas; the reason is discarded.
    if (text.isEmpty())
        return {};
    const std::string utf8 = toStd(text);
    return tryFromValidUtf8(utf8, nullptr, &text).value_or(DesignCanvasData{});
}

QString DesignCanvasData::toJsonString() const
{
    // Encodes every element on each call; DesignDocumentText produces the same text while
    // re-encoding only the changed elements.
    Json list = Json::array();
    for (const DesignElement& e : elements)
        list.push_back(e.toJson());
    Json doc = Json::object();
    doc["elements"] = std::move(list);
    return toQString(dumpJson(doc));
}

} // namespace ondrel
