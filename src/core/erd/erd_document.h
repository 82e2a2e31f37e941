#pragma once

#include "erd_model.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel {

// The diagram of an ERD page as its canvas edits it: the decoded records and every change a person
// makes to them, and the text they are stored as. Entities are addressed by their index, as a
// hand-edited file may give two of them one id; relations by id.
class ErdDocument
{
public:
    ErdDocument() = default;
    explicit ErdDocument(ErdCanvasData data);

    // The stored text read as a diagram; an empty text is an empty diagram. Nothing, with the reason
    // in `error`, when the text cannot be read.
    static std::optional<ErdDocument> read(const QString& text, QString* error);
    // The same, with the text's UTF-8 when the caller has it at hand (empty: made from `text`).
    static std::optional<ErdDocument> read(const QString& text, std::string_view utf8, QString* error);

    const ErdCanvasData& data() const { return m_data; }
    const QList<ErdEntity>& entities() const { return m_data.entities; }
    const QList<ErdRelation>& relations() const { return m_data.relations; }
    // The index of the entity drawn for `id`: the last with it, as relation lines use; -1 if none.
    int indexOf(const QString& entityId) const;

    // A new entity at (x, y) with a key column "id" INT, its header colour following the number of
    // entities; its index.
    int addEntity(double x, double y);
    // Moves the entity at `index` by (dx, dy) canvas units.
    void moveEntity(int index, double dx, double dy);
    // Removes every entity with this id and every relation that touches it.
    bool deleteEntity(const QString& entityId);
    void renameEntity(int index, const QString& name);
    void setHeaderColor(int index, int colorIndex);

    // Columns of the entity at `index`.
    void addField(int index);
    void deleteField(int index, const QString& fieldId);
    void renameField(int index, const QString& fieldId, const QString& name);
    void setFieldType(int index, const QString& fieldId, const QString& type);
    // The key mark toggles; setting it clears a foreign key mark.
    void togglePrimary(int index, int row);
    void toggleNullable(int index, int row);

    // Whether a relation joins the two entities, in either direction.
    bool joined(const QString& a, const QString& b) const;
    // Adds a relation between two different entities that are there and not yet joined; its id, or
    // nothing.
    std::optional<QString> relate(const QString& fromEntityId, ErdRelationType type, const QString& toEntityId);
    bool deleteRelation(const QString& relationId);

    // The same text as ErdCanvasData::toJsonString(), entities that did not change since the last
    // encoding taken from then: a keystroke changes one entity of hundreds.
    QString encode();

private:
    ErdField* field(int index, const QString& fieldId);
    void entityChanged(int index);

    ErdCanvasData m_data;
    std::vector<std::string> m_entityText; // each entity as last encoded, empty when it changed since
};

} // namespace ondrel
