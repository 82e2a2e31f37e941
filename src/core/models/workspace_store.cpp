#include "workspace_store.h"

#include "hangul.h"

#include "block_model.h"
#include "ids.h"

#include <QSet>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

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
    return m_edited ? *m_edited : parseValidUtf8Json(m_encoded);
}

Json& StoredBlock::editJson()
{
    dropCaches();
    if (!m_edited) {
        m_edited = std::make_unique<Json>(parseValidUtf8Json(m_encoded));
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

std::optional<QString> StoredBlock::readSearchText(CanvasTextReader canvasText) const
{
    try {
        const BlockModel b = read([](const Json& object) { return BlockModel::fromJson(object); });
        const bool canvas = b.type == BlockType::erdCanvas || b.type == BlockType::designCanvas;
        m_type = b.type;
        return canvas ? canvasText(b.type, b.text) : b.text;
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

const std::optional<QString>& StoredBlock::searchText(CanvasTextReader canvasText) const
{
    std::optional<std::optional<QString>>& cached = searchTexts().text;
    if (!cached)
        cached = readSearchText(canvasText);
    return *cached;
}

std::optional<QString> StoredBlock::searchTextUncached(CanvasTextReader canvasText) const
{
    if (m_search && m_search->text)
        return *m_search->text;
    std::optional<QString> text = readSearchText(canvasText);
    // A canvas's text costs a whole reading of the canvas: that one is kept.
    if (m_type && (*m_type == BlockType::erdCanvas || *m_type == BlockType::designCanvas))
        searchTexts().text = text;
    return text;
}

const BlockModel& StoredBlock::model() const
{
    return model(nullptr);
}

const BlockModel& StoredBlock::model(std::string* utf8Text) const
{
    if (m_model)
        return *m_model;
    if (m_edited) {
        m_model = std::make_unique<const BlockModel>(BlockModel::fromJson(*m_edited));
        return *m_model;
    }
    Json object = parseValidUtf8Json(m_encoded);
    m_model = std::make_unique<const BlockModel>(BlockModel::fromJson(object));
    if (utf8Text) {
        // The decoded object is dropped here anyway: its text moves out rather than being copied.
        if (const auto it = object.find("text"); it != object.end() && it->is_string())
            *utf8Text = std::move(it->get_ref<std::string&>());
    }
    return *m_model;
}

const std::optional<QString>& StoredBlock::searchTextLowered(CanvasTextReader canvasText) const
{
    std::optional<std::optional<QString>>& cached = searchTexts().lowered;
    if (!cached) {
        const std::optional<QString>& text = searchText(canvasText);
        cached = text ? std::optional<QString>(text->toLower()) : std::optional<QString>();
    }
    return *cached;
}

const QString& StoredBlock::searchInitials(CanvasTextReader canvasText) const
{
    std::optional<QString>& cached = searchTexts().initials;
    if (!cached) {
        const std::optional<QString>& lowered = searchTextLowered(canvasText);
        cached = lowered ? hangulInitials(*lowered) : QString();
    }
    return *cached;
}

qsizetype StoredBlock::cachedBytes() const
{
    // A QString's bytes: two per UTF-16 unit, plus its header.
    auto text = [](const QString& s) { return s.isEmpty() ? 0 : 2 * s.capacity() + 32; };
    auto maybeText = [&](const auto& cached) { return cached && *cached ? text(**cached) : 0; };
    qsizetype bytes = 0;
    if (m_search) {
        bytes += static_cast<qsizetype>(sizeof(SearchTexts)) + maybeText(m_search->text) + maybeText(m_search->lowered);
        if (m_search->initials)
            bytes += text(*m_search->initials);
    }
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

// How many entries ahead a save asks for the memory it will read.
constexpr int kAhead = 6;

bool plainInJson(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\';
}

// A text as a JSON string, the same bytes as the serializer writes for it. Ids, dates and most keys
// are plain ASCII: they are copied as they are, without a conversion to UTF-8 and an escaping pass.
void appendText(std::string& out, JsonAppender& json, const QString& text)
{
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(text.size()) + 2);
    char* to = out.data() + at;
    *to++ = '"';
    for (const QChar c : text) {
        if (!plainInJson(c.unicode())) {
            out.resize(at);
            json.append(Json(toStd(text)));
            return;
        }
        *to++ = static_cast<char>(c.unicode());
    }
    *to = '"';
}

void appendText(std::string& out, JsonAppender& json, const std::string& text)
{
    if (!std::all_of(text.begin(), text.end(), [](char c) { return plainInJson(static_cast<unsigned char>(c)); })) {
        json.append(Json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// A page as its toJson() would be dumped, field by field in the same order. Building an object per
// page only to dump it made the pages cost a save as much as copying all the blocks.
void appendPage(std::string& out, JsonAppender& json, const PageModel& p)
{
    auto nullable = [&](const std::optional<QString>& text) {
        if (text)
            appendText(out, json, *text);
        else
            out += "null";
    };
    auto list = [&](const QStringList& texts) {
        out += '[';
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i + kAhead < texts.size())
                __builtin_prefetch(texts[i + kAhead].constData());
            if (i)
                out += ',';
            appendText(out, json, texts[i]);
        }
        out += ']';
    };
    auto flag = [&](const char* key, bool value) {
        out += key;
        out += value ? "true" : "false";
    };
    out += "{\"id\":";
    appendText(out, json, p.id);
    out += ",\"title\":";
    appendText(out, json, p.title);
    out += ",\"icon\":";
    if (p.icon)
        json.append(p.icon->toJson());
    else
        out += "null";
    out += ",\"coverImage\":";
    nullable(p.coverImage);
    out += ",\"parentId\":";
    nullable(p.parentId);
    out += ",\"children\":";
    list(p.children);
    out += ",\"blockIds\":";
    list(p.blockIds);
    flag(",\"isArchived\":", p.isArchived);
    flag(",\"isFavorite\":", p.isFavorite);
    flag(",\"isFullWidth\":", p.isFullWidth);
    out += ",\"pageType\":";
    appendText(out, json, pageTypeName(p.pageType));
    out += ",\"createdAt\":";
    appendText(out, json, p.createdAt.toIsoStdString());
    out += ",\"updatedAt\":";
    appendText(out, json, p.updatedAt.toIsoStdString());
    out += ",\"lastVisitedAt\":";
    if (p.lastVisitedAt)
        appendText(out, json, p.lastVisitedAt->toIsoStdString());
    else
        out += "null";
    out += '}';
}

using BlockEntry = OrderedMap<StoredBlock>::Entry;

// The blocks of a save are written in slices of at least this many bytes, each on a thread of its own,
// and walked beside the pages from this many on: below, a thread costs about what it saves, and more
// when it has to wait for a busy core.
constexpr std::size_t kSliceBytes = std::size_t{16} << 20;
constexpr int kMaxSlices = 8;
constexpr qsizetype kWalkApartBlocks = 20000;

int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs task(0) … task(n - 1), all but the first on short-lived threads, and returns once all are done,
// rethrowing the first failure: the caller's document is read by them, so none may outlive the call.
template <typename Task> void runTogether(int n, const Task& task)
{
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(n));
    auto guarded = [&](int i) {
        try {
            task(i);
        } catch (...) {
            failures[static_cast<std::size_t>(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i)
        threads.emplace_back(guarded, i);
    guarded(0);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

bool plainKey(const QString& key)
{
    return std::all_of(key.begin(), key.end(), [](QChar c) { return plainInJson(c.unicode()); });
}

// A key that needs escaping or UTF-8, as appendText writes it. Ids are plain unless a file was edited
// by hand, so this is rare.
std::string escapedKey(const QString& key)
{
    std::string text;
    JsonAppender json(text);
    appendText(text, json, key);
    return text;
}

// The blocks' entries as the save writes them ("id":text, comma-separated), split into slices of
// consecutive entries of known sizes, so each slice can be copied straight into its place in the
// output at the same time as the others.
class BlockSlices
{
public:
    // Walks the blocks once, turning edited ones into text and counting every id as plain ASCII, as
    // ids are unless a file was edited by hand: write() finds out, and measure() then counts anew.
    BlockSlices(const OrderedMap<StoredBlock>& blocks, int slices)
    {
        const auto n = static_cast<std::size_t>(blocks.size());
        m_entries.reserve(n);
        std::vector<std::size_t> starts;
        starts.reserve(n);
        std::size_t bytes = 0;
        for (const BlockEntry& entry : blocks) {
            starts.push_back(bytes);
            bytes += (m_entries.empty() ? 0 : 1) + static_cast<std::size_t>(entry.first.size()) + 3 +
                     entry.second.encoded().size();
            m_entries.push_back(&entry);
        }
        if (slices <= 0)
            slices = static_cast<int>(std::min<std::size_t>(
                static_cast<std::size_t>(std::min(usableCores(), kMaxSlices)), bytes / kSliceBytes + 1));
        slices =
            static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(slices), 1, std::max<std::size_t>(n, 1)));
        // Slices of about equal bytes: one long canvas does not keep a thread busy while the rest wait.
        m_bounds.push_back(0);
        m_offsets.push_back(0);
        for (int i = 1; i < slices; ++i) {
            const std::size_t wanted = bytes / static_cast<std::size_t>(slices) * static_cast<std::size_t>(i);
            const std::size_t bound = std::max<std::size_t>(
                m_bounds.back(),
                static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), wanted) - starts.begin()));
            m_bounds.push_back(bound);
            m_offsets.push_back(bound < n ? starts[bound] : bytes);
        }
        m_bounds.push_back(n);
        m_offsets.push_back(bytes);
    }

    int count() const { return static_cast<int>(m_bounds.size()) - 1; }
    // The bytes of all the slices.
    std::size_t bytes() const { return m_offsets.back(); }

    // Counts each slice's bytes exactly, ids escaped as they are written.
    void measure()
    {
        std::size_t bytes = 0;
        for (int slice = 0; slice < count(); ++slice) {
            m_offsets[static_cast<std::size_t>(slice)] = bytes;
            forEach(slice, [&](std::size_t i, const BlockEntry& entry) {
                const QString& key = entry.first;
                bytes += (i ? 1 : 0) +
                         (plainKey(key) ? static_cast<std::size_t>(key.size()) + 2 : escapedKey(key).size()) + 1 +
                         entry.second.encoded().size();
            });
        }
        m_offsets.back() = bytes;
        m_measured = true;
    }

    // Writes the slice at its place in `to`, which holds bytes(); slices may be written at once. False
    // when an id needed escaping before measure() counted it so.
    bool write(int slice, char* to) const
    {
        char* at = to + m_offsets[static_cast<std::size_t>(slice)];
        bool counted = true;
        forEach(slice, [&](std::size_t i, const BlockEntry& entry) {
            if (!counted)
                return;
            if (i)
                *at++ = ',';
            const QString& key = entry.first;
            if (plainKey(key)) {
                *at++ = '"';
                at = std::transform(key.begin(), key.end(), at, [](QChar c) { return static_cast<char>(c.unicode()); });
                *at++ = '"';
            } else if (m_measured) {
                const std::string escaped = escapedKey(key);
                at = std::copy(escaped.begin(), escaped.end(), at);
            } else {
                counted = false;
                return;
            }
            *at++ = ':';
            const std::string& text = entry.second.encoded();
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        });
        return counted;
    }

private:
    // Entries are in many places of the heap: those a few steps ahead are asked for while one is
    // written, so waiting for memory overlaps the copying.
    template <typename Fn> void forEach(int slice, const Fn& fn) const
    {
        const std::size_t from = m_bounds[static_cast<std::size_t>(slice)];
        const std::size_t to = m_bounds[static_cast<std::size_t>(slice) + 1];
        for (std::size_t i = from; i < to; ++i) {
            if (i + kAhead < to) {
                const BlockEntry& ahead = *m_entries[i + kAhead];
                __builtin_prefetch(ahead.first.constData());
                __builtin_prefetch(ahead.second.encoded().data());
            }
            if (i + 2 * kAhead < to)
                __builtin_prefetch(m_entries[i + 2 * kAhead]);
            fn(i, *m_entries[i]);
        }
    }

    std::vector<const BlockEntry*> m_entries;
    std::vector<std::size_t> m_bounds;
    std::vector<std::size_t> m_offsets;
    bool m_measured = false;
};

} // namespace

std::string encodeWorkspace(const WorkspaceStore& s)
{
    return encodeWorkspace(s, 0);
}

std::string encodeWorkspace(const WorkspaceStore& s, int slices)
{
    // Written field by field into one string rather than through one Json tree: copying 100,000 block
    // objects into a tree only to dump it would double the cost of every save. Encoding runs on the
    // UI thread, so it must stay short: the blocks, most of the text, are walked on another thread
    // while this one writes the pages, then copied in slices on several threads.
    auto idsBytes = [](const QStringList& ids) {
        std::size_t n = 0;
        for (const QString& id : ids)
            n += static_cast<std::size_t>(id.size()) + 3;
        return n;
    };
    const std::size_t tailBytes =
        4096 + static_cast<std::size_t>(s.calendarSchedules.size()) * 400 + idsBytes(s.rootPageIds);
    auto key = [](std::string& out, JsonAppender& json, const QString& k) {
        appendText(out, json, k);
        out += ':';
    };
    // A save touches each of 100,000 entries once, and their keys and texts lie all over the heap:
    // waiting for each in turn was most of its time. The key and text of the entry a few steps ahead
    // are asked for first, so they are on their way while this one is written.
    auto map = [&](std::string& out, JsonAppender& json, const auto& entries, auto writeValue, auto textOf) {
        out += '{';
        auto ahead = entries.begin();
        for (int i = 0; i < kAhead && ahead != entries.end(); ++i)
            ++ahead;
        bool first = true;
        for (const auto& [k, value] : entries) {
            if (ahead != entries.end()) {
                __builtin_prefetch(ahead->first.constData());
                __builtin_prefetch(textOf(ahead->second));
                ++ahead;
            }
            if (!first)
                out += ',';
            first = false;
            key(out, json, k);
            writeValue(value);
        }
        out += '}';
    };

    // The head and the pages, a few megabytes, go into a text of their own, the output is sized once
    // the blocks' bytes are known.
    std::string head;
    auto writeHead = [&] {
        std::size_t bytes = 4096;
        for (const auto& [id, page] : s.pages)
            bytes += 512 + static_cast<std::size_t>(id.size() + page.title.size()) * 3 + idsBytes(page.children) +
                     idsBytes(page.blockIds);
        head.reserve(bytes);
        JsonAppender json(head);
        head += "{\"version\":";
        json.append(toStd(s.version));
        head += ",\"workspaceId\":";
        json.append(toStd(s.workspaceId));
        head += ",\"workspaceName\":";
        json.append(toStd(s.workspaceName));
        head += ",\"pages\":";
        map(
            head, json, s.pages, [&](const PageModel& p) { appendPage(head, json, p); },
            [](const PageModel& p) { return p.blockIds.constData(); });
        head += ",\"blocks\":{";
    };
    std::optional<BlockSlices> blockSlices;
    auto walkBlocks = [&] { blockSlices.emplace(s.blocks, slices); };
    if (slices > 1 || (slices <= 0 && s.blocks.size() >= kWalkApartBlocks)) {
        runTogether(2, [&](int task) { task ? walkBlocks() : writeHead(); });
    } else {
        walkBlocks();
        writeHead();
    }

    std::string out;
    auto writeBlocks = [&] {
        out.reserve(head.size() + blockSlices->bytes() + 2 * tailBytes);
        preferLargePages(out);
        out += head;
        const std::size_t at = out.size();
        out.resize(at + blockSlices->bytes());
        std::vector<char> written(static_cast<std::size_t>(blockSlices->count()));
        // Unchanged blocks reuse their text from the last save.
        runTogether(blockSlices->count(), [&](int slice) {
            written[static_cast<std::size_t>(slice)] = blockSlices->write(slice, out.data() + at);
        });
        return std::all_of(written.begin(), written.end(), [](char w) { return w != 0; });
    };
    if (!writeBlocks()) {
        out = std::string();
        blockSlices->measure();
        writeBlocks();
    }
    head = std::string();
    JsonAppender json(out);
    out += "},\"rootPageIds\":[";
    for (qsizetype i = 0; i < s.rootPageIds.size(); ++i) {
        if (i)
            out += ',';
        appendText(out, json, s.rootPageIds[i]);
    }
    out += "],\"calendarSchedules\":";
    map(
        out, json, s.calendarSchedules,
        [&](const std::vector<Json>& list) {
            out += '[';
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i)
                    out += ',';
                json.append(list[i]);
            }
            out += ']';
        },
        [](const std::vector<Json>& list) { return list.data(); });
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
