#include "sqlite_preference_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sqlite3.h>

namespace ondrel {

namespace {

QString lockPath(const QString& dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

// Finalizes a statement on every path out of a scope.
struct Statement
{
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const QString& path, Access access)
{
    const QFileInfo info(path);
    if (access == Access::ReadWrite) {
        if (!QDir().mkpath(info.absolutePath()))
            throw StorageError("cannot create the folder " + info.absolutePath().toStdString());
        m_lock = std::make_unique<QLockFile>(lockPath(path));
        m_lock->setStaleLockTime(0);
        if (!m_lock->tryLock(0)) {
            if (m_lock->error() == QLockFile::LockFailedError)
                throw StoreLockedError("Ondrel is already running with the store " + path.toStdString());
            throw StorageError("cannot lock the store " + path.toStdString());
        }
    } else if (!info.exists()) {
        throw StorageError("there is no store at " + path.toStdString());
    }

    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        fail("cannot open the store");
    sqlite3_busy_timeout(m_db, 5000);
    if (access == Access::ReadWrite) {
        // The page size only takes effect before the database switches to WAL.
        exec("PRAGMA page_size=16384");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA journal_size_limit=67108864");
        exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore()
{
    if (m_db) {
        if (m_lock)
            sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void SqlitePreferenceStore::fail(const char* what)
{
    std::string message = what;
    if (m_db) {
        message += ": ";
        message += sqlite3_errmsg(m_db);
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    throw StorageError(message);
}

void SqlitePreferenceStore::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("cannot prepare the store: ") + (error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw StorageError(message);
    }
}

std::optional<std::string> SqlitePreferenceStore::get(const std::string& key)
{
    Statement s;
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM preferences WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        // A read-only store made by an older run may not have the table yet: no value. Anything else
        // (a file that is no database, a damaged one) is a storage error, never "nothing stored".
        const std::string message = sqlite3_errmsg(m_db);
        if (sqlite3_errcode(m_db) == SQLITE_ERROR && message.rfind("no such table", 0) == 0)
            return std::nullopt;
        throw StorageError("cannot read the store: " + message);
    }
    sqlite3_bind_text(s.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        throw StorageError(std::string("cannot read the store: ") + sqlite3_errmsg(m_db));
    const auto* text = static_cast<const char*>(sqlite3_column_blob(s.stmt, 0));
    const int size = sqlite3_column_bytes(s.stmt, 0);
    return std::string(text ? text : "", static_cast<std::size_t>(size));
}

void SqlitePreferenceStore::set(const std::string& key, const std::string& value)
{
    if (!m_lock)
        throw StorageError("the store is open read-only");
    char* error = nullptr;
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("cannot write the store: ") + (error ? error : "");
        sqlite3_free(error);
        throw StorageError(message);
    }
    Statement s;
    int rc = sqlite3_prepare_v2(m_db,
                                "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, &s.stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text64(s.stmt, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
        rc = sqlite3_step(s.stmt);
    }
    if (rc != SQLITE_DONE) {
        const std::string message = std::string("cannot write the store: ") + sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StorageError(message);
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("cannot write the store: ") + (error ? error : "");
        sqlite3_free(error);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StorageError(message);
    }
}

QString SqlitePreferenceStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ondrel.sqlite");
}

bool SqlitePreferenceStore::isLocked(const QString& path)
{
    QLockFile probe(lockPath(path));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

} // namespace ondrel
