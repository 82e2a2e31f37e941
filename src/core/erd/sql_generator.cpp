/*
 * Turns a diagram into a CREATE TABLE script for one of five SQL dialects, and holds the helpers
 * that name the dialects and lay out N:N junction tables. generateSqlFromErd writes a header, then
 * one table per entity in entity order, then one junction table per N:N relation whose two
 * entities resolve, then a comment list of the other relations. Every identifier goes through
 * Quoter, and every user text put into a "--" line goes through commentText, so no name or note
 * can close a quoted identifier or a comment early. The junction layout comes only from
 * sqlJunctionTable, so its callers see the same names the script uses.
 */
#include "sql_generator.h"

#include <QStringList>

namespace ondrel {

namespace {

// Identifiers for one dialect: the closing delimiter doubled inside, so any name stays one identifier.
class Quoter
{
public:
    explicit Quoter(SqlDbType type) : m_type(type) {}

    // Oracle names are upper-cased by sqlWrittenName before quoting, so a stored "user" is written
    // "USER"; the other dialects keep the stored case.
    QString operator()(const QString& name) const
    {
        switch (m_type) {
        case SqlDbType::mysql: return wrap(name, u'`', u'`');
        case SqlDbType::postgresql:
        case SqlDbType::sqlite: return wrap(name, u'"', u'"');
        case SqlDbType::oracle: return wrap(sqlWrittenName(m_type, name), u'"', u'"');
        case SqlDbType::sqlserver: return wrap(name, u'[', u']');
        }
        // Reached only for a value outside the five enumerators; the name then goes out unquoted.
        return name;
    }

private:
    // Only the closing delimiter needs escaping, because the engine ends the identifier only
    // there: wrap("a]b", '[', ']') gives "[a]]b]", and a MySQL name a`b becomes `a``b`.
    static QString wrap(QString name, char16_t open, char16_t close)
    {
        name.replace(QChar(close), QString(2, QChar(close)));
        return QChar(open) + name + QChar(close);
    }

