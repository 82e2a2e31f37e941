#include "design_document_text.h"

namespace ondrel {

QString DesignDocumentText::encode(const QList<DesignElement>& elements)
{
    // The compact form of {"elements": [a, b, …]} is the compact forms of its elements joined.
    QHash<QString, Entry> next;
    next.reserve(elements.size());
    std::string out = "{\"elements\":[";
    bool first = true;
    for (const DesignElement& e : elements) {
        auto kept = m_cache.find(e.id);
        const std::string* json = nullptr;
        if (kept != m_cache.end() && kept->element == e) {
            json = &next.insert(e.id, std::move(*kept))->json;
        } else if (auto made = next.find(e.id); made != next.end() && made->element == e) {
            json = &made->json; // an id listed twice (a hand-edited file) with the same element
        } else {
            json = &next.insert(e.id, Entry{e, dumpJson(e.toJson())})->json;
        }
        if (!first)
            out += ',';
        first = false;
        out += *json;
    }
    out += "]}";
    m_cache = std::move(next);
    return toQString(out);
}

} // namespace ondrel
