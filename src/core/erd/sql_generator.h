#pragma once

#include "erd_model.h"

#include <QString>

#include <optional>

namespace ondrel {

// In the order the database dialog lists them.
enum class SqlDbType { mysql, postgresql, sqlite, oracle, sqlserver };

QString sqlDbLabel(SqlDbType type); // "MySQL", "PostgreSQL", "SQLite", "Oracle", "SQL Server"
QString sqlDbIcon(SqlDbType type);  // the emoji shown beside the label
QString sqlDbName(SqlDbType type);  // "mysql", "postgresql", "sqlite", "oracle", "sqlserver"
std::optional<SqlDbType> sqlDbFromName(const QString& name);

// CREATE TABLE statements for the diagram in the given dialect. Pure: the same diagram and dialect
// always give the same text.
QString generateSqlFromErd(const ErdCanvasData& data, SqlDbType type);

} // namespace ondrel
