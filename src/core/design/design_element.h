#pragma once

#include "../models/json_support.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace ondrel {

// One shape of a design canvas. Lines run from (x, y) to (x + width, y + height), so their extent
// may be negative; every other type has (x, y) as its top-left corner.
struct DesignElement
{
    QString id = QStringLiteral("el_0");
    QString type = QStringLiteral("rect");
    double x = 0;
    double y = 0;
    double width = 100;
    double height = 100;
    quint32 fillColorValue = 0xFFFFFFFF;
    quint32 strokeColorValue = 0xFF1A1A1A;
    double strokeWidth = 1.5;
    double opacity = 1.0;
    double cornerRadius = 0;
    QString text;
    double fontSize = 16;
    QString name = QStringLiteral("rect");
    bool visible = true;
    bool locked = false;
    // A colour stored beyond 32 bits reads masked to 32 bits; the stored number is written back
    // unchanged while the colour read from it is kept.
    std::optional<Json> storedFillColor;
    std::optional<Json> storedStrokeColor;

    // A new element with a fresh id, named after its type.
    static DesignElement create(const QString& type, double x, double y, double width, double height,
                                quint32 fillColorValue, quint32 strokeColorValue, double strokeWidth);
    // Throws DocumentError on a value of the wrong type (a colour must be an integer).
    static DesignElement fromJson(const Json& json);
    Json toJson() const;

    // Channels in 0…1: alpha from bits 24–31, then red, green, blue.
    struct Rgba
    {
        double a, r, g, b;
    };
    static Rgba channels(quint32 argb);

    QRectF bounds() const;
    // Hit test in canvas units: bounds grown by 2 on every side, or within 8 of a line.
    bool contains(QPointF point) const;

    bool operator==(const DesignElement&) const = default;
};

// "el_" + microseconds + "_" + a random number below 9999.
QString newDesignElementId();

// The canvas document: {"elements": [...]}, in drawing order (bottom first).
struct DesignCanvasData
{
    QList<DesignElement> elements;

    // A text that cannot be read gives an empty canvas.
    static DesignCanvasData fromJsonString(const QString& text);
    static std::optional<DesignCanvasData> tryFromJsonString(std::string_view text, QString* error);
    // The same for a text known to be valid UTF-8 (a QString's), whose characters are not checked again.
    // `same`, when given, is that text as a QString: long element texts are copied out of it.
    static std::optional<DesignCanvasData> tryFromValidUtf8(std::string_view text, QString* error,
                                                            const QString* same = nullptr);
    QString toJsonString() const;
    bool operator==(const DesignCanvasData&) const = default;
};

} // namespace ondrel
