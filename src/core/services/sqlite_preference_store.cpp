#include "sqlite_preference_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel {

namespace {

constexpr int kBusyTimeoutMs = 5000;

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

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// Makes the folders of `folder` that are missing, each readable by the user alone whatever the umask.
void makePrivateFolder(const QString& folder)
{
    QStringList missing;
    for (QFileInfo at(folder); !at.exists(); at = QFileInfo(at.absolutePath())) {
        missing.prepend(at.absoluteFilePath());
        if (at.isRoot())
            break;
    }
    for (const QString& dir : missing) {
        if (::mkdir(local(dir).constData(), 0700) != 0 && errno != EEXIST)
            throw StorageError("cannot create the folder " + dir.toStdString());
        ::chmod(local(dir).constData(), 0700);
    }
}

// Takes group and other permissions away; a file this user may not change is left as it is.
void makePrivate(const QString& path)
{
    struct stat st = {};
    if (::stat(local(path).constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(local(path).constData(), st.st_mode & 07700);
}

bool ownerMayWrite(const QString& path, bool mustExist)
{
    struct stat st = {};
    if (::stat(local(path).constData(), &st) != 0)
        return !mustExist && errno == ENOENT;
    return (st.st_mode & S_IWUSR) != 0 && ::access(local(path).constData(), W_OK) == 0;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const QString& path, Access access)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (access == Access::ReadWrite) {
        makePrivateFolder(folder);
        // The app's own folder is tightened too; a folder the user named may hold other things.
        if (folder == QFileInfo(defaultPath()).absolutePath())
            makePrivate(folder);
        for (const QString& file :
             {m_path, m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm"), lockPath(m_path)})
            makePrivate(file);
        if (isWritable(m_path)) {
            m_lock = std::make_unique<QLockFile>(lockPath(m_path));
            m_lock->setStaleLockTime(0);
            if (!m_lock->tryLock(0)) {
                if (m_lock->error() == QLockFile::LockFailedError)
                    throw StoreLockedError("Ondrel is already running with the store " + m_path.toStdString());
                throw StorageError("cannot lock the store " + m_path.toStdString());
            }
            makePrivate(lockPath(m_path));
            // SQLite gives the -wal and -shm files the mode of the database, so that one decides.
            if (!info.exists()) {
                const int fd = ::open(local(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    ::fchmod(fd, 0600);
                    ::close(fd);
                }
            }
        } else if (!info.exists()) {
            throw StorageError("cannot create the store " + m_path.toStdString() + ": the folder is read-only");
        }
    } else if (!info.exists()) {
        throw StorageError("there is no store at " + m_path.toStdString());
    }

    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(m_path, "/"));
    if (m_lock) {
        openDatabase(uri, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The page size only takes effect before the database switches to WAL.
        exec("PRAGMA page_size=16384");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA journal_size_limit=67108864");
        exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        m_identity = identityOf(m_path);
        return;
    }
    // A store nobody can write has no writer whose log must be read: reading it as it lies needs no
    // -shm file, which its read-only folder could not take. A log left behind is read the usual way.
    struct stat wal = {};
    const bool logLeft = ::stat(local(m_path + QStringLiteral("-wal")).constData(), &wal) == 0 && wal.st_size > 0;
    const bool frozen = !isWritable(m_path) && !logLeft;
    openDatabase(uri + (frozen ? QStringLiteral("?immutable=1") : QStringLiteral("?mode=ro")), SQLITE_OPEN_READONLY);
}

SqlitePreferenceStore::~SqlitePreferenceStore()
{
    if (!m_db)
        return;
    if (m_lock) {
        // A file that is no longer the one opened takes nothing from this connection, not even on close.
        const auto now = identityOf(m_path);
        const bool ours = m_detached.empty() && now && m_identity && now->device == m_identity->device &&
                          now->inode == m_identity->inode && now->size == m_identity->size &&
                          sameTime(now->modified, m_identity->modified);
        if (ours) {
            sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        } else {
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            int persist = 1;
            sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
    }
    sqlite3_close_v2(m_db);
}

void SqlitePreferenceStore::openDatabase(const QString& uri, int flags)
{
    if (sqlite3_open_v2(uri.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK)
        fail("cannot open the store");
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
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

std::optional<SqlitePreferenceStore::FileIdentity> SqlitePreferenceStore::identityOf(const QString& path)
{
    struct stat st = {};
    if (::stat(local(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

void SqlitePreferenceStore::detach(const std::string& why)
{
    m_detached = why;
    throw StorageError(why);
}

void SqlitePreferenceStore::checkStillTheStore(bool sameContent)
{
    const auto now = identityOf(m_path);
    if (!now)
        detach("the store file " + m_path.toStdString() + " was removed while Ondrel was running");
    if (!m_identity || now->device != m_identity->device || now->inode != m_identity->inode)
        detach("the store file " + m_path.toStdString() + " was replaced while Ondrel was running");
    if (sameContent && (now->size != m_identity->size || !sameTime(now->modified, m_identity->modified) ||
                        !sameTime(now->changed, m_identity->changed)))
        detach("the store file " + m_path.toStdString() + " was changed by another program while Ondrel was running");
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
    if (!m_detached.empty())
        throw StorageError(m_detached);
    checkStillTheStore(true);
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
        // SQLite noticed itself that the file was moved or unlinked under the connection.
        if (rc == SQLITE_READONLY_DBMOVED)
            detach(message);
        throw StorageError(message);
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("cannot write the store: ") + (error ? error : "");
        sqlite3_free(error);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StorageError(message);
    }
    // Replaced while the transaction ran: it went into the old file, which is no longer the store.
    checkStillTheStore(false);
    // The log is emptied after every save, so a file put in the store's place never meets frames of
    // this one when it is next opened. A reader holding the log only postpones this (no waiting).
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // The checkpoint wrote the file: that is its new state, unless it is another file by now.
    if (const auto now = identityOf(m_path);
        now && now->device == m_identity->device && now->inode == m_identity->inode)
        m_identity = now;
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

bool SqlitePreferenceStore::isWritable(const QString& path)
{
    const QFileInfo info(path);
    return ownerMayWrite(info.absolutePath(), true) && ownerMayWrite(info.absoluteFilePath(), false);
}

} // namespace ondrel
