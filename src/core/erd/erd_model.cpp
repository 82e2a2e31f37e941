/*
 * Reads and writes the JSON records of an ERD diagram (columns, entities, relations) and the
 * canvas object that lists them. readDiagram parses the text, then readList hands each item to its
 * type's fromJson. fromJson fills missing values with defaults, accepts older stored forms, and
 * throws DocumentError on a value of the wrong type; readDiagram turns that error into nothing,
 * with its message. After each list is read, repeated ids are replaced so that each record can be
 * addressed alone. Writing builds Json objects with toJson and dumps them, and a header colour
 * number that was out of range is written back as stored.
 */
#include "erd_model.h"

#include "../models/ids.h"

#include <QSet>

#include <cmath>
#include <cstring>

namespace ondrel {

namespace {

// A double, so that fmod takes it as it is.
constexpr double kHeaderPaletteSize = 8;

// The palette index that a stored number beyond ±1e9 stands for.
int wrappedHeaderIndex(const Json& stored)
{
    // Truncation goes toward zero and fmod keeps the sign. For example, 10000000003 gives 3,
    // -10000000003 gives -3, and an infinite or NaN value gives 0.
    const double index = std::trunc(stored.get<double>());
    return std::isfinite(index) ? static_cast<int>(std::fmod(index, kHeaderPaletteSize)) : 0;
}

// erdRelationTypeName indexes this array with the enum's integer value, so the order follows
// ErdRelationType.
constexpr std::string_view kRelationNames[] = {"oneToOne", "oneToMany", "manyToOne", "manyToMany"};

QString idOrNew(const FieldReader& r, QChar prefix)
{
    // A missing or null id gets a new one with the record's prefix.
    const auto id = r.nullableString("id");
    return id ? *id : newErdId(prefix);
}

// Names the record in error messages. With a string id it gives, for example, field "f12"; without
// one it gives "a field" or "an entity", chosen by the kind's first letter.
QString where(const char* kind, const Json& json)
{
    const auto it = json.find("id");
    if (it != json.end() && it->is_string())
        return QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(kind), toQString(it->get_ref<const std::string&>()));
    const bool vowel = kind[0] != '\0' && std::strchr("aeiou", kind[0]) != nullptr;
    return (vowel ? QStringLiteral("an %1") : QStringLiteral("a %1")).arg(QString::fromUtf8(kind));
}

template <typename T> QList<T> readList(const Json& doc, const char* key)
{
    QList<T> out;
    const auto it = doc.find(key);
    // A missing or null key is an empty list; any other value that is not an array throws.
    if (it == doc.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw DocumentError(QStringLiteral("\"%1\" must be an array").arg(QString::fromUtf8(key)));
    // One bad item throws out of the whole list.
    for (const Json& item : *it)
        out.append(T::fromJson(item));
    return out;
}

// A hand-edited diagram may give two records one id: the later ones get ids of their own, so
// deleting or editing one never takes the other along. What refers to the id (a relation's ends)
// keeps naming the first. The stored text keeps both until the next save writes the new ids.
template <typename T> void giveDuplicatesOwnIds(QList<T>& records, QChar prefix)
{
    // For example, ids [e1, e1, e2] keep the first e1 and give the second a new id. New ids go
    // into `seen` too, so a later record that already bears one is renamed as well.
    QSet<QString> seen;
    seen.reserve(records.size());
    for (T& record : records)
        if (seen.contains(record.id))
            seen.insert(record.id = newErdId(prefix));
        else
            seen.insert(record.id);
}

} // namespace

QString erdRelationTypeName(ErdRelationType type)
{
    return enumName(kRelationNames, static_cast<int>(type));
}

QString erdRelationTypeLabel(ErdRelationType type)
{
    switch (type) {
    case ErdRelationType::oneToOne: return QStringLiteral("1:1");
    case ErdRelationType::oneToMany: return QStringLiteral("1:N");
    case ErdRelationType::manyToOne: return QStringLiteral("N:1");
    case ErdRelationType::manyToMany: return QStringLiteral("N:N");
    }
    // Reached only for a value outside the four enumerators, which gets an empty label.
    return QString();
}

ErdRelationType erdRelationTypeFromName(std::string_view name)
{
    return static_cast<ErdRelationType>(enumIndex(kRelationNames, name, static_cast<int>(ErdRelationType::oneToMany)));
}

QString newErdId(QChar prefix)
{
    return QString(prefix) + QString::number(nextTimeMicros());
}

ErdField ErdField::create(const QString& name, const QString& type)
{
    ErdField f;
    f.id = newErdId(QLatin1Char('f'));
    f.name = name;
    f.type = type;
    return f;
}

ErdField ErdField::fromJson(const Json& json)
{
    // The location is worked out before requireObject, so a value that is not an object is
    // reported as "a field".
    const QString w = where("field", json);
    requireObject(json, w);
    const FieldReader r(json, w);
    ErdField f;
    f.id = idOrNew(r, QLatin1Char('f'));
    f.name = r.string("name", QString());
    f.type = r.string("type", f.type);
    f.isPrimary = r.boolean("isPrimary", false);
    f.isForeignKey = r.boolean("isForeignKey", false);
    // Older documents stored the opposite flag, isNotNull.
    if (json.contains("isNullable"))
        f.isNullable = r.boolean("isNullable", true);
    else
        f.isNullable = !r.boolean("isNotNull", false);
    f.comment = r.string("comment", QString());
    return f;
}

Json ErdField::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["name"] = toStd(name);
    j["type"] = toStd(type);
    j["isPrimary"] = isPrimary;
    j["isForeignKey"] = isForeignKey;
    j["isNullable"] = isNullable;
    j["comment"] = toStd(comment);
    return j;
}

