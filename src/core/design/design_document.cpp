/*
 * Keeps a design page's elements as a list in drawing order and edits them by id; each setter goes
 * through update, which finds the first matching element, runs a lambda on it and clamps values to
 * the ranges the header states. Reading parses a long text once per thread and keeps the result by
 * the text's buffer address and length. It also renames duplicate ids so that later lookups find
 * one element each. Encoding is handed to a DesignDocumentText kept beside the list, and
 * reuseEncodings passes that text from a replaced document to its successor.
 */
#include "design_document.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

// Texts this long are worth keeping what was read from them.
constexpr qsizetype kMemoChars = 64 * 1024;

} // namespace

DesignDocument::DesignDocument(QList<DesignElement> elements) : m_elements(std::move(elements)) {}

std::optional<DesignDocument> DesignDocument::read(const QString& text, QString* error)
{
    return read(text, std::string_view(), error);
}

std::optional<DesignDocument> DesignDocument::read(const QString& text, std::string_view utf8, QString* error)
{
    // An empty text is never parsed and leaves the memo as it was.
    if (text.isEmpty())
        return DesignDocument();
    // Opening a page again reads the very text it read before (the store's, shared, not a copy):
    // what was read from the last long one is kept, so a drawing of megabytes is decoded once rather
    // than at every opening. Holding the text keeps its characters from being reused or changed, so
    // the same address and length is the same text.
    struct Memo
    {
        QString text;
        DesignDocument document;
    };
    // One slot per thread: reading a different long text replaces it, while a short text neither
    // hits it nor evicts it.
    thread_local std::optional<Memo> memo;
    const bool keep = text.size() >= kMemoChars;
    // A hit compares only the buffer address and size, not the characters, and returns a copy of
    // the kept document.
    if (keep && memo && memo->text.constData() == text.constData() && memo->text.size() == text.size())
        return memo->document;
    std::string made;
    // `made` owns the bytes when the caller gave none, so the view stays valid for the whole
    // parse.
    if (utf8.empty())
        utf8 = made = toStd(text);
    // Passing `text` lets long strings be copied out of the QString instead of being decoded from
    // the UTF-8.
    auto data = DesignCanvasData::tryFromValidUtf8(utf8, error, &text);
    if (!data)
        return std::nullopt;
    QSet<QString> seen;
    // The first occurrence keeps its id: ids [a, b, a] become [a, b, el_…].
    for (DesignElement& e : data->elements)
        if (seen.contains(e.id))
            seen.insert(e.id = newDesignElementId());
        else
            seen.insert(e.id);
    DesignDocument document(std::move(data->elements));
    // Stored after the renaming, so a memo hit returns the same new ids; the copied QString keeps
    // the buffer alive, so the address comparison stays meaningful.
    if (keep)
        memo = Memo{text, document};
    return document;
}

const DesignElement* DesignDocument::find(const QString& id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_elements[i];
}

DesignElement* DesignDocument::edit(const QString& id)
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_elements[i];
}

int DesignDocument::indexOf(const QString& id) const
{
    // An empty id never matches, even an element whose own id is empty.
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].id == id)
            return static_cast<int>(i);
    return -1;
}

void DesignDocument::add(const DesignElement& element)
{
    m_elements.append(element);
}

bool DesignDocument::remove(const QString& id)
{
    const QString removed = id; // the caller's may live in the record removed below
    // Unlike find and update, every element with the id goes; the result is true when at least one
    // did.
    return m_elements.removeIf([&removed](const DesignElement& e) { return e.id == removed; }) > 0;
}

bool DesignDocument::update(const QString& id, const std::function<void(DesignElement&)>& change)
{
    // Only the first element with the id is changed.
    DesignElement* e = edit(id);
    if (!e)
        return false;
    change(*e);
    return true;
}

bool DesignDocument::moveBy(const QString& id, double dx, double dy)
{
    return update(id, [dx, dy](DesignElement& e) {
        e.x += dx;
        e.y += dy;
    });
}

bool DesignDocument::setX(const QString& id, double x)
{
    return update(id, [x](DesignElement& e) { e.x = x; });
}

bool DesignDocument::setY(const QString& id, double y)
{
    return update(id, [y](DesignElement& e) { e.y = y; });
}

bool DesignDocument::setWidth(const QString& id, double width)
{
    // A width of -10 or 2 is stored as 4, so an edit never leaves a zero or negative width.
    return update(id, [width](DesignElement& e) { e.width = std::max(width, kMinSize); });
}

bool DesignDocument::setHeight(const QString& id, double height)
{
    return update(id, [height](DesignElement& e) { e.height = std::max(height, kMinSize); });
}

bool DesignDocument::setName(const QString& id, const QString& name)
{
    return update(id, [&name](DesignElement& e) { e.name = name; });
}

bool DesignDocument::setText(const QString& id, const QString& text)
{
    return update(id, [&text](DesignElement& e) { e.text = text; });
}

bool DesignDocument::setOpacity(const QString& id, double opacity)
{
    return update(id, [opacity](DesignElement& e) { e.opacity = std::clamp(opacity, 0.0, 1.0); });
}

bool DesignDocument::setVisible(const QString& id, bool visible)
{
    return update(id, [visible](DesignElement& e) { e.visible = visible; });
}

bool DesignDocument::toggleVisible(const QString& id)
{
    return update(id, [](DesignElement& e) { e.visible = !e.visible; });
}

bool DesignDocument::setFillColor(const QString& id, quint32 argb)
{
    return update(id, [argb](DesignElement& e) { e.fillColorValue = argb; });
}

bool DesignDocument::setStrokeColor(const QString& id, quint32 argb)
{
    return update(id, [argb](DesignElement& e) { e.strokeColorValue = argb; });
}

bool DesignDocument::setStrokeWidth(const QString& id, double width)
{
    return update(id, [width](DesignElement& e) { e.strokeWidth = std::clamp(width, 0.0, 20.0); });
}

bool DesignDocument::setCornerRadius(const QString& id, double radius)
{
    return update(id, [radius](DesignElement& e) { e.cornerRadius = std::clamp(radius, 0.0, 200.0); });
}

bool DesignDocument::setFontSize(const QString& id, double size)
{
    return update(id, [size](DesignElement& e) { e.fontSize = std::clamp(size, 6.0, 200.0); });
}

bool DesignDocument::moveToLayer(const QString& id, int index)
{
    const int from = indexOf(id);
    if (from < 0)
        return false;
    // With 5 elements, an index of 9 becomes 4 (the top) and -3 becomes 0; landing on the current
    // spot counts as no change.
    const int to = std::clamp(index, 0, static_cast<int>(m_elements.size()) - 1);
    if (to == from)
        return false;
    m_elements.move(from, to);
    return true;
}

bool DesignDocument::raise(const QString& id)
{
    const int i = indexOf(id);
    // For the top element i + 1 clamps back to i, so raise returns false.
    return i >= 0 && moveToLayer(id, i + 1);
}

bool DesignDocument::lower(const QString& id)
{
    const int i = indexOf(id);
    // The bottom element (i == 0) returns false without calling moveToLayer.
    return i > 0 && moveToLayer(id, i - 1);
}

QString DesignDocument::encode()
{
    // Not const: encoding replaces the kept texts with those for the current list.
    return m_text.encode(m_elements);
}

void DesignDocument::reuseEncodings(DesignDocument&& previous)
{
    // `previous` is left without kept texts, so its next encode builds every element again.
    m_text = std::move(previous.m_text);
}

} // namespace ondrel
