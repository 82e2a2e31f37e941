#pragma once

#include "preference_store.h"

#include <QString>

#include <memory>
#include <sys/types.h>
#include <time.h>

struct sqlite3;
class QLockFile;

namespace ondrel {

// The preference store as one SQLite file: WAL, synchronous FULL, one transaction per write.
// While open for writing it holds a lock file beside the database, so only one process writes the
// store. The folder it makes is the user's alone (0700) and its files are 0600.
class SqlitePreferenceStore final : public PreferenceStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Throws StoreLockedError when another process holds the store, StorageError when it cannot be
    // opened. ReadOnly takes no lock and never creates the file. ReadWrite opens a store that cannot
    // be written (its file or folder has no write permission) for reading only: isReadOnly() says so.
    explicit SqlitePreferenceStore(const QString& path, Access access = Access::ReadWrite);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::optional<std::string> get(const std::string& key) override;
    // Refused, and refused ever after, once the file at the path is no longer the one opened (replaced,
    // removed or written by another program): the document never goes into a file that is not the store.
    void set(const std::string& key, const std::string& value) override;
    bool isReadOnly() const override { return !m_lock; }

    // The app's own store: ondrel.sqlite under the app-data folder.
    static QString defaultPath();
    // True while a running process holds the store at `path`.
    static bool isLocked(const QString& path);
    // Whether the store at `path` can be written by this user: the file (when there is one) and its
    // folder grant write permission, by the access check and by their owner bits.
    static bool isWritable(const QString& path);

private:
    // What the file at the path was when this store last touched it.
    struct FileIdentity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified = {};
        timespec changed = {};
    };
    static std::optional<FileIdentity> identityOf(const QString& path);
    // Throws (and stays detached) when the file at the path is not the one opened; `sameContent` also
    // requires that nobody else wrote it.
    void checkStillTheStore(bool sameContent);
    void openDatabase(const QString& uri, int flags);
    void exec(const char* sql);
    [[noreturn]] void fail(const char* what);
    [[noreturn]] void detach(const std::string& why);

    QString m_path;
    sqlite3* m_db = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<FileIdentity> m_identity;
    std::string m_detached; // why writes are refused for good; empty while the file is the store
};

} // namespace ondrel
