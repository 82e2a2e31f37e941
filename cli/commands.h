#pragma once

#include <QStringList>

namespace ondrel::cli {

// Runs one command line (without the program name) and returns the exit status: 0 done, 1 refused
// (with the reason on standard error), 2 a usage error.
int run(const QStringList& args);
// Whether the command draws pictures, which needs a QGuiApplication rather than a QCoreApplication.
bool needsGui(const QStringList& args);

} // namespace ondrel::cli
