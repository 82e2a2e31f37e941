/*
 * Checks an ERD diagram against one SQL dialect and returns warnings about the DDL the generator
 * would write for it. tablesOf first rebuilds the tables in generator order: entity tables, then
 * the N:N junction tables that sqlJunctionTable yields. checkSqlForErd then walks them once. For
 * each table and column it looks for blank names, names over the dialect's length limit, names
 * that collide under the dialect's comparison (nameKey), tables without columns, MySQL rows that
 * can exceed the row-size limits, and column types the dialect does not know (typeProblem, with
 * typeInstead for a suggestion). The helpers keep no state between calls apart from static lookup
 * tables built on first use.
 */
#include "sql_checks.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace ondrel {

namespace {

// The built-in type names of each dialect, in upper case; several words where the type is written
// so ("DOUBLE PRECISION"). A column's type is known when its first words are one of these; what
// follows (UNSIGNED, IDENTITY(1,1), WITH TIME ZONE…) is left to the engine.
QSet<QString> typeSet(std::initializer_list<const char*> names)
{
    // Builds the set from Latin-1 literals and merges duplicates. Lookups against it are exact, so
    // typeProblem upper-cases a type and joins its words with single spaces before asking.
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

// Returns a reference to function-local static sets, each built once on first call and kept for
// the process. SQLite gets an empty set, but typeProblem returns before it looks one up for
// SQLite. The trailing `none` return covers an enum value outside the switch.
const QSet<QString>& knownTypes(SqlDbType type)
{
    static const QSet<QString> mysql = typeSet({"TINYINT",
                                                "SMALLINT",
                                                "MEDIUMINT",
                                                "MIDDLEINT",
                                                "INT",
                                                "INTEGER",
                                                "BIGINT",
                                                "INT1",
                                                "INT2",
                                                "INT3",
                                                "INT4",
                                                "INT8",
                                                "DECIMAL",
                                                "DEC",
                                                "NUMERIC",
                                                "FIXED",
                                                "FLOAT",
                                                "FLOAT4",
                                                "FLOAT8",
                                                "DOUBLE",
                                                "DOUBLE PRECISION",
                                                "REAL",
                                                "BIT",
                                                "BOOL",
                                                "BOOLEAN",
                                                "SERIAL",
                                                "DATE",
                                                "DATETIME",
                                                "TIMESTAMP",
                                                "TIME",
                                                "YEAR",
                                                "CHAR",
                                                "CHARACTER",
                                                "VARCHAR",
                                                "CHARACTER VARYING",
                                                "CHAR VARYING",
                                                "NCHAR",
                                                "NVARCHAR",
                                                "NATIONAL CHAR",
                                                "NATIONAL CHARACTER",
                                                "NATIONAL VARCHAR",
                                                "NATIONAL CHARACTER VARYING",
                                                "NATIONAL CHAR VARYING",
                                                "BINARY",
                                                "VARBINARY",
                                                "TINYBLOB",
                                                "BLOB",
                                                "MEDIUMBLOB",
                                                "LONGBLOB",
                                                "LONG",
                                                "LONG VARCHAR",
                                                "LONG VARBINARY",
                                                "TINYTEXT",
                                                "TEXT",
                                                "MEDIUMTEXT",
                                                "LONGTEXT",
                                                "ENUM",
                                                "SET",
                                                "JSON",
                                                "GEOMETRY",
                                                "POINT",
                                                "LINESTRING",
                                                "POLYGON",
                                                "MULTIPOINT",
                                                "MULTILINESTRING",
                                                "MULTIPOLYGON",
                                                "GEOMETRYCOLLECTION"});
    static const QSet<QString> postgresql = typeSet({"SMALLINT",
                                                     "INTEGER",
                                                     "INT",
                                                     "INT2",
                                                     "INT4",
                                                     "INT8",
                                                     "BIGINT",
                                                     "DECIMAL",
                                                     "DEC",
                                                     "NUMERIC",
                                                     "REAL",
                                                     "DOUBLE PRECISION",
                                                     "FLOAT",
                                                     "FLOAT4",
                                                     "FLOAT8",
                                                     "SMALLSERIAL",
                                                     "SERIAL",
                                                     "BIGSERIAL",
                                                     "SERIAL2",
                                                     "SERIAL4",
                                                     "SERIAL8",
                                                     "MONEY",
                                                     "CHAR",
                                                     "CHARACTER",
                                                     "VARCHAR",
                                                     "CHARACTER VARYING",
                                                     "CHAR VARYING",
                                                     "NCHAR",
                                                     "NATIONAL CHAR",
                                                     "NATIONAL CHARACTER",
                                                     "NATIONAL CHARACTER VARYING",
                                                     "NATIONAL CHAR VARYING",
                                                     "BPCHAR",
                                                     "TEXT",
                                                     "NAME",
                                                     "BYTEA",
                                                     "TIMESTAMP",
                                                     "TIMESTAMPTZ",
                                                     "DATE",
                                                     "TIME",
                                                     "TIMETZ",
                                                     "INTERVAL",
                                                     "BOOLEAN",
                                                     "BOOL",
                                                     "POINT",
                                                     "LINE",
                                                     "LSEG",
                                                     "BOX",
                                                     "PATH",
                                                     "POLYGON",
                                                     "CIRCLE",
                                                     "CIDR",
                                                     "INET",
                                                     "MACADDR",
                                                     "MACADDR8",
                                                     "BIT",
                                                     "BIT VARYING",
                                                     "VARBIT",
                                                     "TSVECTOR",
                                                     "TSQUERY",
                                                     "UUID",
                                                     "XML",
                                                     "JSON",
                                                     "JSONB",
                                                     "JSONPATH",
                                                     "INT4RANGE",
                                                     "INT8RANGE",
                                                     "NUMRANGE",
                                                     "TSRANGE",
                                                     "TSTZRANGE",
                                                     "DATERANGE",
                                                     "INT4MULTIRANGE",
                                                     "INT8MULTIRANGE",
                                                     "NUMMULTIRANGE",
                                                     "TSMULTIRANGE",
                                                     "TSTZMULTIRANGE",
                                                     "DATEMULTIRANGE",
                                                     "OID",
                                                     "REGCLASS",
                                                     "REGPROC",
                                                     "REGTYPE",
                                                     "PG_LSN",
                                                     "PG_SNAPSHOT",
                                                     "TXID_SNAPSHOT"});
    static const QSet<QString> oracle = typeSet({"VARCHAR2",
                                                 "NVARCHAR2",
                                                 "VARCHAR",
                                                 "CHAR",
                                                 "NCHAR",
                                                 "CHARACTER",
                                                 "CHARACTER VARYING",
                                                 "CHAR VARYING",
                                                 "NATIONAL CHAR",
                                                 "NATIONAL CHARACTER",
                                                 "NATIONAL CHAR VARYING",
                                                 "NATIONAL CHARACTER VARYING",
                                                 "NCHAR VARYING",
                                                 "NUMBER",
                                                 "NUMERIC",
                                                 "DECIMAL",
                                                 "DEC",
                                                 "INTEGER",
                                                 "INT",
                                                 "SMALLINT",
                                                 "FLOAT",
                                                 "REAL",
                                                 "DOUBLE PRECISION",
                                                 "BINARY_FLOAT",
                                                 "BINARY_DOUBLE",
                                                 "LONG",
                                                 "LONG RAW",
                                                 "RAW",
                                                 "DATE",
                                                 "TIMESTAMP",
                                                 "INTERVAL YEAR TO MONTH",
                                                 "INTERVAL DAY TO SECOND",
                                                 "BLOB",
                                                 "CLOB",
                                                 "NCLOB",
                                                 "BFILE",
                                                 "ROWID",
                                                 "UROWID",
                                                 "XMLTYPE",
                                                 "JSON"});
    static const QSet<QString> sqlserver = typeSet({"BIGINT",
                                                    "INT",
                                                    "INTEGER",
                                                    "SMALLINT",
                                                    "TINYINT",
                                                    "BIT",
                                                    "DECIMAL",
                                                    "DEC",
                                                    "NUMERIC",
                                                    "MONEY",
                                                    "SMALLMONEY",
                                                    "FLOAT",
                                                    "REAL",
                                                    "DOUBLE PRECISION",
                                                    "DATE",
                                                    "DATETIME",
                                                    "DATETIME2",
                                                    "DATETIMEOFFSET",
                                                    "SMALLDATETIME",
                                                    "TIME",
                                                    "CHAR",
                                                    "CHARACTER",
                                                    "VARCHAR",
                                                    "CHAR VARYING",
                                                    "CHARACTER VARYING",
                                                    "TEXT",
                                                    "NCHAR",
                                                    "NVARCHAR",
                                                    "NATIONAL CHAR",
                                                    "NATIONAL CHARACTER",
                                                    "NATIONAL CHAR VARYING",
                                                    "NATIONAL CHARACTER VARYING",
                                                    "NTEXT",
                                                    "NATIONAL TEXT",
                                                    "BINARY",
                                                    "VARBINARY",
                                                    "BINARY VARYING",
                                                    "IMAGE",
                                                    "UNIQUEIDENTIFIER",
                                                    "XML",
                                                    "SQL_VARIANT",
                                                    "HIERARCHYID",
                                                    "GEOMETRY",
                                                    "GEOGRAPHY",
                                                    "ROWVERSION",
                                                    "TIMESTAMP",
                                                    "SYSNAME"});
    static const QSet<QString> none;
    switch (type) {
    case SqlDbType::mysql: return mysql;
    case SqlDbType::postgresql: return postgresql;
    case SqlDbType::oracle: return oracle;
    case SqlDbType::sqlserver: return sqlserver;
    case SqlDbType::sqlite: return none;
    }
    return none;
}

// What to write instead of a type the dialect lacks, where there is one obvious choice.
QString typeInstead(SqlDbType type, const QString& base)
{
    // One row per type name found in some dialect, holding the replacement for each of four
    // dialects. An empty cell means no single obvious replacement, and there is no SQLite cell
    // because SQLite always gets an empty text.
    struct Row
    {
        const char* base;
        const char* mysql;
        const char* postgresql;
        const char* oracle;
        const char* sqlserver;
    };
    static const Row rows[] = {
        {"VARCHAR2", "VARCHAR", "VARCHAR", "", "VARCHAR"},
        {"NVARCHAR2", "NVARCHAR", "VARCHAR", "", "NVARCHAR"},
        {"NUMBER", "DECIMAL", "NUMERIC", "", "DECIMAL"},
        {"TINYINT", "", "SMALLINT", "NUMBER(3)", ""},
        {"BIGINT", "", "", "NUMBER(19)", ""},
        {"SERIAL", "", "", "NUMBER GENERATED BY DEFAULT AS IDENTITY", "INT IDENTITY(1,1)"},
        {"BIGSERIAL", "BIGINT AUTO_INCREMENT", "", "NUMBER GENERATED BY DEFAULT AS IDENTITY", "BIGINT IDENTITY(1,1)"},
        {"DATETIME", "", "TIMESTAMP", "TIMESTAMP", ""},
        {"TEXT", "", "", "CLOB", ""},
        {"CLOB", "LONGTEXT", "TEXT", "", "VARCHAR(MAX)"},
        {"BOOLEAN", "", "", "NUMBER(1)", "BIT"},
        {"BOOL", "", "", "NUMBER(1)", "BIT"},
        {"UUID", "CHAR(36)", "", "RAW(16)", "UNIQUEIDENTIFIER"},
        {"JSONB", "JSON", "", "JSON", "NVARCHAR(MAX)"},
        {"BYTEA", "LONGBLOB", "", "BLOB", "VARBINARY(MAX)"},
        {"DOUBLE", "", "DOUBLE PRECISION", "BINARY_DOUBLE", "FLOAT"},
    };
    // The first row whose base equals `base` decides, so `base` must already be upper case.
    // Example: BOOLEAN for Oracle matches the "BOOLEAN" row and gives "NUMBER(1)"; for MySQL the
    // row's empty cell gives an empty text, so no hint is added. A base that is not in the table
    // also gives an empty text.
    for (const Row& r : rows) {
        if (base != QLatin1String(r.base))
            continue;
        switch (type) {
        case SqlDbType::mysql: return QString::fromLatin1(r.mysql);
        case SqlDbType::postgresql: return QString::fromLatin1(r.postgresql);
        case SqlDbType::oracle: return QString::fromLatin1(r.oracle);
        case SqlDbType::sqlserver: return QString::fromLatin1(r.sqlserver);
        case SqlDbType::sqlite: return QString();
        }
    }
    return QString();
}

// A type's words as written, without its "(…)" arguments, and for PostgreSQL without array marks.
QStringList typeWords(const QString& typeText, SqlDbType type)
{
    // `depth` counts open brackets. Every character seen while depth is above zero, including the
    // opening and closing bracket themselves, becomes a space, so the arguments split away from
    // the words. Example: "DECIMAL(10,2) UNSIGNED" becomes "DECIMAL", spaces, then "UNSIGNED",
    // giving ["DECIMAL", "UNSIGNED"]; for PostgreSQL "INT[]" gives ["INT"].
    QString plain;
    int depth = 0;
    for (const QChar c : typeText) {
        // Square brackets count only for PostgreSQL, where they mark arrays; in other dialects a
        // "[" stays part of the word.
        const bool opens = c == u'(' || (type == SqlDbType::postgresql && c == u'[');
        const bool closes = c == u')' || (type == SqlDbType::postgresql && c == u']');
        if (opens)
            ++depth;
        if (depth == 0)
            plain += c;
        else
            plain += u' ';
        // A closing bracket with no open one stays in the text as written and never pushes depth
        // below zero.
        if (closes && depth > 0)
            --depth;
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return plain.split(space, Qt::SkipEmptyParts);
}

// The warning for a column type, or an empty text when the dialect takes it as written; `hint`
// adds what to write instead, where there is one obvious choice.
QString typeProblem(const QString& typeText, SqlDbType type, bool hint)
{
    // `written` keeps the user's spelling for messages, while the upper-cased `words` is used for
    // every lookup. Both are split the same way, and the messages quote written[0] where the
    // lookups use words[0].
    const QStringList written = typeWords(typeText, type);
    const QStringList words = typeWords(typeText.toUpper(), type);
    // For SQLite only the first word is inspected and everything else passes, so even a blank type
    // gives no warning.
    if (type == SqlDbType::sqlite) {
        // SQLite takes any type name and derives a storage class from it; only the serial types are
        // misleading there: they read as numbering rows and do not.
        if (!words.isEmpty() && (words[0] == QLatin1String("SERIAL") || words[0] == QLatin1String("BIGSERIAL") ||
                                 words[0] == QLatin1String("SMALLSERIAL")))
            return QStringLiteral("'%1'은(는) SQLite에서 번호를 자동으로 매기지 않습니다. 자동 번호는 INTEGER "
                                  "PRIMARY KEY로 만드세요.")
                .arg(written[0]);
        return QString();
    }
    // An empty list means the text was blank or held only bracketed arguments, such as "(10)".
    if (words.isEmpty())
        return QStringLiteral("타입이 비어 있습니다. %1은(는) 타입 없는 열을 받지 않습니다.").arg(sqlDbLabel(type));
    const QSet<QString>& known = knownTypes(type);
    // Tries the longest prefix first, at most four words, which is the length of the longest
    // entries such as "INTERVAL DAY TO SECOND". It joins with single spaces, so extra spacing in
    // the text does not matter. Example: "DOUBLE PRECISION UNSIGNED" fails at three words and
    // matches "DOUBLE PRECISION" at two; "TIMESTAMP WITH TIME ZONE" matches TIMESTAMP at one.
    for (qsizetype n = std::min<qsizetype>(words.size(), 4); n > 0; --n)
        if (known.contains(words.first(n).join(QLatin1Char(' '))))
            return QString();
    // PostgreSQL gets a softer message because an unknown name may be a user-defined type or
    // domain there; other dialects are told the type does not exist.
    const QString base = written[0];
    QString message =
        type == SqlDbType::postgresql
            ? QStringLiteral("'%1'은(는) PostgreSQL의 기본 타입이 아닙니다. 같은 이름의 사용자 정의 타입(CREATE TYPE, "
                             "CREATE DOMAIN)이 없으면 실행되지 않습니다.")
                  .arg(base)
            : QStringLiteral("'%1'은(는) %2에 없는 타입입니다.").arg(base, sqlDbLabel(type));
    // The suggestion is looked up by the first word alone. Example: "NUMBER(10,2)" under
    // PostgreSQL adds NUMERIC without the arguments.
    const QString instead = hint ? typeInstead(type, words[0]) : QString();
    if (!instead.isEmpty())
        message += QStringLiteral(" %1을(를) 쓰세요.").arg(instead);
    return message;
}

// The warning for a name over the dialect's length limit, or an empty text.
QString lengthProblem(const QString& written, SqlDbType type)
{
    // The limit is checked on the name as the generator writes it, in the unit each dialect
    // counts. PostgreSQL (63) and Oracle (128) count UTF-8 bytes, and MySQL (64) counts code
    // points. SQL Server (128) counts UTF-16 code units, so a character outside the BMP counts
    // twice. SQLite has no limit here.
    switch (type) {
    case SqlDbType::postgresql: {
        // Example: 21 Hangul syllables take 3 UTF-8 bytes each, 63 bytes in all, and pass; a 22nd
        // makes 66 bytes and warns.
        const qsizetype bytes = written.toUtf8().size();
        if (bytes <= 63)
            return QString();
        return QStringLiteral("이름이 %1바이트로 PostgreSQL 한도(63바이트, UTF-8)를 넘습니다. PostgreSQL은 "
                              "오류 없이 63바이트로 잘라 만들므로, 앞부분이 같은 긴 이름끼리 충돌할 수 있습니다.")
            .arg(bytes);
    }
    case SqlDbType::mysql: {
        // toUcs4 turns each surrogate pair into one code point, so a character outside the BMP
        // counts as one here.
        const qsizetype chars = written.toUcs4().size();
        if (chars <= 64)
            return QString();
        return QStringLiteral("이름이 %1자로 MySQL 한도(64자)를 넘습니다. 실행하면 오류가 납니다.").arg(chars);
    }
    case SqlDbType::oracle: {
        const qsizetype bytes = written.toUtf8().size();
        if (bytes <= 128)
            return QString();
        return QStringLiteral("이름이 %1바이트로 Oracle 한도(128바이트)를 넘습니다. 실행하면 오류가 납니다.")
            .arg(bytes);
    }
    case SqlDbType::sqlserver:
        if (written.size() <= 128)
            return QString();
        return QStringLiteral("이름이 %1자로 SQL Server 한도(128자)를 넘습니다. 실행하면 오류가 납니다.")
            .arg(written.size());
    case SqlDbType::sqlite: return QString();
    }
    return QString();
}

// PostgreSQL cuts a long name to 63 bytes, never inside a character.
QString postgresTruncated(const QString& name)
{
    // Adds each code point's UTF-8 length (1 byte below U+0080, 2 below U+0800, 3 below U+10000,
    // else 4) and stops at the first one that would pass 63. Example: 62 ASCII letters then a
    // Hangul syllable gives 62 + 3 = 65 > 63, so the result is the 62 letters. Later characters
    // are dropped even if they would fit.
    QString out;
    qsizetype bytes = 0;
    for (const char32_t c : name.toUcs4()) {
        const qsizetype size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + size > 63)
            break;
        bytes += size;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// Two names are the same table or column for the dialect when their keys are equal. Every name is
// written quoted: PostgreSQL then compares exactly (after its cut to 63 bytes), Oracle compares the
// upper-cased text, SQLite folds ASCII letters only, and MySQL (column names always, table names on
// Windows and macOS) and SQL Server (by its default collation) ignore case.
QString nameKey(const QString& name, SqlDbType type)
{
    // Names that collide map to equal keys; a key is only compared, never written out. Example:
    // under PostgreSQL two names sharing their first 63 bytes get the same key, and under MySQL
    // "Users" and "users" both fold to "users".
    switch (type) {
    case SqlDbType::postgresql: return postgresTruncated(name);
    case SqlDbType::oracle: return sqlWrittenName(type, name);
    case SqlDbType::sqlite: {
        // Adds 32 to A–Z only (A, 65, becomes a, 97) and leaves every non-ASCII letter as written,
        // so "É" and "é" stay different keys.
        QString key = name;
        for (QChar& c : key)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return key;
    }
    case SqlDbType::mysql:
    case SqlDbType::sqlserver: return name.toCaseFolded();
    }
    return name;
}

// Called only after two keys matched. Identical texts get the plain message; otherwise the
// dialect's reason why differing texts collide is given. `earlierWhat` describes the first holder
// as a table, junction table or column phrase.
QString sameNameMessage(const QString& earlier, const QString& later, const QString& earlierWhat, SqlDbType type)
{
    if (earlier == later)
        return QStringLiteral("%1과(와) 이름이 같습니다.").arg(earlierWhat);
    switch (type) {
    case SqlDbType::postgresql:
        return QStringLiteral("%1과(와) 앞 63바이트가 같아, PostgreSQL이 잘라 만든 뒤 같은 이름이 됩니다.")
            .arg(earlierWhat);
    case SqlDbType::oracle:
        return QStringLiteral("%1과(와) 대문자로 바꾸면 같은 이름입니다. Oracle 출력은 이름을 대문자로 씁니다.")
            .arg(earlierWhat);
    default:
        return QStringLiteral("%1과(와) 대소문자만 다릅니다. %2은(는) 이 둘을 같은 이름으로 봅니다.")
            .arg(earlierWhat, sqlDbLabel(type));
    }
}

// One column as the generator writes it. For entity columns `checkType` is true and `keyless`
// empty; for junction columns both come from whether that side references a key.
struct Column
{
    QString name;
    QString type;
    bool checkType;  // false for a junction column that copies a key type already checked on its card
    QString keyless; // for a junction column standing in for an entity without a key: that entity
};

// `keyed` decides whether Oracle's primary-key constraint name is length-checked; junction tables
// are marked keyed but skipped by that check.
struct Table
{
    QString name;
    bool junction = false;
    bool keyed = false; // has a primary key (Oracle then names a constraint after the table)
    QList<Column> columns;
};

// The tables the generator writes for the diagram, in its order.
QList<Table> tablesOf(const ErdCanvasData& data)
{
    // Entity tables come first in the diagram's entity order, and junction tables follow in
    // relation order. checkSqlForErd relies on this order to decide which of two clashing names is
    // reported as the earlier one.
    QList<Table> tables;
    for (const ErdEntity& e : data.entities) {
        Table t{e.name, false, false, {}};
        for (const ErdField& f : e.fields) {
            t.columns.append({f.name, f.type, true, QString()});
            t.keyed = t.keyed || f.isPrimary;
        }
        tables << t;
    }
    for (const ErdRelation& r : data.relations) {
        // sqlJunctionTable decides which relations get a junction table; a relation for which it
        // returns nothing adds no table here.
        const auto junction = sqlJunctionTable(data, r);
        if (!junction)
            continue;
        // Each junction table gets its from-side columns before its to-side columns.
        Table t{junction->name, true, true, {}};
        for (const auto& [side, entity] :
             {std::pair{&junction->fromSide, junction->from}, std::pair{&junction->toSide, junction->to}}) {
            // A side with no referenced key has column types chosen by the generator, so only
            // those columns are type-checked, and they carry the entity's name for the message.
            // Columns copied from a real key are not checked again. Each column is paired with the
            // type at the same position in side->types.
            const bool keyless = side->referenced.isEmpty();
            for (qsizetype i = 0; i < side->columns.size(); ++i)
                t.columns.append({side->columns[i], side->types[i], keyless, keyless ? entity->name : QString()});
        }
        tables << t;
    }
    return tables;
}

// InnoDB keeps a row within half a 16 KB page; every column up to 255 bytes long is stored in the
// row itself, a longer one (and TEXT, BLOB, JSON) leaves a 20-byte pointer there. MySQL and MariaDB
// refuse CREATE TABLE when the longest row could pass this, and any row over 65,535 bytes.
constexpr qint64 kInnoDbRowLimit = 8126;
// `whole` is compared with this 65,535-byte limit and `inRow` with InnoDB's; passing either one
// warns.
constexpr qint64 kMySqlRowLimit = 65535;

// Two sums per column because the limits count long columns differently: `inRow` counts a long
// column by its 20-byte pointer, `whole` by its full stored length.
struct RowSize
{
    qint64 inRow = 0; // what the row holds with long columns moved out of it
    qint64 whole = 0; // what the 65,535-byte limit counts
};

// The most a MySQL column of `typeText` takes (utf8mb4: 4 bytes a character), as InnoDB counts it.
RowSize columnSize(const QString& typeText)
{
    // Reads a leading type name of letters, digits, underscores and spaces, then an optional "(n)"
    // or "(n,m)". Only n is used, and anything after the closing bracket is ignored.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_ ]*)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?"));
    const QRegularExpressionMatch m = form.match(typeText);
    if (!m.hasMatch())
        return {};
    const QString base = m.captured(1).simplified().toUpper();
    // A missing length gives -1, which the string types below raise to 1, so "VARCHAR" counts as
    // one character. A length is capped at 2^24 so that 4 × n stays small.
    const qint64 n = m.captured(2).isEmpty() ? -1 : std::min<qint64>(m.captured(2).toLongLong(), 1 << 24);
    // Adds a 1-byte length prefix, or 2 bytes past 255; over 255 the row holds only a 20-byte
    // pointer. Example: VARCHAR(50) is 200 bytes, giving RowSize{201, 201}; VARCHAR(100) is 400
    // bytes, giving RowSize{20, 402}.
    auto variable = [](qint64 bytes) {
        const qint64 stored = bytes + (bytes > 255 ? 2 : 1);
        return RowSize{bytes > 255 ? 20 : stored, stored};
    };
    // Fixed sizes keyed by the type's first word; DECIMAL and its synonyms count 30 bytes whatever
    // their precision.
    static const QHash<QString, int> fixed{
        {QStringLiteral("TINYINT"), 1},  {QStringLiteral("BOOL"), 1},      {QStringLiteral("BOOLEAN"), 1},
        {QStringLiteral("SMALLINT"), 2}, {QStringLiteral("MEDIUMINT"), 3}, {QStringLiteral("INT"), 4},
        {QStringLiteral("INTEGER"), 4},  {QStringLiteral("BIGINT"), 8},    {QStringLiteral("SERIAL"), 8},
        {QStringLiteral("FLOAT"), 4},    {QStringLiteral("DOUBLE"), 8},    {QStringLiteral("REAL"), 8},
        {QStringLiteral("DATE"), 3},     {QStringLiteral("TIME"), 6},      {QStringLiteral("YEAR"), 1},
        {QStringLiteral("DATETIME"), 8}, {QStringLiteral("TIMESTAMP"), 7}, {QStringLiteral("BIT"), 8},
        {QStringLiteral("ENUM"), 2},     {QStringLiteral("SET"), 8},       {QStringLiteral("DECIMAL"), 30},
        {QStringLiteral("NUMERIC"), 30}, {QStringLiteral("DEC"), 30}};
    // Only the first word is looked up, before the string types below, so "INT UNSIGNED" counts as
    // INT and "DOUBLE PRECISION" as DOUBLE.
    if (const auto it = fixed.constFind(base.section(u' ', 0, 0)); it != fixed.cend())
        return {*it, *it};
    // Character types count 4 bytes per character. Example: "CHAR(10)" is 40 bytes, giving
    // RowSize{41, 41}.
    if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER") || base == QLatin1String("NCHAR") ||
        base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") ||
        base == QLatin1String("CHARACTER VARYING") || base == QLatin1String("NATIONAL VARCHAR"))
        return variable(4 * std::max<qint64>(n, 1));
    if (base == QLatin1String("BINARY") || base == QLatin1String("VARBINARY"))
        return variable(std::max<qint64>(n, 1));
    // TEXT, BLOB and JSON types count 20 bytes in the row and 12 toward the 65,535 limit, whatever
    // their length argument.
    if (base.endsWith(QLatin1String("TEXT")) || base.endsWith(QLatin1String("BLOB")) || base == QLatin1String("JSON"))
        return {20, 12};
    // An unrecognised type, or text the regex cannot read, counts zero bytes, so it never makes a
    // row too large.
    return {};
}

// A name of only whitespace counts as empty.
bool blank(const QString& name)
{
    return name.trimmed().isEmpty();
}

} // namespace

// Warnings come out in table order. Within a table they run: name, column count, row size, then
// each column's name and type. Duplicates are reported against the first table or column that took
// the key. tableByKey holds pointers into `tables`, which stays unchanged for the whole loop.
std::vector<SqlWarning> checkSqlForErd(const ErdCanvasData& data, SqlDbType type)
{
    std::vector<SqlWarning> warnings;
    auto warn = [&warnings](SqlWarning::Kind kind, const QString& table, const std::optional<QString>& column,
                            const QString& message) {
        warnings.push_back({kind, table, column, message});
    };
    const QList<Table> tables = tablesOf(data);
    QHash<QString, const Table*> tableByKey;
    for (const Table& t : tables) {
        const auto what = [](const Table& other) {
            return other.junction ? QStringLiteral("N:N 중간 테이블 '%1'").arg(other.name)
                                  : QStringLiteral("'%1' 테이블").arg(other.name);
        };
        // A blank table name is reported once and skips the length and duplicate checks, so two
        // blank tables do not warn as duplicates.
        if (blank(t.name)) {
            warn(SqlWarning::Kind::emptyName, t.name, std::nullopt, QStringLiteral("테이블 이름이 비어 있습니다."));
        } else {
            const QString written = sqlWrittenName(type, t.name);
            // The Oracle constraint name is checked only when the table name itself fits, so a
            // long name gives one warning, not two; junction tables are left out of that check.
            const QString tooLong = lengthProblem(written, type);
            if (!tooLong.isEmpty())
                warn(SqlWarning::Kind::nameTooLong, t.name, std::nullopt, tooLong);
            else if (type == SqlDbType::oracle && t.keyed && !t.junction &&
                     !lengthProblem(sqlOracleKeyConstraint(t.name), type).isEmpty())
                warn(SqlWarning::Kind::nameTooLong, t.name, std::nullopt,
                     QStringLiteral("기본 키 제약 이름(PK_ + 테이블 이름)이 %1바이트로 Oracle 한도(128바이트)를 "
                                    "넘습니다. 실행하면 오류가 납니다.")
                         .arg(sqlOracleKeyConstraint(t.name).toUtf8().size()));
            const QString key = nameKey(t.name, type);
            // The first table with a key stays in the map, and every later one warns against it
            // without being inserted. Example: three clashing names give two warnings, both naming
            // the first.
            if (const Table* earlier = tableByKey.value(key))
                warn(SqlWarning::Kind::duplicateName, t.name, std::nullopt,
                     sameNameMessage(earlier->name, t.name, what(*earlier), type));
            else
                tableByKey.insert(key, &t);
        }
        // An empty table is reported for every dialect, SQLite included; only the wording differs
        // for PostgreSQL.
        if (t.columns.isEmpty())
            warn(SqlWarning::Kind::noColumns, t.name, std::nullopt,
                 type == SqlDbType::postgresql
                     ? QStringLiteral("열이 하나도 없습니다. PostgreSQL은 열 없는 테이블을 만들지만 데이터를 담을 수 "
                                      "없습니다.")
                     : QStringLiteral("열이 하나도 없습니다. %1은(는) 열 없는 CREATE TABLE을 받지 않습니다.")
                           .arg(sqlDbLabel(type)));

        // The header bytes go into `inRow` only. Example: 33 CHAR(63) columns are 252 bytes each,
        // stored as 253. The header is 5 + (33 + 7) / 8 = 10, so inRow is 8,359 against 8,126 and
        // the warning quotes 8359 and the 8126 limit.
        if (type == SqlDbType::mysql && !t.columns.isEmpty()) {
            // The record header: 5 bytes and a bit per column that may be NULL.
            RowSize row{5 + (t.columns.size() + 7) / 8, 0};
            for (const Column& c : t.columns) {
                const RowSize size = columnSize(c.type);
                row.inRow += size.inRow;
                row.whole += size.whole;
            }
            // The message quotes the larger of the two sums. It names the 65,535 limit if `whole`
            // passed it, otherwise InnoDB's, both written in the C locale's number format.
            if (row.inRow > kInnoDbRowLimit || row.whole > kMySqlRowLimit)
                warn(SqlWarning::Kind::rowTooLarge, t.name, std::nullopt,
                     QStringLiteral("열을 모두 최대 길이로 채운 행이 약 %1바이트로, MySQL/MariaDB(InnoDB)의 한 행 "
                                    "한도(%2바이트)를 넘습니다. 실행하면 \"Row size too large\" 오류가 납니다. 긴 "
                                    "문자열 열은 TEXT로 바꾸세요.")
                         .arg(QLocale::c().toString(std::max(row.inRow, row.whole)),
                              QLocale::c().toString(row.whole > kMySqlRowLimit ? kMySqlRowLimit : kInnoDbRowLimit)));
        }

        // Column names are compared within one table only; the map starts empty for each table.
        QHash<QString, const Column*> columnByKey;
        for (const Column& c : t.columns) {
            // A blank column name skips the length and duplicate checks, but its type is still
            // checked below.
            if (blank(c.name)) {
                warn(SqlWarning::Kind::emptyName, t.name, c.name, QStringLiteral("열 이름이 비어 있습니다."));
            } else {
                const QString written = sqlWrittenName(type, c.name);
                const QString tooLong = lengthProblem(written, type);
                if (!tooLong.isEmpty())
                    warn(SqlWarning::Kind::nameTooLong, t.name, c.name, tooLong);
                const QString key = nameKey(c.name, type);
                if (const Column* earlier = columnByKey.value(key))
                    warn(SqlWarning::Kind::duplicateName, t.name, c.name,
                         sameNameMessage(earlier->name, c.name, QStringLiteral("'%1' 열").arg(earlier->name), type));
                else
                    columnByKey.insert(key, &c);
            }
            if (c.checkType) {
                // A stand-in column's type is the generator's, not the user's: the way out is a key.
                QString problem = typeProblem(c.type, type, c.keyless.isEmpty());
                if (!problem.isEmpty() && !c.keyless.isEmpty())
                    problem +=
                        QStringLiteral(" 기본 키가 없는 '%1' 쪽 열이라 %2(으)로 만들어졌습니다. '%1'에 기본 키를 "
                                       "정하면 그 키의 타입을 따릅니다.")
                            .arg(c.keyless, c.type);
                if (!problem.isEmpty())
                    warn(SqlWarning::Kind::unknownType, t.name, c.name, problem);
            }
        }
    }
    return warnings;
}

} // namespace ondrel