    SqlDbType m_type;
};

// Text inserted into a "-- " comment line: each line break continues the comment on a new line.
QString commentText(QString text)
{
    // CRLF is folded first so it makes one break, not two; lone CR, U+2028 and U+2029 also count
    // as breaks. "a\r\nb" becomes "a\n-- b", so no part of the text can leave the comment and run
    // as SQL.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\n-- "));
    return text;
}

QString stringLiteral(QString text)
{
    // Quotes are doubled, so O'Neil becomes 'O''Neil'; used for the PostgreSQL COMMENT ON values.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QList<const ErdField*> keyFields(const ErdEntity& e)
{
    // Pointers into e.fields in field order; they stay valid only while that entity is not
    // changed.
    QList<const ErdField*> keys;
    for (const ErdField& f : e.fields)
        if (f.isPrimary)
            keys << &f;
    return keys;
}

// Key fields give columns named by the lower-cased entity name, "_" and the lower-cased key name,
// with the key's type. Student with key Id gives "student_id" of Id's type, referencing Id. With
// no key, one BIGINT "<entity>_id" column is written and referenced stays empty, so the generator
// writes no foreign key for that side.
SqlJunctionSide junctionSide(const ErdEntity& e, const QStringList& taken)
{
    SqlJunctionSide side;
    const QList<const ErdField*> keys = keyFields(e);
    if (keys.isEmpty()) {
        side.columns << e.name.toLower() + QStringLiteral("_id");
        side.types << QStringLiteral("BIGINT");
    }
    for (const ErdField* k : keys) {
        side.columns << e.name.toLower() + QLatin1Char('_') + k->name.toLower();
        side.types << k->type;
        side.referenced << k->name;
    }
    // A column named like one of the other side's (an entity related to itself) is numbered.
    for (QString& c : side.columns) {
        const QString base = c;
        // For Person related to itself, fromSide already holds person_id, so this side's person_id
        // becomes person_id_2, or person_id_3 if that is taken too. The comparison ignores case,
        // so Person_ID would also clash.
        for (int n = 2; taken.contains(c, Qt::CaseInsensitive); ++n)
            c = base + QLatin1Char('_') + QString::number(n);
    }
    return side;
}

} // namespace

QString sqlDbLabel(SqlDbType type)
{
    switch (type) {
    case SqlDbType::mysql: return QStringLiteral("MySQL");
    case SqlDbType::postgresql: return QStringLiteral("PostgreSQL");
    case SqlDbType::sqlite: return QStringLiteral("SQLite");
    case SqlDbType::oracle: return QStringLiteral("Oracle");
    case SqlDbType::sqlserver: return QStringLiteral("SQL Server");
    }
    return QString();
}

QString sqlDbIcon(SqlDbType type)
{
    switch (type) {
    case SqlDbType::mysql: return QStringLiteral("🐬");
    case SqlDbType::postgresql: return QStringLiteral("🐘");
    case SqlDbType::sqlite: return QStringLiteral("📦");
    case SqlDbType::oracle: return QStringLiteral("🔶");
    case SqlDbType::sqlserver: return QStringLiteral("🪟");
    }
    return QString();
}

QString sqlDbName(SqlDbType type)
{
    switch (type) {
    case SqlDbType::mysql: return QStringLiteral("mysql");
    case SqlDbType::postgresql: return QStringLiteral("postgresql");
    case SqlDbType::sqlite: return QStringLiteral("sqlite");
    case SqlDbType::oracle: return QStringLiteral("oracle");
    case SqlDbType::sqlserver: return QStringLiteral("sqlserver");
    }
    return QString();
}

std::optional<SqlDbType> sqlDbFromName(const QString& name)
{
    // An exact, case-sensitive match against sqlDbName: "mysql" gives mysql, and "MySQL" gives
    // none.
    for (const SqlDbType t :
         {SqlDbType::mysql, SqlDbType::postgresql, SqlDbType::sqlite, SqlDbType::oracle, SqlDbType::sqlserver})
        if (sqlDbName(t) == name)
            return t;
    return std::nullopt;
}

QString sqlWrittenName(SqlDbType type, const QString& name)
{
    return type == SqlDbType::oracle ? name.toUpper() : name;
}

QString sqlOracleKeyConstraint(const QString& tableName)
{
    // The name is built from the stored table name and is not quoted here; the generator escapes
    // and quotes it itself.
    return QStringLiteral("PK_") + tableName.toUpper();
}

std::optional<SqlJunctionTable> sqlJunctionTable(const ErdCanvasData& data, const ErdRelation& relation)
{
    if (relation.relationType != ErdRelationType::manyToMany)
        return std::nullopt;
    const ErdEntity* a = data.findEntity(relation.fromEntityId);
    const ErdEntity* b = data.findEntity(relation.toEntityId);
    if (!a || !b)
        return std::nullopt;
    // The name keeps the entities' stored case, while the column names are lower-cased. fromSide
    // is built with nothing taken and toSide avoids fromSide's columns, so in a self-relation only
    // the to side is renumbered.
    SqlJunctionTable table{a, b, a->name + QLatin1Char('_') + b->name, junctionSide(*a, {}), {}};
    table.toSide = junctionSide(*b, table.fromSide.columns);
    return table;
}

QString generateSqlFromErd(const ErdCanvasData& data, SqlDbType type)
{
    // An empty entity list gives this single line with no header, even if the diagram has
    // relations.
    if (data.entities.isEmpty())
        return QStringLiteral("-- 엔티티가 없습니다.");

    const Quoter qi(type);
    QString out;
    auto line = [&out](const QString& text) {
        out += text;
        out += QLatin1Char('\n');
    };

    line(QStringLiteral("-- Generated by Ondrel ERD"));
    line(QStringLiteral("-- Database: ") + sqlDbLabel(type));
    // This count covers entity tables only; junction tables written later are not counted.
    line(QStringLiteral("-- Tables: ") + QString::number(data.entities.size()));

    for (const ErdEntity& entity : data.entities) {
        line(QString());
        if (!entity.comment.isEmpty())
            line(QStringLiteral("-- ") + commentText(entity.comment));
        // Only entity tables get the [dbo]. schema prefix on SQL Server; junction tables are
        // written without it.
        line(QStringLiteral("CREATE TABLE ") + (type == SqlDbType::sqlserver ? QStringLiteral("[dbo].") : QString()) +
             qi(entity.name) + QStringLiteral(" ("));

        QStringList body;
        QStringList keys;
        // Columns keep field order. The key is written as one table-level PRIMARY KEY over every
        // key field in that order, so a composite key becomes a single constraint.
        for (const ErdField& f : entity.fields) {
            body << QStringLiteral("  ") + qi(f.name) + QLatin1Char(' ') + f.type +
                        (f.isNullable ? QString() : QStringLiteral(" NOT NULL"));
            if (f.isPrimary)
                keys << qi(f.name);
        }
        if (!keys.isEmpty()) {
            const QString columns = keys.join(QStringLiteral(", "));
            // Oracle's key gets a named constraint, quoted here by hand, so its double quotes are
            // doubled just as Quoter would double them. Table Order gives CONSTRAINT "PK_ORDER".
            if (type == SqlDbType::oracle) {
                QString constraint = sqlOracleKeyConstraint(entity.name);
                constraint.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                body << QStringLiteral("  CONSTRAINT \"") + constraint + QStringLiteral("\" PRIMARY KEY (") + columns +
                            QLatin1Char(')');
            } else {
                body << QStringLiteral("  PRIMARY KEY (") + columns + QLatin1Char(')');
            }
        }
        // Joining with ",\n" leaves no comma after the last item. An entity with no fields and no
        // key gets an empty body.
        line(body.join(QStringLiteral(",\n")));
        line(QStringLiteral(")") +
             (type == SqlDbType::mysql ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : QString()) +
             QLatin1Char(';'));

        // Only PostgreSQL receives field comments. The other dialects drop them, while an entity
        // comment goes out as a "--" line in every dialect.
        if (type == SqlDbType::postgresql)
            for (const ErdField& f : entity.fields)
                if (!f.comment.isEmpty())
                    line(QStringLiteral("COMMENT ON COLUMN ") + qi(entity.name) + QLatin1Char('.') + qi(f.name) +
                         QStringLiteral(" IS ") + stringLiteral(f.comment) + QLatin1Char(';'));
    }

    // Junction tables follow all entity tables, so each REFERENCES names a table already created
    // above.
    for (const ErdRelation& rel : data.relations) {
        const auto junction = sqlJunctionTable(data, rel);
        if (!junction)
            continue;
        const ErdEntity* a = junction->from;
        const ErdEntity* b = junction->to;
        const SqlJunctionSide& sideA = junction->fromSide;
        const SqlJunctionSide& sideB = junction->toSide;
        auto quoted = [&qi](const QStringList& names) {
            QStringList out;
            for (const QString& n : names)
                out << qi(n);
            return out.join(QStringLiteral(", "));
        };

        line(QString());
        line(QStringLiteral("-- N:N 중간 테이블: ") + commentText(a->name) + QStringLiteral(" <-> ") +
             commentText(b->name));
        // A foreign key needs a key to point at; without one the engines refuse the whole table.
        // An entity related to itself is both sides, and is named once.
        const QList<const ErdEntity*> sides = b == a ? QList<const ErdEntity*>{a} : QList<const ErdEntity*>{a, b};
        for (const ErdEntity* side : sides)
            if (keyFields(*side).isEmpty())
                line(QStringLiteral("-- ") + commentText(side->name) +
                     QStringLiteral(": 기본 키가 없어 FOREIGN KEY를 만들지 않습니다"));
        line(QStringLiteral("CREATE TABLE ") + qi(junction->name) + QStringLiteral(" ("));
        QStringList body;
        // From-side columns come first, then to-side ones, all NOT NULL, with types as
        // junctionSide copied them.
        for (const SqlJunctionSide* side : {&sideA, &sideB})
            for (int i = 0; i < side->columns.size(); ++i)
                body << QStringLiteral("  ") + qi(side->columns[i]) + QLatin1Char(' ') + side->types[i] +
                            QStringLiteral(" NOT NULL");
        // The key spans every column of both sides, so a given pair of rows can be linked only
        // once.
        body << QStringLiteral("  PRIMARY KEY (") + quoted(sideA.columns + sideB.columns) + QLatin1Char(')');
        for (const auto& [side, entity] : {std::pair{&sideA, a}, std::pair{&sideB, b}})
            if (!side->referenced.isEmpty())
                body << QStringLiteral("  FOREIGN KEY (") + quoted(side->columns) + QStringLiteral(") REFERENCES ") +
                            qi(entity->name) + QLatin1Char('(') + quoted(side->referenced) + QLatin1Char(')');
        line(body.join(QStringLiteral(",\n")));
        line(QStringLiteral(");"));
    }

    // The heading is written before the first non-N:N relation, so a diagram with only N:N
    // relations ends without this section. A relation whose entities do not resolve still brings
    // the heading but writes no line.
    bool headed = false;
    for (const ErdRelation& rel : data.relations) {
        if (rel.relationType == ErdRelationType::manyToMany)
            continue;
        if (!headed) {
            line(QString());
            line(QStringLiteral("-- 관계 (FK 컬럼을 직접 정의한 경우 참고하세요)"));
            headed = true;
        }
        const ErdEntity* a = data.findEntity(rel.fromEntityId);
        const ErdEntity* b = data.findEntity(rel.toEntityId);
        if (a && b)
            line(QStringLiteral("-- ") + commentText(a->name) + QLatin1Char(' ') +
                 erdRelationTypeLabel(rel.relationType) + QLatin1Char(' ') + commentText(b->name));
    }
    return out;
}

} // namespace ondrel
