#include "workspace_store.h"

#include "hangul.h"

#include "block_model.h"
#include "ids.h"

#include <QSet>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>

namespace ondrel {

namespace {

void dropRepeats(QStringList& ids)
{
    if (ids.size() < 2)
        return;
    QSet<QString> seen;
    seen.reserve(ids.size());
    ids.removeIf([&](const QString& id) {
        if (seen.contains(id))
            return true;
        seen.insert(id);
        return false;
    });
}

// Every view draws the page tree and a page's blocks keyed by id, so a file that names an id twice
// is mended as it is read: each id once in rootPageIds and in every children and blockIds list, and
// each page in one place only, under its parentId's page when that page lists it, else at the root.
// A loop of pages that the root cannot reach is opened at its first page, which moves to the root.
void repairTree(WorkspaceStore& s)
{
    dropRepeats(s.rootPageIds);
    QHash<QString, QStringList> listedUnder; // page id -> the pages whose children name it
    for (auto& [id, page] : s.pages) {
        dropRepeats(page.children);
        dropRepeats(page.blockIds);
        for (const QString& child : std::as_const(page.children))
            listedUnder[child].append(id);
    }
    const QSet<QString> roots(s.rootPageIds.cbegin(), s.rootPageIds.cend());
    // In document order, so the pages that move to the root keep that order.
    for (const auto& [childId, child] : s.pages) {
        const QStringList parents = listedUnder.value(childId);
        if (parents.size() + (roots.contains(childId) ? 1 : 0) < 2)
            continue;
        const bool underParent = child.parentId && *child.parentId != childId && parents.contains(*child.parentId);
        for (const QString& parentId : parents)
            if (!underParent || parentId != *child.parentId)
                s.pages.find(parentId)->children.removeAll(childId);
        if (underParent)
            s.rootPageIds.removeAll(childId);
        else if (!roots.contains(childId))
            s.rootPageIds.append(childId);
    }

    // Now each page stands in one place at most; what the root cannot reach is a loop.
    QSet<QString> reached;
    auto reach = [&](const QString& from) {
        QStringList stack{from};
        while (!stack.isEmpty()) {
            const QString id = stack.takeLast();
            const PageModel* page = s.pages.find(id);
            if (!page || reached.contains(id))
                continue;
            reached.insert(id);
            stack += page->children;
        }
    };
    for (const QString& id : std::as_const(s.rootPageIds))
        reach(id);
    QHash<QString, QString> placedUnder;
    for (const auto& [id, page] : s.pages)
        for (const QString& child : page.children)
            placedUnder.insert(child, id);
    for (const auto& [id, page] : s.pages) {
        if (reached.contains(id) || !placedUnder.contains(id))
            continue;
        s.pages.find(placedUnder.value(id))->children.removeAll(id);
        s.rootPageIds.append(id);
        reach(id);
    }
}

} // namespace

StoredBlock StoredBlock::fromEncoded(std::string text)
{
    text.shrink_to_fit();
    return StoredBlock(std::move(text), nullptr);
}

Json StoredBlock::json() const
{
    return m_edited ? *m_edited : parseJson(m_encoded);
}

Json& StoredBlock::editJson()
{
    dropCaches();
    if (!m_edited) {
        m_edited = std::make_unique<Json>(parseJson(m_encoded));
        m_encoded = std::string();
    }
    return *m_edited;
}

const std::string& StoredBlock::encoded() const
{
    if (m_edited) {
        m_encoded = dumpJson(*m_edited);
        m_encoded.shrink_to_fit(); // the dump grew by doubling; the text is kept for long
        m_edited.reset();
    }
    return m_encoded;
}

StoredBlock StoredBlock::takeObject()
{
    dropCaches();
    return std::move(*this);
}

const std::optional<QString>& StoredBlock::searchText(CanvasTextReader canvasText) const
{
    if (!m_searchText) {
        try {
            const BlockModel b = read([](const Json& object) { return BlockModel::fromJson(object); });
            const bool canvas = b.type == BlockType::erdCanvas || b.type == BlockType::designCanvas;
            m_type = b.type;
            m_searchText = std::optional<QString>(canvas ? canvasText(b.type, b.text) : b.text);
        } catch (const DocumentError&) {
            m_searchText = std::optional<QString>();
        }
    }
    return *m_searchText;
}

const BlockModel& StoredBlock::model() const
{
    if (!m_model)
        m_model =
            std::make_unique<const BlockModel>(read([](const Json& object) { return BlockModel::fromJson(object); }));
    return *m_model;
}

const std::optional<QString>& StoredBlock::searchTextLowered(CanvasTextReader canvasText) const
{
    if (!m_searchTextLowered) {
        const std::optional<QString>& text = searchText(canvasText);
        m_searchTextLowered = text ? std::optional<QString>(text->toLower()) : std::optional<QString>();
    }
    return *m_searchTextLowered;
}

const QString& StoredBlock::searchInitials(CanvasTextReader canvasText) const
{
    if (!m_searchInitials) {
        const std::optional<QString>& lowered = searchTextLowered(canvasText);
        m_searchInitials = lowered ? hangulInitials(*lowered) : QString();
    }
    return *m_searchInitials;
}

qsizetype StoredBlock::cachedBytes() const
{
    // A QString's bytes: two per UTF-16 unit, plus its header.
    auto text = [](const QString& s) { return s.isEmpty() ? 0 : 2 * s.capacity() + 32; };
    auto maybeText = [&](const auto& cached) { return cached && *cached ? text(**cached) : 0; };
    qsizetype bytes = maybeText(m_searchText) + maybeText(m_searchTextLowered);
    if (m_searchInitials)
        bytes += text(*m_searchInitials);
    if (m_model)
        bytes += static_cast<qsizetype>(sizeof(BlockModel)) + text(m_model->text) + text(m_model->id) +
                 text(m_model->pageId) + 48 * m_model->children.size();
    return bytes;
}

qsizetype StoredBlock::heldBytes() const
{
    const qsizetype object = m_edited
                                 ? jsonHeldBytes(*m_edited)
                                 : (m_encoded.capacity() > 15 ? static_cast<qsizetype>(m_encoded.capacity()) + 17 : 0);
    return static_cast<qsizetype>(sizeof(StoredBlock)) + object + cachedBytes();
}

std::optional<QString> StoredBlock::pageId() const
{
    if (m_model)
        return m_model->pageId;
    return read([](const Json& object) { return storedString(object, "pageId"); });
}

BlockType StoredBlock::type() const
{
    if (!m_type)
        m_type = m_model ? m_model->type : read([](const Json& object) { return storedBlockType(object); });
    return *m_type;
}

bool StoredBlock::isCanvas() const
{
    const BlockType t = type();
    return t == BlockType::erdCanvas || t == BlockType::designCanvas;
}

WorkspaceSettings WorkspaceSettings::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("settings"));
    const FieldReader r(json, QStringLiteral("settings"));
    WorkspaceSettings s;
    s.theme = r.string("theme", s.theme);
    s.defaultFont = r.string("defaultFont", s.defaultFont);
    s.timezone = r.string("timezone", s.timezone);
    return s;
}

