/*
 * Turns technical failure texts from the file, reader and storage code into Korean messages for
 * people, each paired with the technical text cut short for details. It matches the English
 * wording by prefix, substring or regular expression, so changes to those source texts change
 * which message is chosen. documentReason breaks reader messages into a thing, a key and a
 * problem, and translates the thing and the problem through fixed tables. The import, export, save
 * and store-open functions choose a message by keywords, and reportExport shows an export's
 * outcome as a toast.
 */
#include "error_text.h"

#include "core/services/file_access.h"
#include "overlay/toast.h"

#include <QRegularExpression>

namespace ondrel {

namespace {

// Long technical reasons (a parse error can quote much of a file) are cut for the tooltip.
QString shortDetails(const QString& technical)
{
    constexpr int kMax = 400;
    // Text longer than 400 characters becomes its first 400 plus "…", which makes 401 characters.
    return technical.size() <= kMax ? technical : technical.left(kMax) + QStringLiteral("…");
}

bool isJsonSyntaxError(const QString& technical)
{
    // This is a case-sensitive prefix check, so the wording must start the text exactly.
    return technical.startsWith(QLatin1String("not valid JSON"));
}

// File system reasons come as "path: reason" from the file helpers.
bool isFileSystemError(const QString& technical)
{
    static const QStringList kReasons = {QStringLiteral("No such file"),          QStringLiteral("Permission denied"),
                                         QStringLiteral("Is a directory"),        QStringLiteral("No space left"),
                                         QStringLiteral("Read-only file system"), QStringLiteral("Unknown error")};
    // The reasons are matched anywhere in the text and without regard to case, so a match in the
    // path part also counts.
    for (const QString& r : kReasons)
        if (technical.contains(r, Qt::CaseInsensitive))
            return true;
    return false;
}

// The thing a reader names ("an entity", "element \"e1\"", "The canvas"), in Korean.
QString thingInKorean(const QString& where)
{
    static const QList<std::pair<QLatin1String, QString>> kThings = {
        {QLatin1String("element"), QStringLiteral("요소")},
        {QLatin1String("entity"), QStringLiteral("엔터티")},
        {QLatin1String("field"), QStringLiteral("컬럼")},
        {QLatin1String("relation"), QStringLiteral("관계")},
        {QLatin1String("block"), QStringLiteral("블록")},
        {QLatin1String("page"), QStringLiteral("페이지")},
        {QLatin1String("The canvas"), QStringLiteral("그림")},
        {QLatin1String("The diagram"), QStringLiteral("다이어그램")},
    };
    // An optional article, a word, a space and a quoted name. "element \"e1\"" gives the kind
    // "element" and keeps "\"e1\"". "an entity" has no quote, so the whole text is used as the
    // kind.
    static const QRegularExpression named(QStringLiteral("^(?:an? )?(\\w+) (\".*\")$"));
    const auto m = named.match(where);
    const QString kind = m.hasMatch() ? m.captured(1) : where;
    for (const auto& [english, korean] : kThings) {
        // Bare or article-led forms are compared with the whole text; table order decides the
        // first match.
        if (kind == english || where == english || where == QLatin1String("a ") + english ||
            where == QLatin1String("an ") + english)
            return m.hasMatch() ? korean + QLatin1Char(' ') + m.captured(2) : korean;
    }
    // Anything unknown becomes a generic phrase for the stored content.
    return QStringLiteral("저장된 내용");
}

QString problemInKorean(const QString& problem)
{
    static const QList<std::pair<QLatin1String, QString>> kProblems = {
        {QLatin1String("is missing"), QStringLiteral("값이 없습니다")},
        {QLatin1String("must be text"), QStringLiteral("값은 텍스트여야 합니다")},
        {QLatin1String("must be true or false"), QStringLiteral("값은 true 또는 false여야 합니다")},
        {QLatin1String("must be an integer"), QStringLiteral("값은 정수여야 합니다")},
        {QLatin1String("must be a number"), QStringLiteral("값은 숫자여야 합니다")},
        {QLatin1String("is too large"), QStringLiteral("값이 너무 큽니다")},
        {QLatin1String("must be an array"), QStringLiteral("값은 목록(배열)이어야 합니다")},
        {QLatin1String("must be an array of texts"), QStringLiteral("값은 텍스트 목록이어야 합니다")},
        {QLatin1String("must hold only texts"), QStringLiteral("값에는 텍스트만 있어야 합니다")},
        {QLatin1String("must be a date-time text"), QStringLiteral("값은 날짜와 시각이어야 합니다")},
        {QLatin1String("is not an ISO 8601 date-time"), QStringLiteral("값이 올바른 날짜와 시각이 아닙니다")},
    };
    // Only whole-text equality counts, so "must be an array" never matches "must be an array of
    // texts".
    for (const auto& [english, korean] : kProblems)
        if (problem == english)
            return korean;
    return QStringLiteral("값이 올바르지 않습니다");
}

} // namespace

QString documentReason(const QString& technical)
{
    // Empty in, empty out, so callers can pass an absent reason straight through.
    if (technical.isEmpty())
        return {};
    if (isJsonSyntaxError(technical)) {
        QString message = QStringLiteral("저장된 텍스트가 올바른 JSON이 아닙니다");
        // The line and column numbers are carried over as they are, in parentheses.
        static const QRegularExpression at(QStringLiteral("line (\\d+), column (\\d+)"));
        if (const auto m = at.match(technical); m.hasMatch())
            message += QStringLiteral(" (%1행 %2열)").arg(m.captured(1), m.captured(2));
        return message + QLatin1Char('.');
    }
    // "<thing>: \"<key>\" <problem>", or "\"<key>\" <problem>" for the document itself.
    static const QRegularExpression field(QStringLiteral("^(?:(.*): )?(\"[^\"]*\") (is .*|must .*)$"));
    // For example, `element "e1": "x" must be a number` gives thing "element \"e1\"", key "\"x\""
    // and problem "must be a number". These become the element word plus "e1", the possessive,
    // "x", and the number phrase.
    if (const auto m = field.match(technical); m.hasMatch()) {
        const QString thing =
            m.captured(1).isEmpty() ? QString() : thingInKorean(m.captured(1)) + QStringLiteral("의 ");
        return QStringLiteral("%1%2 %3.").arg(thing, m.captured(2), problemInKorean(m.captured(3)));
    }
    // For example, "The canvas must be a JSON object, not an array" names the canvas as the badly
    // shaped thing.
    static const QRegularExpression object(QStringLiteral("^(.*) must be a JSON object, not .+$"));
    if (const auto m = object.match(technical); m.hasMatch())
        return QStringLiteral("%1의 형식이 JSON 객체가 아닙니다.").arg(thingInKorean(m.captured(1)));
    // Any other wording falls back to a generic format message.
    return QStringLiteral("저장된 내용의 형식이 올바르지 않습니다.");
}

UserError importError(const QString& technical)
{
    // The order matters: JSON syntax first, then file system reasons, then storage words. For
    // example, "database is locked" reports that the imported data could not be stored and the
    // workspace is unchanged. Anything else is reported as a wrong or damaged file.
    QString message;
    if (isJsonSyntaxError(technical)) {
        message = QStringLiteral("파일을 읽을 수 없습니다: JSON 형식이 아닙니다");
        static const QRegularExpression at(QStringLiteral("line (\\d+), column (\\d+)"));
        if (const auto m = at.match(technical); m.hasMatch())
            message += QStringLiteral(" (%1행 %2열)").arg(m.captured(1), m.captured(2));
    } else if (isFileSystemError(technical)) {
        message = QStringLiteral("파일을 열 수 없습니다. 파일이 있는지, 읽을 권한이 있는지 확인하세요.");
    } else if (technical.contains(QLatin1String("store"), Qt::CaseInsensitive) ||
               technical.contains(QLatin1String("database"), Qt::CaseInsensitive) ||
               technical.contains(QLatin1String("disk"), Qt::CaseInsensitive)) {
        message = QStringLiteral("불러온 데이터를 저장하지 못했습니다. 현재 작업 공간은 그대로입니다.");
    } else {
        message = QStringLiteral("파일을 읽을 수 없습니다: Ondrel 작업 공간 파일이 아니거나 내용이 손상되었습니다");
    }
    return {message, shortDetails(technical)};
}

UserError exportError(const QString& technical)
{
    QString message = QStringLiteral("파일을 저장하지 못했습니다.");
    // Export hints are chosen by keyword; with no known keyword, the message suggests another
    // place or name.
    if (technical.contains(QLatin1String("No space left"), Qt::CaseInsensitive))
        message += QStringLiteral(" 디스크 공간이 부족합니다.");
    else if (technical.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive) ||
             technical.contains(QLatin1String("Read-only"), Qt::CaseInsensitive))
        message += QStringLiteral(" 이 위치에 쓸 권한이 없습니다. 다른 위치를 고르세요.");
    else
        message += QStringLiteral(" 다른 위치나 이름으로 다시 시도하세요.");
    return {message, shortDetails(technical)};
}

