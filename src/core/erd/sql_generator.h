#pragma once

#include "erd_model.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

// In the order the database dialog lists them.
enum class SqlDbType { mysql, postgresql, sqlite, oracle, sqlserver };

QString sqlDbLabel(SqlDbType type); // "MySQL", "PostgreSQL", "SQLite", "Oracle", "SQL Server"
QString sqlDbIcon(SqlDbType type);  // the emoji shown beside the label
QString sqlDbName(SqlDbType type);  // "mysql", "postgresql", "sqlite", "oracle", "sqlserver"
std::optional<SqlDbType> sqlDbFromName(const QString& name);

// An identifier as the engine receives it, inside its quotes: Oracle's upper-cased, the rest as stored.
QString sqlWrittenName(SqlDbType type, const QString& name);
// Oracle's name for an entity table's primary key constraint: "PK_" and the table name in upper case.
QString sqlOracleKeyConstraint(const QString& tableName);

// One side of an N:N junction table: a column per key field of the entity ("student_id"), or a
// single "student_id" BIGINT when the entity has no key, which then gets no foreign key.
struct SqlJunctionSide
{
    QStringList columns;
    QStringList types;
    QStringList referenced; // the entity's key fields; empty without a key
};

// The table an N:N relation becomes, named and laid out exactly as the generator writes it.
struct SqlJunctionTable
{
    const ErdEntity* from = nullptr;
    const ErdEntity* to = nullptr;
    QString name; // from's name + "_" + to's name, before quoting
    SqlJunctionSide fromSide;
    SqlJunctionSide toSide;
};

// The junction table of `relation`; none unless it is N:N and both its entities are in `data`.
std::optional<SqlJunctionTable> sqlJunctionTable(const ErdCanvasData& data, const ErdRelation& relation);

// CREATE TABLE statements for the diagram in the given dialect. Pure: the same diagram and dialect
// always give the same text.
QString generateSqlFromErd(const ErdCanvasData& data, SqlDbType type);

} // namespace ondrel
