/*
 * Answers file-access requests with QFileDialog without blocking: each request builds a dialog
 * parented to the stored window, sets it up for saving, opening or picking a folder, and opens it
 * window-modal. The answer comes later through the finished signal, which hands the callback the
 * first selected path or nothing. Each dialog deletes itself on close, so no caller owns it.
 */
#include "qt_file_access.h"

#include <QDir>
#include <QFileDialog>

namespace ondrel {

namespace {

// What the dialog's filter calls the files of an extension: "Markdown (*.md)", "PNG (*.png)".
QString filterName(const QString& extension)
{
    if (extension == QLatin1String("ics"))
        return QStringLiteral("iCalendar");
    if (extension == QLatin1String("md"))
        return QStringLiteral("Markdown");
    return extension.toUpper();
}

// Opens the dialog window-modal; `done` gets the first path chosen, or nothing when cancelled.
void openAnswering(QFileDialog* dialog, std::function<void(std::optional<QString>)> done)
{
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        // A rejected dialog and an accepted one with no selection both give the callback nothing.
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
}

void ask(QWidget* window, QFileDialog::AcceptMode mode, const QString& title, const QString& suggested,
         const QString& extension, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterName(extension), extension));
    // A typed name without an extension gets this one appended.
    dialog->setDefaultSuffix(extension);
    if (!suggested.isEmpty())
        dialog->selectFile(QDir::home().filePath(suggested));
    openAnswering(dialog, std::move(done));
}

} // namespace

void QtFileAccess::chooseSavePath(const QString& title, const QString& suggestedName, const QString& extension,
                                  std::function<void(std::optional<QString>)> done)
{
    ask(m_window, QFileDialog::AcceptSave, title, suggestedName, extension, std::move(done));
}

void QtFileAccess::chooseOpenPath(const QString& title, const QString& extension,
                                  std::function<void(std::optional<QString>)> done)
{
    ask(m_window, QFileDialog::AcceptOpen, title, QString(), extension, std::move(done));
}

void QtFileAccess::chooseFolder(const QString& title, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(m_window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    // Only folders are listed, and browsing starts in the home folder.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(QDir::home());
    openAnswering(dialog, std::move(done));
}

} // namespace ondrel