void reportExport(const QWidget* anchor, const FileResult& result)
{
    // An error takes priority over a path; with neither, no toast is shown.
    if (result.error) {
        const UserError e = exportError(*result.error);
        showErrorToast(anchor, e.message, QStringLiteral("내보내기 실패"), e.details);
    } else if (result.path) {
        showTopRightToast(anchor, QStringLiteral("저장됐습니다: ") + *result.path, QStringLiteral("저장 완료"));
    }
}

UserError saveError(const QString& technical)
{
    QString message = QStringLiteral("작업 공간을 저장하지 못했습니다. 내용은 아직 메모리에 있습니다.");
    // The base message says the content is still in memory; a keyword may add a hint after it.
    // "while Ondrel was running" below is matched case-sensitively.
    if (technical.contains(QLatin1String("full"), Qt::CaseInsensitive) ||
        technical.contains(QLatin1String("No space"), Qt::CaseInsensitive))
        message += QStringLiteral(" 디스크 공간이 부족합니다.");
    else if (technical.contains(QLatin1String("read-only"), Qt::CaseInsensitive) ||
             technical.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        message += QStringLiteral(" 저장소를 쓸 수 없습니다. 내보내기로 사본을 남길 수 있습니다.");
    else if (technical.contains(QLatin1String("while Ondrel was running")))
        message += QStringLiteral(" 실행 중에 저장소 파일이 바뀌었거나 지워졌습니다. 내보내기로 사본을 남기세요.");
    return {message, shortDetails(technical)};
}

UserError storeOpenError(const QString& technical)
{
    // Each branch is a prefix check. Unlike the lock failure, the last two branches also put the
    // full technical text in the message itself, uncut.
    if (technical.startsWith(QLatin1String("cannot lock the store")))
        return {QStringLiteral("저장소 폴더에 잠금 파일을 만들지 못했습니다. 폴더에 쓸 권한이 있는지 확인하세요."),
                shortDetails(technical)};
    if (technical.startsWith(QLatin1String("cannot create")))
        return {QStringLiteral("저장소를 만들지 못했습니다. 폴더에 쓸 권한이 있는지 확인하세요: %1").arg(technical),
                shortDetails(technical)};
    return {QStringLiteral("저장소를 열지 못했습니다: %1").arg(technical), shortDetails(technical)};
}

} // namespace ondrel
