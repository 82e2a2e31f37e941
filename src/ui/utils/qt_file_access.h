/*
 * Declares the dialog-based file-access service, which keeps only the window its dialogs belong
 * to.
 */
#pragma once

#include "core/services/file_access.h"

#include <QPointer>
#include <QWidget>

namespace ondrel {

// The native file dialogs, opened window-modal and answered through callbacks.
class QtFileAccess final : public FileAccess
{
public:
    explicit QtFileAccess(QWidget* window) : m_window(window) {}

    void chooseSavePath(const QString& title, const QString& suggestedName, const QString& extension,
                        std::function<void(std::optional<QString>)> done) override;
    void chooseOpenPath(const QString& title, const QString& extension,
                        std::function<void(std::optional<QString>)> done) override;
    void chooseFolder(const QString& title, std::function<void(std::optional<QString>)> done) override;

private:
    // A guarded pointer: once the window is destroyed it reads as null, and dialogs then open
    // without a parent.
    QPointer<QWidget> m_window;
};

} // namespace ondrel