Json WorkspaceSettings::toJson() const
{
    Json j = Json::object();
    j["theme"] = toStd(theme);
    j["defaultFont"] = toStd(defaultFont);
    j["timezone"] = toStd(timezone);
    return j;
}

WorkspaceStore WorkspaceStore::create()
{
    WorkspaceStore s;
    s.workspaceId = newWorkspaceId();
    return s;
}

WorkspaceStore WorkspaceStore::fromJson(const Json& json)
{
    return fromJson(Json(json));
}

WorkspaceStore WorkspaceStore::fromJson(Json&& json)
{
    requireObject(json, QStringLiteral("The workspace"));
    const FieldReader r(json, QStringLiteral("workspace"));
    WorkspaceStore s;
    s.version = r.string("version", s.version);
    s.workspaceId = r.requiredString("workspaceId");
    s.workspaceName = r.string("workspaceName", s.workspaceName);

    if (const Json* pages = r.value("pages")) {
        if (!pages->is_object())
            r.fail("pages", "must be an object of pages");
        for (const auto& [key, value] : pages->items()) {
            PageModel page = PageModel::fromJson(value);
            s.pages.insertOrAssign(toQString(key), std::move(page));
        }
    }

    if (Json* blocks = json.contains("blocks") ? &json["blocks"] : nullptr; blocks && !blocks->is_null()) {
        if (!blocks->is_object())
            r.fail("blocks", "must be an object of blocks");
        for (auto& [key, value] : blocks->get_ref<Json::object_t&>())
            s.blocks.insertOrAssign(toQString(key), std::move(value));
    }

    s.rootPageIds = r.stringList("rootPageIds");

    if (Json* days = json.contains("calendarSchedules") ? &json["calendarSchedules"] : nullptr;
        days && !days->is_null()) {
        if (!days->is_object())
            r.fail("calendarSchedules", "must be an object of days");
        for (auto& [key, value] : days->get_ref<Json::object_t&>()) {
            if (!value.is_array())
                throw DocumentError(
                    QStringLiteral("calendarSchedules \"%1\" must be an array of schedules").arg(toQString(key)));
            std::vector<Json> list;
            list.reserve(value.size());
            for (Json& item : value) {
                if (!item.is_object())
                    throw DocumentError(
                        QStringLiteral("calendarSchedules \"%1\" must hold only objects").arg(toQString(key)));
                list.push_back(std::move(item));
            }
            s.calendarSchedules.insertOrAssign(toQString(key), std::move(list));
        }
    }

    if (const Json* settings = r.value("settings"))
        s.settings = WorkspaceSettings::fromJson(*settings);
    if (const auto synced = r.nullableDateTime("lastSyncedAt"))
        s.lastSyncedAt = *synced;
    repairTree(s);
    return s;
}

