#pragma once

#include "block_model.h"
#include "json_support.h"
#include "local_date_time.h"
#include "ordered_map.h"
#include "page_model.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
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

// A block as the document holds it: its JSON object as read or last written, plus what was derived
// from that object (its compact text for saves, its text for search). The caches go with the object:
// every change stores a new StoredBlock or goes through editJson(), which drops them.
class StoredBlock
{
public:
    StoredBlock() = default;
    StoredBlock(Json object) : m_json(std::move(object)) {} // NOLINT: a block is its JSON object
    StoredBlock(const StoredBlock& other) : m_json(other.m_json) {}
    StoredBlock& operator=(const StoredBlock& other)
    {
        m_json = other.m_json;
        dropCaches();
        return *this;
    }
    StoredBlock(StoredBlock&&) noexcept = default;
    StoredBlock& operator=(StoredBlock&&) noexcept = default;

    const Json& json() const { return m_json; }
    Json& editJson()
    {
        dropCaches();
        return m_json;
    }
    // The compact JSON text, made once per object.
    const std::string& encoded() const;
    // What search reads of a canvas block's text; the search code gives it, as it knows the canvas
    // documents and the models do not.
    using CanvasTextReader = QString (*)(BlockType type, const QString& canvasText);
    // The block's text (a canvas's as `canvasText` reads it), or nullopt when the object cannot be read
    // as a block; read once per object.
    const std::optional<QString>& searchText(CanvasTextReader canvasText) const;
    // The same text lower-cased, for search; made once per object.
    const std::optional<QString>& searchTextLowered(CanvasTextReader canvasText) const;
    // The lower-cased text with each Hangul syllable as its initial consonant, made on the first
    // search by initial consonants.
    const QString& searchInitials(CanvasTextReader canvasText) const;
    // Whether what a search reads of the block is made already.
    bool searchPrepared() const { return m_searchTextLowered && (!*m_searchTextLowered || m_searchInitials); }
    // Whether the block is a canvas, whose search text is one line per named thing.
    bool isCanvas() const;
    // About how many bytes the object and the caches made from it hold in memory.
    qsizetype heldBytes() const;
    qsizetype cachedBytes() const;
    // The object alone, its caches left behind: what a record kept for later (an undo step) needs.
    StoredBlock takeObject() { return StoredBlock(std::move(editJson())); }
    // The block as a record, decoded once per object; throws DocumentError (every time) when the
    // object cannot be read as a block.
    const BlockModel& model() const;

    bool operator==(const StoredBlock& other) const { return m_json == other.m_json; }

private:
    void dropCaches()
    {
        m_encoded.clear();
        m_searchText.reset();
        m_searchTextLowered.reset();
        m_searchInitials.reset();
        m_model.reset();
    }

    Json m_json;
    mutable std::string m_encoded;
    mutable std::optional<std::optional<QString>> m_searchText;
    mutable std::optional<std::optional<QString>> m_searchTextLowered;
    mutable std::optional<QString> m_searchInitials;
    mutable std::optional<BlockModel> m_model;
};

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
// Encodes and reads the text back, throwing DocumentError when it would not read: what replaces a
// stored workspace must be something the next start can open.
std::string encodeVerified(const WorkspaceStore& store);

} // namespace ondrel
