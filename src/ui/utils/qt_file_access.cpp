#include "qt_file_access.h"

#include <QDir>
#include <QFileDialog>

namespace ondrel {

namespace {

// What the dialog's filter calls the files of an extension.
QString filterName(const QString& extension)
{
    if (extension == QLatin1String("ics"))
        return QStringLiteral("iCalendar");
    return extension.toUpper();
}

void ask(QWidget* window, QFileDialog::AcceptMode mode, const QString& title, const QString& suggested,
         const QString& extension, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterName(extension), extension));
    dialog->setDefaultSuffix(extension);
    if (!suggested.isEmpty())
        dialog->selectFile(QDir::home().filePath(suggested));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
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

} // namespace ondrel
