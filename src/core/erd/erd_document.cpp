/*
 * Edits an ERD diagram held as ErdCanvasData and encodes it back to JSON text. Each edit to the
 * entity at an index calls entityChanged, which empties that entity's slot in m_entityText. encode
 * rebuilds only the empty slots and reuses the rest, while relations are dumped afresh each time.
 * The cache has to line up with the entity list by position. addEntity appends a slot only while
 * the two are in step, deleteEntity clears the whole cache, and encode rebuilds it whenever the
 * lengths differ. Index-taking edits check the index and do nothing when it is out of range.
 */
#include "erd_document.h"

#include <algorithm>

namespace ondrel {

namespace {

// The header colours a new entity takes in turn.
constexpr int kHeaderPaletteSize = 8;

} // namespace

ErdDocument::ErdDocument(ErdCanvasData data) : m_data(std::move(data)) {}

std::optional<ErdDocument> ErdDocument::read(const QString& text, QString* error)
{
    return read(text, std::string_view(), error);
}

std::optional<ErdDocument> ErdDocument::read(const QString& text, std::string_view utf8, QString* error)
{
    // An empty text gives an empty diagram without parsing, so a page with no stored text is never
    // an error.
    if (text.isEmpty())
        return ErdDocument();
    std::string made;
    // The UTF-8 is made into `made`, which lives until the function returns, so the view stays
    // valid through the parse. A caller's `utf8` must be the UTF-8 of `text`, because
    // tryFromValidUtf8 does not check its characters.
    if (utf8.empty())
        utf8 = made = toStd(text);
    if (auto data = ErdCanvasData::tryFromValidUtf8(utf8, error))
        return ErdDocument(std::move(*data));
    return std::nullopt;
}

int ErdDocument::indexOf(const QString& entityId) const
{
    // Searching from the end finds the last match. For example, with entity ids [a, b, a],
    // indexOf("a") gives 2.
    for (qsizetype i = m_data.entities.size() - 1; i >= 0; --i)
        if (m_data.entities[i].id == entityId)
            return static_cast<int>(i);
    return -1;
}

void ErdDocument::entityChanged(int index)
{
    // A slot past the cache's end needs no clearing: after deleteEntity, or before the first
    // encode, the cache is shorter than the entity list, and encode then rebuilds all of it.
    if (index >= 0 && index < static_cast<qsizetype>(m_entityText.size()))
        m_entityText[static_cast<size_t>(index)].clear();
}

int ErdDocument::addEntity(double x, double y)
{
    const qsizetype n = m_data.entities.size();
    // The new entity's index n picks the colour n mod 8. For example, the ninth entity (n = 8)
    // takes colour 0 again.
    ErdEntity e = ErdEntity::create(x, y, static_cast<int>(n % kHeaderPaletteSize));
    ErdField id = ErdField::create(QStringLiteral("id"), QStringLiteral("INT"));
    id.isPrimary = true;
    id.isNullable = false;
    e.fields.append(id);
    m_data.entities.append(e);
    // The cache grows only while it is in step with the entities, so the earlier entities keep
    // their text and the new, empty slot is encoded. A cache that is out of step stays so, and
    // encode rebuilds it.
    if (static_cast<qsizetype>(m_entityText.size()) == n)
        m_entityText.emplace_back();
    return static_cast<int>(n);
}

void ErdDocument::moveEntity(int index, double dx, double dy)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    ErdEntity& e = m_data.entities[index];
    e.x += dx;
    e.y += dy;
    entityChanged(index);
}

bool ErdDocument::deleteEntity(const QString& id)
{
    const QString entityId = id; // the caller's may live in the record removed below
    const qsizetype before = m_data.entities.size();
    m_data.entities.removeIf([&](const ErdEntity& e) { return e.id == entityId; });
    if (m_data.entities.size() == before)
        return false;
    // Removal shifts the later entities' indexes, so cached texts would line up with the wrong
    // entities. Clearing the cache makes the next encode rebuild every one.
    m_entityText.clear();
    // Relations at either end of the removed id go with it, so no relation names an entity that is
    // gone.
    m_data.relations.removeIf(
        [&](const ErdRelation& r) { return r.fromEntityId == entityId || r.toEntityId == entityId; });
    return true;
}

void ErdDocument::renameEntity(int index, const QString& name)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    m_data.entities[index].name = name;
    entityChanged(index);
}

void ErdDocument::setHeaderColor(int index, int colorIndex)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    m_data.entities[index].headerColorIndex = colorIndex;
    entityChanged(index);
}

void ErdDocument::addField(int index)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    m_data.entities[index].fields.append(
        ErdField::create(QStringLiteral("NEW_COLUMN"), QStringLiteral("VARCHAR2(100)")));
    entityChanged(index);
}