Json WorkspaceStore::toJson() const
{
    return parseJson(encodeWorkspace(*this));
}

namespace {

// A save writes tens of megabytes into memory fresh from the system, each 4 KB page faulting in on
// first touch; asking for large pages first makes that a few dozen faults instead of thousands.
void preferLargePages(std::string& out)
{
#ifdef __linux__
    constexpr std::uintptr_t kLarge = 2 * 1024 * 1024;
    if (out.capacity() < 4 * kLarge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t from = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (begin + out.capacity()) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    (void)out;
#endif
}

} // namespace

std::string encodeWorkspace(const WorkspaceStore& s)
{
    // Written field by field into one string rather than through one Json tree: copying 100,000 block
    // objects into a tree only to dump it would double the cost of every save. Encoding runs on the
    // UI thread, so it must stay short.
    // The blocks are most of the text and their sizes are known: one allocation of about the right
    // size, never a doubling and copy of tens of megabytes halfway.
    std::size_t blockBytes = 0;
    for (const auto& [id, block] : s.blocks)
        blockBytes += block.encoded().size() + static_cast<std::size_t>(id.size()) * 3 + 4;
    std::string out;
    out.reserve(blockBytes + static_cast<std::size_t>(s.pages.size()) * 700 +
                static_cast<std::size_t>(s.rootPageIds.size()) * 48 +
                static_cast<std::size_t>(s.calendarSchedules.size()) * 400 + 4096);
    preferLargePages(out);
    JsonAppender json(out);
    auto key = [&](const QString& k) {
        // Ids are plain ASCII: written as they are, without a conversion and an escaping pass each.
        const bool plain = std::all_of(k.cbegin(), k.cend(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\');
        });
        if (plain) {
            out += '"';
            for (const QChar c : k)
                out += static_cast<char>(c.unicode());
            out += '"';
        } else {
            json.append(toStd(k));
        }
        out += ':';
    };
    auto map = [&](const auto& entries, auto writeValue) {
        out += '{';
        bool first = true;
        for (const auto& [k, value] : entries) {
            if (!first)
                out += ',';
            first = false;
            key(k);
            writeValue(value);
        }
        out += '}';
    };

    out += "{\"version\":";
    json.append(toStd(s.version));
    out += ",\"workspaceId\":";
    json.append(toStd(s.workspaceId));
    out += ",\"workspaceName\":";
    json.append(toStd(s.workspaceName));
    out += ",\"pages\":";
    map(s.pages, [&](const PageModel& p) { json.append(p.toJson()); });
    out += ",\"blocks\":";
    // Unchanged blocks reuse their text from the last save.
    map(s.blocks, [&](const StoredBlock& b) { out += b.encoded(); });
    out += ",\"rootPageIds\":[";
    for (qsizetype i = 0; i < s.rootPageIds.size(); ++i) {
        if (i)
            out += ',';
        json.append(toStd(s.rootPageIds[i]));
    }
    out += "],\"calendarSchedules\":";
    map(s.calendarSchedules, [&](const std::vector<Json>& list) {
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            json.append(list[i]);
        }
        out += ']';
    });
    out += ",\"settings\":";
    json.append(s.settings.toJson());
    out += ",\"lastSyncedAt\":";
    json.append(s.lastSyncedAt.toIsoStdString());
    out += '}';
    return out;
}

namespace {

// Reads a document with its blocks taken from the parser one at a time: each is turned into its
// compact text as soon as it is read (or dropped, when `keep` is false), so the whole document never
// stands as one tree. Repeated block ids resolve as in fromJson: the first position, the last value.
WorkspaceStore decodeTakingBlocks(std::string_view text, bool keep)
{
    OrderedMap<StoredBlock> blocks;
    const BlockTaker take = [&](std::optional<std::pair<std::string, Json>> block) {
        if (!block)
            blocks = OrderedMap<StoredBlock>();
        else if (keep)
            blocks.insertOrAssign(toQString(block->first), StoredBlock::fromEncoded(dumpJson(block->second)));
    };
    Json json = parseJson(text, &take);
    WorkspaceStore s = WorkspaceStore::fromJson(std::move(json));
    // fromJson read "blocks" as the parser left it: empty, or not an object (and then it threw).
    s.blocks = std::move(blocks);
    return s;
}

} // namespace

WorkspaceStore decodeWorkspace(std::string_view text)
{
    return decodeTakingBlocks(text, true);
}

void verifyWorkspaceText(std::string_view text)
{
    decodeTakingBlocks(text, false);
}

std::string encodeVerified(const WorkspaceStore& store)
{
    std::string text = encodeWorkspace(store);
    try {
        verifyWorkspaceText(text);
    } catch (const DocumentError& e) {
        throw DocumentError(QStringLiteral("it would be stored in a form that cannot be read back: ") + e.message());
    }
    return text;
}

} // namespace ondrel
