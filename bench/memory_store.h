#pragma once

#include "core/providers/workspace_provider.h"
#include "core/services/preference_store.h"
#include "core/services/storage_service.h"

#include <QEventLoop>

#include <map>
#include <memory>
#include <string>

namespace ondrel::bench {

// A preference store in memory, so benchmarks time the app and not the disk.
class MemoryStore final : public PreferenceStore
{
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> get(const std::string& key) override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void set(const std::string& key, const std::string& value) override { values[key] = value; }
};

// Storage over a store in memory holding the workspace `text`.
inline std::unique_ptr<StorageService> storageHolding(std::string text)
{
    return std::make_unique<StorageService>([text = std::move(text)] {
        auto store = std::make_unique<MemoryStore>();
        store->values[kWorkspaceKey] = text;
        return store;
    });
}

// Starts `provider` and returns once it has loaded.
inline void loadAndWait(WorkspaceProvider& provider)
{
    QEventLoop loop;
    QObject::connect(&provider, &WorkspaceProvider::loaded, &loop, &QEventLoop::quit);
    provider.initialize();
    loop.exec();
}

} // namespace ondrel::bench