ErdEntity ErdEntity::create(double x, double y, std::optional<int> headerColorIndex)
{
    ErdEntity e;
    e.id = newErdId(QLatin1Char('e'));
    e.x = x;
    e.y = y;
    e.headerColorIndex = headerColorIndex;
    return e;
}

ErdEntity ErdEntity::fromJson(const Json& json)
{
    const QString w = where("entity", json);
    requireObject(json, w);
    const FieldReader r(json, w);
    ErdEntity e;
    e.id = idOrNew(r, QLatin1Char('e'));
    e.name = r.string("name", e.name);
    e.comment = r.string("comment", QString());
    e.x = r.number("x", 200);
    e.y = r.number("y", 200);
    e.fields = readList<ErdField>(json, "fields");
    // Column ids are made unique within this entity only.
    giveDuplicatesOwnIds(e.fields, QLatin1Char('f'));
    if (const Json* stored = r.value("headerColorIndex")) {
        const double index = std::trunc(r.number("headerColorIndex", 0));
        // Values within ±1e9 after truncation are kept, so 3.7 becomes 3. Beyond that, the wrapped
        // index is shown and the raw number is kept in storedHeaderColorIndex for toJson.
        if (std::isfinite(index) && std::abs(index) <= 1e9) {
            e.headerColorIndex = static_cast<int>(index);
        } else {
            // One bad value must not make the whole diagram unreadable.
            e.headerColorIndex = wrappedHeaderIndex(*stored);
            e.storedHeaderColorIndex = *stored;
        }
    }
    return e;
}

Json ErdEntity::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["name"] = toStd(name);
    j["comment"] = toStd(comment);
    j["x"] = x;
    j["y"] = y;
    Json list = Json::array();
    for (const ErdField& f : fields)
        list.push_back(f.toJson());
    j["fields"] = std::move(list);
    // The stored number is written back only while the colour still equals what it wraps to. For
    // example, 10000000003 wraps to 3; once the colour is set to 5, 5 is written instead.
    if (storedHeaderColorIndex && headerColorIndex == wrappedHeaderIndex(*storedHeaderColorIndex))
        j["headerColorIndex"] = *storedHeaderColorIndex;
    else
        j["headerColorIndex"] = headerColorIndex ? Json(*headerColorIndex) : Json(nullptr);
    return j;
}

