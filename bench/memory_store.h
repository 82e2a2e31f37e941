#pragma once

#include "core/services/preference_store.h"

#include <map>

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

} // namespace ondrel::bench
