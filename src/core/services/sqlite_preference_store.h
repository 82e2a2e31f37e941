#pragma once

#include "preference_store.h"

#include <QString>

#include <memory>

struct sqlite3;
class QLockFile;

namespace ondrel {

// The preference store as one SQLite file: WAL, synchronous FULL, one transaction per write.
// While open it holds a lock file beside the database, so only one process writes the store.
class SqlitePreferenceStore final : public PreferenceStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Throws StoreLockedError when another process holds the store, StorageError when it cannot be
    // opened. ReadOnly takes no lock and never creates the file.
    explicit SqlitePreferenceStore(const QString& path, Access access = Access::ReadWrite);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::optional<std::string> get(const std::string& key) override;
    void set(const std::string& key, const std::string& value) override;

    // The app's own store: ondrel.sqlite under the app-data folder.
    static QString defaultPath();
    // True while a running process holds the store at `path`.
    static bool isLocked(const QString& path);

private:
    void exec(const char* sql);
    [[noreturn]] void fail(const char* what);

    sqlite3* m_db = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace ondrel
