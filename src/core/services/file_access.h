#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ondrel {

// The platform's file dialogs. The app uses QFileDialog; tests give their own answers.
class FileAccess
{
public:
    virtual ~FileAccess() = default;

    // False where the platform has no save dialog; exports then go to the home folder unasked.
    virtual bool hasSaveDialog() const { return true; }
    // Asks where to save; nullopt when the user cancels.
    virtual void chooseSavePath(const QString& title, const QString& suggestedName, const QString& extension,
                                std::function<void(std::optional<QString>)> done) = 0;
    // Asks for one file to open; nullopt when the user cancels.
    virtual void chooseOpenPath(const QString& title, const QString& extension,
                                std::function<void(std::optional<QString>)> done) = 0;
    // Asks for a folder (to write files into, or to read); nullopt when the user cancels or the
    // platform has no such dialog.
    virtual void chooseFolder(const QString& title, std::function<void(std::optional<QString>)> done)
    {
        Q_UNUSED(title);
        done(std::nullopt);
    }
};

// The outcome of writing a file: the path written, none when cancelled; `error` says why it failed.
struct FileResult
{
    std::optional<QString> path;
    std::optional<QString> error;
};

// The outcome of reading a file: its bytes as they are (validated when parsed), none when cancelled.
struct ReadResult
{
    std::optional<std::string> text;
    std::optional<QString> error;
};

// Writes `json` (UTF-8) to a path the user picks, replacing the file whole. `done` gets the path, or
// nothing when cancelled, or the reason the write failed.
void saveJsonFile(FileAccess& files, const QString& fileName, const std::string& json,
                  std::function<void(FileResult)> done);
// Reads the whole of a file the user picks. `done` gets the text, nothing when cancelled, or the reason.
void pickAndReadJsonFile(FileAccess& files, std::function<void(ReadResult)> done);
// Asks for the JSON file to read, as pickAndReadJsonFile does, without reading it: `done` gets the
// path, or nothing when cancelled.
void pickJsonFile(FileAccess& files, std::function<void(std::optional<QString>)> done);
// Reads a picked file as pickAndReadJsonFile does, on any thread.
ReadResult readJsonFile(const QString& path);

// Asks where to save a file, or takes the home folder where there is no save dialog; `done` gets
// the path, or nothing when cancelled.
void chooseSaveTarget(FileAccess& files, const QString& title, const QString& fileName, const QString& extension,
                      std::function<void(std::optional<QString>)> done);
// The same as saveJsonFile for any kind of file: the dialog's title and the extension it filters on.
void saveTextFile(FileAccess& files, const QString& title, const QString& fileName, const QString& extension,
                  std::string text, std::function<void(FileResult)> done);
void pickFile(FileAccess& files, const QString& title, const QString& extension,
              std::function<void(std::optional<QString>)> done);

// Where an export goes when there is no save dialog: USERPROFILE, else HOME, else the temporary
// folder, joined to the name with the platform's separator.
QString fallbackExportPath(const QString& fileName);

// Writes and reads whole files; the error texts name the path.
std::optional<QString> writeWholeFile(const QString& path, const std::string& data);
std::optional<std::string> readWholeFile(const QString& path, QString* error);

} // namespace ondrel
