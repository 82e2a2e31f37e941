#pragma once

#include "sql_generator.h"

#include <QString>

#include <optional>
#include <vector>

namespace ondrel {

// Something in a diagram's generated SQL that the dialect's engine would refuse, or would take
// differently from what the diagram says.
struct SqlWarning
{
    enum class Kind { emptyName, nameTooLong, duplicateName, noColumns, unknownType, rowTooLarge };
    Kind kind;
    QString table;                 // the table as the SQL names it (a junction table by its generated name)
    std::optional<QString> column; // none when the warning is about the table itself
    QString message;               // for users, in Korean
    bool operator==(const SqlWarning&) const = default;
};

// The warnings for the SQL that generateSqlFromErd writes for `data` in `type`: empty names, names
// over the dialect's length limit, tables or columns whose names the dialect takes as the same,
// tables without columns, column types the dialect does not have, and (MySQL) rows longer than
// InnoDB stores. In table order (entities,
// then junction tables), each table's own warnings before its columns'.
std::vector<SqlWarning> checkSqlForErd(const ErdCanvasData& data, SqlDbType type);

} // namespace ondrel
