/*
 * Opens the SQLite preference store at `storePath`, reads the workspace text out of it, and gives
 * a WorkspaceProvider a storage service over an in-memory copy of that text, so the provider's own
 * load and save run unchanged. The caller's edit runs only after the provider signals that it has
 * loaded. A refusal is printed and nothing is written; a change is saved into the held map and
 * then copied back into the SQLite store under the same key. The map is shared between this
 * function and every HeldTexts the storage service makes, and that sharing is how the saved text
 * gets back out.
 */
#include "stored_workspace.h"

#include "core/models/workspace_store.h"
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <QEventLoop>

#include <cstdio>
#include <map>
#include <memory>

namespace ondrel::cli {

namespace {

// A store that holds texts in memory: the document an operation is made on, before it is written back.
class HeldTexts final : public PreferenceStore
{
public:
    // Every instance the factory makes points at the same map, so a write through any of them is
    // seen by editStoredWorkspace.
    explicit HeldTexts(std::shared_ptr<std::map<std::string, std::string>> values) : m_values(std::move(values)) {}
    std::optional<std::string> get(const std::string& key) override
    {
        const auto it = m_values->find(key);
        return it == m_values->end() ? std::nullopt : std::optional(it->second);
    }
    void set(const std::string& key, const std::string& value) override { (*m_values)[key] = value; }

private:
    std::shared_ptr<std::map<std::string, std::string>> m_values;
};

} // namespace

void printErr(const QString& message)
{
    std::fprintf(stderr, "ondrel-cli: %s\n", message.toUtf8().constData());
}

int editStoredWorkspace(const QString& storePath, const QString& verb,
                        const std::function<StoredEdit(WorkspaceProvider&)>& edit)
{
    std::unique_ptr<SqlitePreferenceStore> prefs;
    std::optional<std::string> text;
    try {
        prefs = std::make_unique<SqlitePreferenceStore>(storePath);
        // No value under the workspace key means the app has never written one, and the command
        // stops there.
        text = prefs->get(kWorkspaceKey);
        if (!text) {
            printErr(QStringLiteral("the store %1 holds no workspace yet (Ondrel writes it after the first change)")
                         .arg(storePath));
            return 1;
        }
        // The decoded result is thrown away; the call only makes an unreadable text fail here,
        // before any provider is built.
        decodeWorkspace(*text); // an unreadable document is left as it is
    } catch (const StoreLockedError&) {
        printErr(QStringLiteral("Ondrel is running with the store %1; close it and %2 again").arg(storePath, verb));
        return 1;
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("the stored workspace cannot be read: %1").arg(e.message()));
        return 1;
    } catch (const StorageError& e) {
        printErr(QString::fromUtf8(e.what()));
        return 1;
    }

    auto held = std::make_shared<std::map<std::string, std::string>>();
    (*held)[kWorkspaceKey] = std::move(*text);
    // Each time the storage service asks for a store it gets a fresh HeldTexts over `held`, so the
    // provider loads the text placed there and its save lands there too.
    WorkspaceProvider provider(std::make_unique<StorageService>([held] { return std::make_unique<HeldTexts>(held); }));
    provider.setRecordingHistory(false);
    // Waits in a local event loop until the provider signals loaded, so `edit` sees the loaded
    // workspace.
    QEventLoop loading;
    QObject::connect(&provider, &WorkspaceProvider::loaded, &loading, &QEventLoop::quit);
    provider.initialize();
    loading.exec();
    const StoredEdit result = edit(provider);
    if (result.refusal) {
        printErr(*result.refusal);
        return 1;
    }
    if (result.changed) {
        // The save is forced now, writing the new text into `held`; that text is then read from
        // the map and put under the same key in the SQLite store.
        provider.saveNow();
        provider.dispose();
        try {
            prefs->set(kWorkspaceKey, held->at(kWorkspaceKey));
        } catch (const StorageError& e) {
            printErr(QString::fromUtf8(e.what()));
            return 1;
        }
    }
    // When nothing changed, the report is still printed and the store is left untouched.
    std::printf("%s\n", result.report.toUtf8().constData());
    return 0;
}

} // namespace ondrel::cli
