#pragma once

#include "block_model.h"
#include "json_support.h"
#include "local_date_time.h"
#include "ordered_map.h"
#include "page_model.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel {

struct WorkspaceSettings
{
    QString theme = QStringLiteral("system");
    QString defaultFont = QStringLiteral("Inter");
    QString timezone = QStringLiteral("Asia/Seoul");

    static WorkspaceSettings fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const WorkspaceSettings&) const = default;
};

// A block as the document holds it: its JSON object kept as its compact text (what a save writes, and
// about the size it has on disk), plus what was derived from that text (its decoded record for the
// views, its text for search). The object is decoded on demand and never kept whole in memory, except
// while it is being edited: an object given as JSON, or changed through editJson(), is the block until
// the next encoded() turns it back into text. Every change stores a new StoredBlock or goes through
// editJson(), which drops the caches.
class StoredBlock
{
public:
    StoredBlock() : m_encoded("null") {}
    StoredBlock(Json object) : m_edited(std::make_unique<Json>(std::move(object))) {} // NOLINT: a block is its object
    // A block from its compact JSON text, as encoded() gives it (the text is trusted to be that).
    static StoredBlock fromEncoded(std::string text);
    StoredBlock(const StoredBlock& other) : m_encoded(other.m_encoded)
    {
        if (other.m_edited)
            m_edited = std::make_unique<Json>(*other.m_edited);
    }
    StoredBlock& operator=(const StoredBlock& other)
    {
        if (this != &other)
            *this = StoredBlock(other);
        return *this;
    }
    StoredBlock(StoredBlock&&) noexcept = default;
    StoredBlock& operator=(StoredBlock&&) noexcept = default;

    // The object, decoded anew on each call.
    Json json() const;
    // Calls `read` with the object: the one being edited, or one decoded for the call (no copy).
    template <typename F> decltype(auto) read(F&& fn) const;
    // Whether the object is held as text (not being edited), so encoded() costs nothing.
    bool isEncoded() const { return !m_edited; }
    // The object to change in place; the reference holds until the next call on this block.
    Json& editJson();
    // The compact JSON text.
    const std::string& encoded() const;
    // What search reads of a canvas block's text; the search code gives it, as it knows the canvas
    // documents and the models do not.
    using CanvasTextReader = QString (*)(BlockType type, const QString& canvasText);
    // The block's text (a canvas's as `canvasText` reads it), or nullopt when the object cannot be read
    // as a block; read once per object.
    const std::optional<QString>& searchText(CanvasTextReader canvasText) const;
    // The same text, read without being kept unless it is a canvas's (a search index that holds the
    // texts itself need not have each block hold them too).
    std::optional<QString> searchTextUncached(CanvasTextReader canvasText) const;
    // The same text lower-cased, for search; made once per object.
    const std::optional<QString>& searchTextLowered(CanvasTextReader canvasText) const;
    // The lower-cased text with each Hangul syllable as its initial consonant, made on the first
    // search by initial consonants.
    const QString& searchInitials(CanvasTextReader canvasText) const;
    // The page the object names, from the decoded record when there is one (no decoding of a large
    // canvas to learn it twice).
    std::optional<QString> pageId() const;
    // The kind the object names, read once per object (a missing or unknown kind reads as text).
    BlockType type() const;
    // Whether the block is a canvas, whose search text is one line per named thing.
    bool isCanvas() const;
    // About how many bytes the object and the caches made from it hold in memory.
    qsizetype heldBytes() const;
    qsizetype cachedBytes() const;
    // The object alone, its caches left behind: what a record kept for later (an undo step) needs.
    StoredBlock takeObject();
    // The block as a record, decoded once per object; throws DocumentError (every time) when the
    // object cannot be read as a block.
    const BlockModel& model() const;
    // The same; when this call decodes the object, `utf8Text` also gets its "text" as stored (UTF-8),
    // which a reader of a canvas of megabytes would otherwise make again from the record's QString.
    // It is left empty when the record was decoded before.
    const BlockModel& model(std::string* utf8Text) const;

    bool operator==(const StoredBlock& other) const { return encoded() == other.encoded(); }

private:
    StoredBlock(std::string encoded, std::nullptr_t) : m_encoded(std::move(encoded)) {}
    std::optional<QString> readSearchText(CanvasTextReader canvasText) const;
    void dropCaches()
    {
        m_search.reset();
        m_model.reset();
        m_type.reset();
    }

    mutable std::string m_encoded;          // the object's text, unless it is being edited
    mutable std::unique_ptr<Json> m_edited; // the object while it is being edited: it is the block
    // What search has read, each made on first use; one record on the heap, made only for a block that
    // search reads (a hundred thousand blocks each carrying three empty slots cost more than their ids).
    struct SearchTexts
    {
        std::optional<std::optional<QString>> text;
        std::optional<std::optional<QString>> lowered;
        std::optional<QString> initials;
    };
    SearchTexts& searchTexts() const
    {
        if (!m_search)
            m_search = std::make_unique<SearchTexts>();
        return *m_search;
    }
    mutable std::unique_ptr<SearchTexts> m_search;
    // On the heap: a record is several hundred bytes, and most blocks never have theirs decoded.
    mutable std::unique_ptr<const BlockModel> m_model;
    mutable std::optional<BlockType> m_type;
};

template <typename F> decltype(auto) StoredBlock::read(F&& fn) const
{
    if (m_edited)
        return fn(std::as_const(*m_edited));
    const Json object = parseValidUtf8Json(m_encoded);
    return fn(object);
}

// The whole workspace document. Pages are decoded records changed in place; blocks and schedules are
// held as the JSON objects they were read as, so keys this version does not know survive a save.
struct WorkspaceStore
{
    QString version = QStringLiteral("1.0.0");
    QString workspaceId;
    QString workspaceName = QStringLiteral("My Ondrel");
    OrderedMap<PageModel> pages;
    OrderedMap<StoredBlock> blocks;
    QStringList rootPageIds;
    OrderedMap<std::vector<Json>> calendarSchedules;
    WorkspaceSettings settings;
    LocalDateTime lastSyncedAt = LocalDateTime::now();

    // An empty document with a fresh workspace id.
    static WorkspaceStore create();

    // Strict reading: a missing required key, a value of the wrong type or a bad date-time throws
    // DocumentError naming the record and key. Block objects are taken as they are.
    static WorkspaceStore fromJson(Json&& json);
    static WorkspaceStore fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const WorkspaceStore&) const = default;
};

// Text to document and back, as stored and exported: compact JSON in the order of the record tables.
WorkspaceStore decodeWorkspace(std::string_view text);
std::string encodeWorkspace(const WorkspaceStore& store);
// The same text, with the blocks written in `slices` parts at once (0: as many as the cores and the
// size are worth). The store must not change until it returns.
std::string encodeWorkspace(const WorkspaceStore& store, int slices);
// Encodes and reads the text back, throwing DocumentError when it would not read: what replaces a
// stored workspace must be something the next start can open.
std::string encodeVerified(const WorkspaceStore& store);
// Reads `text` as decodeWorkspace does, throwing its DocumentError, without keeping the blocks: the
// check that a text would load, at a fraction of the memory.
void verifyWorkspaceText(std::string_view text);

} // namespace ondrel