ErdRelation ErdRelation::create(const QString& fromEntityId, ErdRelationType type, const QString& toEntityId)
{
    // Aggregate order: id, from, to, type.
    return {newErdId(QLatin1Char('r')), fromEntityId, toEntityId, type};
}

ErdRelation ErdRelation::fromJson(const Json& json)
{
    const QString w = where("relation", json);
    requireObject(json, w);
    const FieldReader r(json, w);
    ErdRelation rel;
    rel.id = idOrNew(r, QLatin1Char('r'));
    rel.fromEntityId = r.string("fromEntityId", QString());
    rel.toEntityId = r.string("toEntityId", QString());
    if (json.contains("relationType")) {
        const auto name = r.nullableString("relationType");
        // A relationType that is present but null gives oneToMany.
        rel.relationType = name ? erdRelationTypeFromName(toStd(*name)) : ErdRelationType::oneToMany;
    } else {
        // Older documents stored the two ends' cardinalities.
        const QString from = r.string("fromCardinality", QStringLiteral("1"));
        const QString to = r.string("toCardinality", QStringLiteral("N"));
        const bool fromOne = from == QLatin1String("1"), fromMany = from == QLatin1String("N");
        const bool toOne = to == QLatin1String("1"), toMany = to == QLatin1String("N");
        // For example, "N" then "1" gives manyToOne. Any other pair, such as "1" then "N" or an
        // unknown value like "0..1", gives oneToMany.
        if (fromOne && toOne)
            rel.relationType = ErdRelationType::oneToOne;
        else if (fromMany && toOne)
            rel.relationType = ErdRelationType::manyToOne;
        else if (fromMany && toMany)
            rel.relationType = ErdRelationType::manyToMany;
        else
            rel.relationType = ErdRelationType::oneToMany;
    }
    return rel;
}

Json ErdRelation::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["fromEntityId"] = toStd(fromEntityId);
    j["toEntityId"] = toStd(toEntityId);
    j["relationType"] = toStd(erdRelationTypeName(relationType));
    return j;
}

namespace {

std::optional<ErdCanvasData> readDiagram(std::string_view text, bool validUtf8, QString* error)
{
    try {
        // The valid-UTF-8 parse skips the character check, so it is used only for text that came
        // from a QString.
        const Json doc = validUtf8 ? parseValidUtf8Json(text) : parseJson(text);
        requireObject(doc, QStringLiteral("The diagram"));
        ErdCanvasData data;
        data.entities = readList<ErdEntity>(doc, "entities");
        giveDuplicatesOwnIds(data.entities, QLatin1Char('e'));
        data.relations = readList<ErdRelation>(doc, "relations");
        giveDuplicatesOwnIds(data.relations, QLatin1Char('r'));
        return data;
    } catch (const DocumentError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

} // namespace

std::optional<ErdCanvasData> ErdCanvasData::tryFromJsonString(std::string_view text, QString* error)
{
    return readDiagram(text, false, error);
}

std::optional<ErdCanvasData> ErdCanvasData::tryFromValidUtf8(std::string_view text, QString* error)
{
    return readDiagram(text, true, error);
}

ErdCanvasData ErdCanvasData::fromJsonString(const QString& text)
{
    // A QString's UTF-8 is valid, so the unchecked parse is used. Text that cannot be read gives
    // an empty canvas.
    const std::string utf8 = toStd(text);
    return tryFromValidUtf8(utf8, nullptr).value_or(ErdCanvasData{});
}

QString ErdCanvasData::toJsonString() const
{
    Json doc = Json::object();
    Json list = Json::array();
    for (const ErdEntity& e : entities)
        list.push_back(e.toJson());
    doc["entities"] = std::move(list);
    list = Json::array();
    for (const ErdRelation& r : relations)
        list.push_back(r.toJson());
    doc["relations"] = std::move(list);
    return toQString(dumpJson(doc));
}

const ErdEntity* ErdCanvasData::findEntity(const QString& id) const
{
    // Returns the first entity with the id, whereas ErdDocument::indexOf returns the last.
    for (const ErdEntity& e : entities)
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace ondrel
