#pragma once

#include "design_element.h"

#include <QHash>

#include <string>

namespace ondrel {

// Encodes the canvas document as DesignCanvasData::toJsonString does, keeping each element's text
// from the last time: a change to one element of thousands encodes that one element again, not all
// of them.
class DesignDocumentText
{
public:
    QString encode(const QList<DesignElement>& elements);
    void clear() { m_cache.clear(); }

private:
    struct Entry
    {
        DesignElement element;
        std::string json;
    };
    QHash<QString, Entry> m_cache; // by element id
};

} // namespace ondrel