void ErdDocument::deleteField(int index, const QString& fieldId)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    const QString id = fieldId; // the caller's may be the record removed here
    m_data.entities[index].fields.removeIf([&](const ErdField& f) { return f.id == id; });
    entityChanged(index);
}

ErdField* ErdDocument::field(int index, const QString& fieldId)
{
    if (index < 0 || index >= m_data.entities.size())
        return nullptr;
    // The pointer points into the entity's field list and holds only until that list changes.
    for (ErdField& f : m_data.entities[index].fields)
        if (f.id == fieldId)
            return &f;
    return nullptr;
}

void ErdDocument::renameField(int index, const QString& fieldId, const QString& name)
{
    // Every column with the id: a hand-edited file may repeat one, and the editor changes them all.
    if (index < 0 || index >= m_data.entities.size())
        return;
    for (ErdField& f : m_data.entities[index].fields)
        if (f.id == fieldId)
            f.name = name;
    // Called even when no column had the id, which costs only one re-encoding of this entity.
    entityChanged(index);
}

void ErdDocument::setFieldType(int index, const QString& fieldId, const QString& type)
{
    if (index < 0 || index >= m_data.entities.size())
        return;
    for (ErdField& f : m_data.entities[index].fields)
        if (f.id == fieldId)
            f.type = type;
    entityChanged(index);
}

void ErdDocument::togglePrimary(int index, int row)
{
    // `row` is a position in the field list, not a field id.
    if (index < 0 || index >= m_data.entities.size() || row < 0 || row >= m_data.entities[index].fields.size())
        return;
    ErdField& f = m_data.entities[index].fields[row];
    // Only the key can be set here; a foreign key mark comes from stored documents, and the key
    // replaces it.
    if (f.isPrimary) {
        f.isPrimary = false;
    } else {
        f.isPrimary = true;
        f.isForeignKey = false;
    }
    entityChanged(index);
}

void ErdDocument::toggleNullable(int index, int row)
{
    if (index < 0 || index >= m_data.entities.size() || row < 0 || row >= m_data.entities[index].fields.size())
        return;
    ErdField& f = m_data.entities[index].fields[row];
    f.isNullable = !f.isNullable;
    entityChanged(index);
}

bool ErdDocument::joined(const QString& a, const QString& b) const
{
    return std::any_of(m_data.relations.begin(), m_data.relations.end(), [&](const ErdRelation& r) {
        // A relation A→B makes joined(B, A) true as well, so relate refuses B→A too.
        return (r.fromEntityId == a && r.toEntityId == b) || (r.fromEntityId == b && r.toEntityId == a);
    });
}

std::optional<QString> ErdDocument::relate(const QString& fromEntityId, ErdRelationType type, const QString& toEntityId)
{
    // Refuses a relation from an entity to itself, an end that is not in the diagram, and a second
    // relation between a pair already joined either way.
    if (fromEntityId == toEntityId || indexOf(fromEntityId) < 0 || indexOf(toEntityId) < 0 ||
        joined(fromEntityId, toEntityId))
        return std::nullopt;
    m_data.relations.append(ErdRelation::create(fromEntityId, type, toEntityId));
    return m_data.relations.last().id;
}

bool ErdDocument::deleteRelation(const QString& id)
{
    const QString relationId = id; // the caller's may live in the record removed below
    const qsizetype before = m_data.relations.size();
    m_data.relations.removeIf([&](const ErdRelation& r) { return r.id == relationId; });
    return m_data.relations.size() != before;
}

QString ErdDocument::encode()
{
    // The lengths differ after deleteEntity, before the first encode, or when data came in through
    // the constructor. Every slot is then emptied so that each entity is encoded.
    if (static_cast<qsizetype>(m_entityText.size()) != m_data.entities.size()) {
        m_entityText.clear();
        m_entityText.resize(static_cast<size_t>(m_data.entities.size()));
    }
    // The enclosing object is written by hand so that cached entity texts can be spliced in
    // between the commas.
    std::string out = "{\"entities\":[";
    for (int i = 0; i < m_data.entities.size(); ++i) {
        std::string& text = m_entityText[static_cast<size_t>(i)];
        // An empty string marks an entity to encode. A dumped object is never empty, so a filled
        // slot is never taken for a changed one.
        if (text.empty())
            text = dumpJson(m_data.entities[i].toJson());
        if (i > 0)
            out += ',';
        out += text;
    }
    out += "],\"relations\":[";
    for (int i = 0; i < m_data.relations.size(); ++i) {
        if (i > 0)
            out += ',';
        // Relations are not cached and are dumped on every call.
        out += dumpJson(m_data.relations[i].toJson());
    }
    out += "]}";
    return QString::fromStdString(out);
}

} // namespace ondrel
