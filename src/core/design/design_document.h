#pragma once

#include "design_document_text.h"
#include "design_element.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace ondrel {

// The drawing of a design page as its canvas edits it: the elements in drawing order (bottom first),
// every change a person makes to them, and the text they are stored as. Elements are addressed by id;
// a drawing read from a file gives each element an id of its own.
class DesignDocument
{
public:
    // The smallest width or height an edit leaves, in canvas units.
    static constexpr double kMinSize = 4;

    DesignDocument() = default;
    explicit DesignDocument(QList<DesignElement> elements);

    // The stored text read as a drawing; an empty text is an empty drawing. Nothing, with the reason
    // in `error`, when the text cannot be read. A hand-edited drawing may give two elements one id:
    // the later ones get ids of their own, so selecting, moving or deleting one never takes the other
    // along; the next encoding writes the new ids.
    static std::optional<DesignDocument> read(const QString& text, QString* error);
    // The same, with the text's UTF-8 when the caller has it at hand (empty: made from `text`).
    static std::optional<DesignDocument> read(const QString& text, std::string_view utf8, QString* error);

    const QList<DesignElement>& elements() const { return m_elements; }
    // The first element with the id, or nullptr.
    const DesignElement* find(const QString& id) const;
    // The same, to change in place (a drag); the next encoding sees the change.
    DesignElement* edit(const QString& id);
    // The index of the first element with the id in drawing order, or -1.
    int indexOf(const QString& id) const;

    // Appends an element on top.
    void add(const DesignElement& element);
    // Removes every element with the id.
    bool remove(const QString& id);
    // Applies a change to the element with the id; false when there is none.
    bool update(const QString& id, const std::function<void(DesignElement&)>& change);

    bool moveBy(const QString& id, double dx, double dy);
    bool setX(const QString& id, double x);
    bool setY(const QString& id, double y);
    // No smaller than kMinSize.
    bool setWidth(const QString& id, double width);
    bool setHeight(const QString& id, double height);
    bool setName(const QString& id, const QString& name);
    bool setText(const QString& id, const QString& text);
    // Within 0…1.
    bool setOpacity(const QString& id, double opacity);
    bool setVisible(const QString& id, bool visible);
    bool toggleVisible(const QString& id);
    bool setFillColor(const QString& id, quint32 argb);
    bool setStrokeColor(const QString& id, quint32 argb);
    // Within 0…20.
    bool setStrokeWidth(const QString& id, double width);
    // Within 0…200.
    bool setCornerRadius(const QString& id, double radius);
    // Within 6…200.
    bool setFontSize(const QString& id, double size);

    // Puts the element at `index` of the drawing order (0 is the bottom), the others keeping their
    // order; an index past the end puts it on top.
    bool moveToLayer(const QString& id, int index);
    // One step up or down the drawing order.
    bool raise(const QString& id);
    bool lower(const QString& id);

    // The same text as DesignCanvasData::toJsonString(), each element that did not change since the
    // last encoding taken from then: a change to one element of thousands encodes that one again.
    QString encode();
    // Takes the encoded texts kept by `previous` (the document this one replaces), so the elements the
    // two share are not encoded again.
    void reuseEncodings(DesignDocument&& previous);

private:
    QList<DesignElement> m_elements;
    DesignDocumentText m_text;
};

} // namespace ondrel
