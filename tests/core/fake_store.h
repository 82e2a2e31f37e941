/*
 * Provides a test double for PreferenceStore whose state lives in a shared FakeStoreState. The
 * test keeps its own handle on that state after StorageService takes the store, so it can turn on
 * failures, locks and a first-write delay, and read back values and the sequence of workspace
 * writes. fakeStorage gives the service a factory that builds a new store on each open, or throws
 * the configured open error.
 */
#pragma once

#include "core/services/preference_store.h"
#include "core/services/storage_service.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An in-memory PreferenceStore that the test keeps a handle on after the service takes it.
struct FakeStoreState
{
    // A single lock guards every field, because the service may write from another thread while
    // the test reads.
    std::mutex mutex;
    std::map<std::string, std::string> values;
    std::vector<std::string> writes; // every value written under "ondrel_workspace", in order
    bool failWrites = false;
    bool failOpen = false;
    bool lockedOpen = false; // another Ondrel holds the store
    // The delay applies only to the first write under the workspace key.
    std::chrono::milliseconds firstWriteDelay{0};

    // Returns a copy taken under the lock, so the caller never holds a reference into the map.
    std::optional<std::string> value(const std::string& key)
    {
        std::lock_guard lock(mutex);
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    std::size_t writeCount()
    {
        std::lock_guard lock(mutex);
        return writes.size();
    }
};

class FakePreferenceStore final : public ondrel::PreferenceStore
{
public:
    explicit FakePreferenceStore(std::shared_ptr<FakeStoreState> state) : m_state(std::move(state)) {}

    std::optional<std::string> get(const std::string& key) override { return m_state->value(key); }

    void set(const std::string& key, const std::string& value) override
    {
        // The delay is chosen under the lock but the sleep happens outside it, so the test can
        // still read state while a write is held back.
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->failWrites)
                throw ondrel::StorageError("disk full");
            // For example, with a delay of 200 ms the first workspace save sleeps 200 ms and later
            // saves do not sleep.
            if (key == ondrel::kWorkspaceKey && m_state->writes.empty())
                delay = m_state->firstWriteDelay;
        }
        std::this_thread::sleep_for(delay);
        // Takes the lock again to store the value and record the write.
        std::lock_guard lock(m_state->mutex);
        m_state->values[key] = value;
        if (key == ondrel::kWorkspaceKey)
            m_state->writes.push_back(value);
    }

private:
    std::shared_ptr<FakeStoreState> m_state;
};

inline std::unique_ptr<ondrel::StorageService> fakeStorage(const std::shared_ptr<FakeStoreState>& state)
{
    return std::make_unique<ondrel::StorageService>([state]() -> std::unique_ptr<ondrel::PreferenceStore> {
        // Locked is checked before failOpen, so when both are set the locked error wins.
        if (state->lockedOpen)
            throw ondrel::StoreLockedError("Ondrel is already running with the store /tmp/x");
        if (state->failOpen)
            throw ondrel::StorageError("unable to open database file");
        return std::make_unique<FakePreferenceStore>(state);
    });
}
