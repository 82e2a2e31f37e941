/*
 * Test helpers that put a WorkspaceProvider on an in-memory store. The store is seeded with an
 * encoded workspace and loaded before the constructor returns, so operation tests start from a
 * known document. Workspace owns both the store state and the provider; its helpers read the
 * provider's store and make pages and blocks through the same operations the tests exercise.
 * ScriptedFiles answers file dialogs at once with paths set beforehand, await turns a callback
 * operation into a returned value, and Announcements records the provider's signals as short
 * strings in the order they arrive.
 */
#pragma once

// A provider over an in-memory store, for the tests of operations on the document.

#include "core/operations/block_operations.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "fake_store.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ondrel::testing {

// A provider over an empty workspace (no pages), loaded and ready.
struct Workspace
{
    // Shared with the fake storage handed to the provider, so a test can read or change the stored
    // values behind the provider.
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>();
    std::unique_ptr<WorkspaceProvider> p;

    // Writes the encoded initial store under the workspace key before the provider exists, so
    // initialize reads it as the saved document.
    explicit Workspace(const WorkspaceStore& initial = WorkspaceStore::create())
    {
        state->values[kWorkspaceKey] = encodeWorkspace(initial);
        p = std::make_unique<WorkspaceProvider>(fakeStorage(state));
        // A clock that moves a millisecond per reading: every stamp differs without waiting.
        p->setClock([base = QDateTime::currentDateTime(), n = 0]() mutable {
            const QDateTime t = base.addMSecs(++n);
            return LocalDateTime{t.date().year(),   t.date().month(),  t.date().day(),        t.time().hour(),
                                 t.time().minute(), t.time().second(), t.time().msec() * 1000};
        });
        QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
        p->initialize();
        // Blocks until the provider emits loaded, for at most five seconds, so each test begins on
        // the seeded document.
        loaded.wait(5000);
    }
    // Precondition: the id must be in the store, since the result of find is dereferenced as it
    // is.
    const PageModel& page(const QString& id) const { return *p->store().pages.find(id); }
    bool hasPage(const QString& id) const { return p->store().pages.contains(id); }
    bool hasBlock(const QString& id) const { return p->store().blocks.contains(id); }
    QStringList titles(const QList<PageModel>& pages) const
    {
        QStringList out;
        for (const PageModel& pg : pages)
            out << pg.title;
        return out;
    }
    QStringList texts(const QList<BlockModel>& blocks) const
    {
        QStringList out;
        for (const BlockModel& b : blocks)
            out << b.text;
        return out;
    }
    // Creates a page of the given type under parent and then sets its title, returning the new id
    // so tests can build trees of named pages in one call each.
    QString named(PageType type, const QString& title, const QString& parent = QString())
    {
        const QString id = createPage(*p, type, parent).id;
        updatePageTitle(*p, id, title);
        return id;
    }
    // Returns the block as read back from the store, because the copy createBlock returned was
    // taken before the text was set.
    BlockModel addText(const QString& pageId, const QString& text, const QString& after = QString())
    {
        const BlockModel b = createBlock(*p, pageId, after);
        updateBlockText(*p, b.id, text);
        return *findBlock(p->store(), b.id);
    }
};

// Answers the file dialogs from the test.
class ScriptedFiles final : public FileAccess
{
public:
    // Each optional is the answer the matching dialog gives through its callback; left empty, that
    // dialog answers with no path.
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    std::optional<QString> folderPath;
    bool saveDialog = true;
    // Holds the suggested name of the most recent save dialog, so a test can check what was
    // proposed.
    QString lastSuggested;

    bool hasSaveDialog() const override { return saveDialog; }
    void chooseSavePath(const QString&, const QString& suggested, const QString&,
                        std::function<void(std::optional<QString>)> done) override
    {
        lastSuggested = suggested;
        done(savePath);
    }
    void chooseOpenPath(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        done(openPath);
    }
    void chooseFolder(const QString&, std::function<void(std::optional<QString>)> done) override { done(folderPath); }
};

// Start receives a callback taking a Result and must call it once; the event loop keeps running
// while waiting, so queued or timed answers arrive.
template <typename Result, typename Start> Result await(Start start)
{
    // An answer that never comes fails the test here, not as an empty result checked further down.
    std::optional<Result> result;
    start([&](Result r) { result = std::move(r); });
    // The QTRY macro returns from its enclosing function on failure, so it lives in a void lambda;
    // await itself returns a value and could not hold it.
    [&] { QTRY_VERIFY2_WITH_TIMEOUT(result.has_value(), "the operation never answered", 5000); }();
    // After a failed wait, a default Result comes back while QTest has already recorded the
    // failure.
    return result.value_or(Result{});
}

// Writes down what a provider announces, in order: "tree", "page:ID", "blocks:ID", "days:A..B",
// "current", "settings", "save", "reset" and "changed".
struct Announcements
{
    QStringList said;
    QObject context; // goes with this, and its connections with it
    explicit Announcements(WorkspaceProvider& p)
    {
        auto note = [this](const QString& what) { said << what; };
        QObject::connect(&p, &WorkspaceProvider::pageTreeChanged, &context, [note] { note(QStringLiteral("tree")); });
        QObject::connect(&p, &WorkspaceProvider::pageChanged, &p,
                         [note](const QString& id) { note(QStringLiteral("page:") + id); });
        QObject::connect(&p, &WorkspaceProvider::blocksChanged, &p,
                         [note](const QString& id) { note(QStringLiteral("blocks:") + id); });
        QObject::connect(&p, &WorkspaceProvider::schedulesChanged, &p,
                         [note](const QString& a, const QString& b) { note(QStringLiteral("days:%1..%2").arg(a, b)); });
        QObject::connect(&p, &WorkspaceProvider::currentPageChanged, &context,
                         [note] { note(QStringLiteral("current")); });
        QObject::connect(&p, &WorkspaceProvider::settingsChanged, &context,
                         [note] { note(QStringLiteral("settings")); });
        QObject::connect(&p, &WorkspaceProvider::saveStateChanged, &context, [note] { note(QStringLiteral("save")); });
        QObject::connect(&p, &WorkspaceProvider::reset, &context, [note] { note(QStringLiteral("reset")); });
        QObject::connect(&p, &WorkspaceProvider::changed, &context, [note] { note(QStringLiteral("changed")); });
    }
    // Hands back everything recorded so far and empties the list, so each check sees only the
    // announcements since the previous take.
    QStringList take() { return std::exchange(said, {}); }
};

} // namespace ondrel::testing
