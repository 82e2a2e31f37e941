/*
 * Runs every store access as a job on one SerialWorker thread and hands each result back to the
 * caller's QObject thread. The opener creates the store inside the first job. Opening errors,
 * including a lock held by another process, therefore reach the callbacks like any other failure.
 * Loads, saves and reads run strictly one after another in posting order. A callback is dropped
 * when its context object is gone.
 */
#include "storage_service.h"

#include "../models/block_model.h"

#include <QCryptographicHash>
#include <QMetaObject>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ondrel {

namespace {

// Runs `fn` on the context's thread, unless the context has been destroyed by then.
template <typename Fn> void deliver(QObject* context, Fn fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

} // namespace

void returnFreedMemory()
{
#ifdef __GLIBC__
    // On glibc this gives freed heap memory back to the system; elsewhere it does nothing.
    malloc_trim(0);
#endif
}

StorageService::StorageService(Opener opener) : m_opener(std::move(opener)) {}

StorageService::~StorageService() = default;

PreferenceStore& StorageService::ensureOpen()
{
    // It is called only from worker jobs, so m_prefs needs no lock. If the opener throws, m_prefs
    // stays empty and the next job tries again.
    if (!m_prefs)
        m_prefs = m_opener();
    return *m_prefs;
}

LoadResult StorageService::readWorkspace(PreferenceStore& prefs)
{
    LoadResult result;
    result.readOnly = prefs.isReadOnly();
    const auto text = prefs.get(kWorkspaceKey);
    // No stored text means the default workspace, and it is not flagged unreadable.
    if (!text) {
        result.store = createDefault();
        return result;
    }
    try {
        result.store = decodeWorkspace(*text);
        return result;
    } catch (const DocumentError& e) {
        result.unreadable = true;
        result.unreadableReason = e.message();
    }
    // The unreadable text is not overwritten here; it stays under the workspace key until the next
    // save.
    result.store = createDefault();
    // A store that cannot be written cannot lose the text either: it stays where it is.
    if (result.readOnly)
        return result;
    // Each start that finds the same unreadable text would copy it again; a digest of the text names
    // the copy already made.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(text->data(), static_cast<qsizetype>(text->size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    // There is one entry per distinct unreadable text: the 64 hex digits of its SHA-256 map to the
    // key of the copy, and that copy is reused only while it still holds the same text.
    const std::string digestKey = "ondrel_workspace.keptAside." + digest.toStdString();
    if (const auto earlier = prefs.get(digestKey); earlier && prefs.get(*earlier) == text) {
        result.keptAsideKey = toQString(*earlier);
        return result;
    }
    result.keptAsideKey =
        QStringLiteral("ondrel_workspace.unreadable.") + QString::fromStdString(LocalDateTime::now().toIsoStdString());
    // The copy is written before the digest entry, so a digest never names a copy that was not
    // written. A throwing set() becomes a StorageFailure in loadWorkspace.
    prefs.set(toStd(result.keptAsideKey), *text);
    prefs.set(digestKey, toStd(result.keptAsideKey));
    return result;
}

void StorageService::loadWorkspace(QObject* context,
                                   std::function<void(std::optional<LoadResult>, std::optional<StorageFailure>)> done)
{
    QPointer<QObject> guard(context);
    m_worker.post([this, guard, done = std::move(done)] {
        // Kept in shared pointers so the queued callback, which may be copied, can move the
        // outcome out once; exactly one of the two ends up set.
        auto result = std::make_shared<std::optional<LoadResult>>();
        auto failure = std::make_shared<std::optional<StorageFailure>>();
        try {
            *result = readWorkspace(ensureOpen());
            returnFreedMemory();
        } catch (const StoreLockedError& e) {
            *failure = StorageFailure{true, QString::fromUtf8(e.what())};
        } catch (const std::exception& e) {
            *failure = StorageFailure{false, QString::fromUtf8(e.what())};
        }
        if (QObject* ctx = guard.data())
            deliver(ctx, [done, result, failure] { done(std::move(*result), std::move(*failure)); });
    });
}

void StorageService::saveWorkspace(WorkspaceStore& store, QObject* context,
                                   std::function<void(std::optional<QString>)> done)
{
    // The store is stamped and encoded on the caller's thread, so the posted text carries this
    // time and later edits to store do not reach it.
    store.lastSyncedAt = LocalDateTime::now();
    saveEncoded(encodeWorkspace(store), context, std::move(done));
}

void StorageService::saveEncoded(std::string encoded, QObject* context,
                                 std::function<void(std::optional<QString>)> done)
{
    auto text = std::make_shared<std::string>(std::move(encoded));
    QPointer<QObject> guard(context);
    m_worker.post([this, guard, text, done = std::move(done)] {
        std::optional<QString> error;
        try {
            // A read-only or detached store throws here and done receives the message; nullopt
            // means the write is durable.
            ensureOpen().set(kWorkspaceKey, *text);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (QObject* ctx = guard.data())
            deliver(ctx, [done, error] { done(error); });
    });
}

void StorageService::readText(const QString& key, QObject* context,
                              std::function<void(std::optional<std::string>)> done)
{
    QPointer<QObject> guard(context);
    m_worker.post([this, guard, key = toStd(key), done = std::move(done)] {
        auto text = std::make_shared<std::optional<std::string>>();
        // Any failure, opening included, reaches done as nullopt, the same as an absent key.
        try {
            *text = ensureOpen().get(key);
        } catch (const std::exception&) {
        }
        if (QObject* ctx = guard.data())
            deliver(ctx, [done, text] { done(std::move(*text)); });
    });
}

void StorageService::waitForWrites()
{
    // Waits for reads and loads as well as writes.
    m_worker.waitForIdle();
}

bool StorageService::waitForWritesFor(std::chrono::milliseconds timeout)
{
    return m_worker.waitForIdleFor(timeout);
}

WorkspaceStore StorageService::createDefault()
{
    WorkspaceStore s = WorkspaceStore::create();
    const LocalDateTime now = LocalDateTime::now();

    auto makePage = [&](const QString& title, const QString& emoji) {
        PageModel p = PageModel::create(title);
        p.icon = PageIcon::emoji(emoji);
        p.createdAt = p.updatedAt = now;
        return p;
    };
    PageModel a = makePage(QStringLiteral("시작하기"), QStringLiteral("👋"));
    PageModel b = makePage(QStringLiteral("프로젝트"), QStringLiteral("📁"));
    PageModel c = makePage(QStringLiteral("노트"), QStringLiteral("📝"));
    // c is nested under b, and only a and b are roots.
    c.parentId = b.id;
    b.children.append(c.id);

    struct Seed
    {
        BlockType type;
        QString text;
        bool checked = false;
    };
    const Seed seeds[] = {
        {BlockType::heading1, QStringLiteral("Ondrel에 오신 것을 환영합니다! 🎉")},
        {BlockType::text, QStringLiteral("생각을 적고, 일을 나누고, 구조를 그리는 곳.\n"
                                         "Ondrel 하나로 노트, 보드, 다이어그램을 함께 관리하세요.\n"
                                         "Ondrel는 블록 기반의 노트 앱입니다.\n"
                                         "아래 기능을 사용해보세요.")},
        {BlockType::todo, QStringLiteral("첫 번째 페이지 만들기"), true},
        {BlockType::todo, QStringLiteral("블록 타입 변경해보기 (/로 메뉴 열기)")},
        {BlockType::todo, QStringLiteral("사이드바에서 새 페이지 만들기")},
        // A callout's emoji defaults to 💡.
        {BlockType::callout, QStringLiteral("팁: / 를 입력하면 블록 타입을 선택할 수 있습니다.")},
    };
    int order = 0;
    for (const Seed& seed : seeds) {
        BlockModel block = BlockModel::create(a.id, seed.type);
        block.text = seed.text;
        block.checked = seed.checked;
        // The blocks belong to page a with orders 0 to 5 and are stored as JSON under their ids.
        block.order = order++;
        a.blockIds.append(block.id);
        s.blocks.insertOrAssign(block.id, block.toJson());
    }

    s.rootPageIds = {a.id, b.id};
    // The ids are copied before the pages are moved into the map.
    const QString aId = a.id, bId = b.id, cId = c.id;
    s.pages.insertOrAssign(aId, std::move(a));
    s.pages.insertOrAssign(bId, std::move(b));
    s.pages.insertOrAssign(cId, std::move(c));
    return s;
}

} // namespace ondrel
