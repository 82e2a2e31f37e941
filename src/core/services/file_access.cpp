/*
 * Turns a dialog's answer into a path and then writes or reads that whole file, passing the
 * outcome to a callback. Saving goes from saveJsonFile through saveTextFile to chooseSaveTarget,
 * which asks FileAccess or, without a save dialog, takes fallbackExportPath, and ends in
 * writeWholeFile. Reading goes from pickAndReadJsonFile through pickJsonFile and pickFile to
 * readJsonFile and readWholeFile. The file work runs inside the callback FileAccess calls, so it
 * happens on whatever thread FileAccess answers on.
 */
#include "file_access.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <memory>

namespace ondrel {

namespace {
const QString kSaveTitle = QStringLiteral("Ondrel 데이터 내보내기");
const QString kOpenTitle = QStringLiteral("Ondrel 데이터 불러오기");
const QString kExtension = QStringLiteral("json");
} // namespace

QString fallbackExportPath(const QString& fileName)
{
    // USERPROFILE wins over HOME, then the temporary folder: with USERPROFILE unset and
    // HOME=/home/me, "a.json" gives /home/me/a.json.
    QString home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::tempPath();
    return QDir::toNativeSeparators(QDir(home).filePath(fileName));
}

std::optional<QString> writeWholeFile(const QString& path, const std::string& data)
{
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    // A short write counts as a failure too; without commit() QSaveFile drops its temporary file,
    // so the target keeps its old content.
    if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return std::nullopt;
}

// `error` must point at a QString; it is written only when nullopt is returned.
std::optional<std::string> readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Read straight into the string: a large file is held once, not once more as a QByteArray.
    std::string text;
    const qint64 size = file.size();
    if (size > 0 && !file.isSequential()) {
        // Sized up front and then shrunk to what was read: a 10-byte file that shrinks to 6 while
        // being read gives 6 bytes from read(), then 0, so the string ends at 6.
        text.resize(static_cast<std::size_t>(size));
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(text.data() + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        text.resize(static_cast<std::size_t>(got));
    }
    // What is left (a file that grew, or one with no size, such as a pipe) is read to its end.
    const QByteArray rest = file.readAll();
    text.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    // A read error left on the device fails the whole call instead of returning part of the file.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return text;
}

void chooseSaveTarget(FileAccess& files, const QString& title, const QString& fileName, const QString& extension,
                      std::function<void(std::optional<QString>)> done)
{
    if (!files.hasSaveDialog())
        return done(fallbackExportPath(fileName));
    files.chooseSavePath(title, fileName, extension, [done](std::optional<QString> path) {
        // An empty answer is treated like a cancel, so done never receives an empty path.
        if (!path || path->isEmpty())
            return done(std::nullopt);
        done(path);
    });
}

void saveTextFile(FileAccess& files, const QString& title, const QString& fileName, const QString& extension,
                  std::string text, std::function<void(FileResult)> done)
{
    // Held through a shared pointer, so copies of the callback that waits on the dialog share one
    // text instead of each copying it.
    auto shared = std::make_shared<const std::string>(std::move(text));
    chooseSaveTarget(files, title, fileName, extension, [shared, done](std::optional<QString> path) {
        // Cancelled: a FileResult with neither a path nor an error.
        if (!path)
            return done({});
        if (auto error = writeWholeFile(*path, *shared))
            return done({std::nullopt, error});
        done({path, std::nullopt});
    });
}

void saveJsonFile(FileAccess& files, const QString& fileName, const std::string& json,
                  std::function<void(FileResult)> done)
{
    saveTextFile(files, kSaveTitle, fileName, kExtension, json, std::move(done));
}

void pickFile(FileAccess& files, const QString& title, const QString& extension,
              std::function<void(std::optional<QString>)> done)
{
    files.chooseOpenPath(title, extension, [done](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return done(std::nullopt);
        done(path);
    });
}

void pickJsonFile(FileAccess& files, std::function<void(std::optional<QString>)> done)
{
    pickFile(files, kOpenTitle, kExtension, std::move(done));
}

ReadResult readJsonFile(const QString& path)
{
    QString error;
    auto text = readWholeFile(path, &error);
    if (!text)
        return {std::nullopt, error};
    return {std::move(text), std::nullopt};
}

void pickAndReadJsonFile(FileAccess& files, std::function<void(ReadResult)> done)
{
    // A cancel reaches done as a ReadResult with neither text nor error.
    pickJsonFile(files, [done](std::optional<QString> path) { done(path ? readJsonFile(*path) : ReadResult{}); });
}

} // namespace ondrel
