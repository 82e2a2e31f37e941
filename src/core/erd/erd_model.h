#pragma once

#include "../models/json_support.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

enum class ErdRelationType { oneToOne, oneToMany, manyToOne, manyToMany };

QString erdRelationTypeName(ErdRelationType type);
// "1:1", "1:N", "N:1", "N:N".
QString erdRelationTypeLabel(ErdRelationType type);
// The value with exactly this name; oneToMany for anything else.
ErdRelationType erdRelationTypeFromName(std::string_view name);

// "e", "f" or "r" followed by the time in microseconds; never the same id twice in one process.
QString newErdId(QChar prefix);

struct ErdField
{
    QString id;
    QString name;
    QString type = QStringLiteral("VARCHAR(255)");
    bool isPrimary = false;
    bool isForeignKey = false;
    bool isNullable = true;
    QString comment;

    static ErdField create(const QString& name, const QString& type);
    // Throws DocumentError on a value of the wrong type.
    static ErdField fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const ErdField&) const = default;
};

struct ErdEntity
{
    QString id;
    QString name = QStringLiteral("새 엔티티");
    QString comment;
    double x = 200;
    double y = 200;
    QList<ErdField> fields;
    std::optional<int> headerColorIndex;
    // An index stored beyond ±1e9 reads as itself modulo 8 (the palette's size); the stored number is
    // written back unchanged while the index read from it is kept.
    std::optional<Json> storedHeaderColorIndex;

    static ErdEntity create(double x, double y, std::optional<int> headerColorIndex);
    static ErdEntity fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const ErdEntity&) const = default;
};

struct ErdRelation
{
    QString id;
    QString fromEntityId;
    QString toEntityId;
    ErdRelationType relationType = ErdRelationType::oneToMany;

    static ErdRelation create(const QString& fromEntityId, ErdRelationType type, const QString& toEntityId);
    static ErdRelation fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const ErdRelation&) const = default;
};

// The diagram of one ERD page, stored as JSON text in the page's canvas block.
struct ErdCanvasData
{
    QList<ErdEntity> entities;
    QList<ErdRelation> relations;

    // A text that cannot be read gives an empty diagram.
    static ErdCanvasData fromJsonString(const QString& text);
    // The same reading, telling why a text cannot be read.
    static std::optional<ErdCanvasData> tryFromJsonString(std::string_view text, QString* error);
    // The same for a text known to be valid UTF-8 (a QString's), whose characters are not checked again.
    static std::optional<ErdCanvasData> tryFromValidUtf8(std::string_view text, QString* error);
    QString toJsonString() const;

    // The first entity with this id, or nullptr.
    const ErdEntity* findEntity(const QString& id) const;
    bool operator==(const ErdCanvasData&) const = default;
};

} // namespace ondrel
