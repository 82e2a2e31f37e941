#pragma once

#include "memory_store.h"

#include "app_window.h"
#include "core/providers/workspace_provider.h"

#include <QApplication>
#include <QEventLoop>

#include <string>

namespace ondrel::bench {

// Runs what the event loop has queued now, and what that queues in turn, a few turns deep.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The app's window over a store holding the workspace `text`, shown at `size` and loaded.
struct LoadedApp
{
    WorkspaceProvider provider;
    AppWindow window;

    LoadedApp(const std::string& text, QSize size) : provider(storageHolding(text)), window(provider)
    {
        window.resize(size);
        window.show();
        loadAndWait(provider);
        settle();
    }
};

} // namespace ondrel::bench
