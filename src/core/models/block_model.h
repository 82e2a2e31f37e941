#pragma once

#include "json_support.h"
#include "local_date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

// In the order names are matched on reading.
enum class BlockType {
    text,
    heading1,
    heading2,
    heading3,
    todo,
    bullet,
    numbered,
    toggle,
    code,
    quote,
    divider,
    image,
    callout,
    pageLink,
    boardColumn,
    boardCard,
    erdCanvas,
    designCanvas,
};
inline constexpr int kBlockTypeCount = 18;

QString blockTypeName(BlockType type);
// The type with exactly this name (case-sensitive), else text.
BlockType blockTypeFromName(std::string_view name);

// Lenient reads of a stored block object, for operations that need no more than these: what is
// missing or of another type reads as text, none or empty.
BlockType storedBlockType(const Json& object);
std::optional<QString> storedString(const Json& object, const char* key);
QStringList storedStringList(const Json& object, const char* key);

// The fields copyWith may replace; every one left empty is kept.
struct BlockChanges
{
    std::optional<BlockType> type = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<bool> checked = std::nullopt;
    std::optional<QString> emoji = std::nullopt;
    std::optional<QString> parentBlockId = std::nullopt;
    std::optional<QStringList> children = std::nullopt;
};

// One block. Immutable in the document: a change stores a copy made by copyWith under the same id.
struct BlockModel
{
    QString id;
    BlockType type = BlockType::text;
    QString text;
    bool checked = false;
    QString language = QStringLiteral("javascript");
    QString emoji = QStringLiteral("💡");
    bool isOpen = false;
    std::optional<QString> imageUrl;
    std::optional<QString> linkedPageId;
    QString pageId;
    std::optional<QString> parentBlockId = std::nullopt;
    QStringList children;
    qint64 order = 0;
    qint64 depth = 0;
    LocalDateTime createdAt;
    LocalDateTime updatedAt;

    // A new block of `pageId` with a fresh id, created and updated now.
    // `now` stamps createdAt and updatedAt, and copyWith's updatedAt (the state object passes its own clock).
    static BlockModel create(const QString& pageId, BlockType type, LocalDateTime now = LocalDateTime::now());
    static BlockModel fromJson(const Json& json);
    Json toJson() const;
    // Same id, page, creation time and untouched fields; updatedAt is now.
    BlockModel copyWith(const BlockChanges& changes, LocalDateTime now = LocalDateTime::now()) const;
    bool operator==(const BlockModel&) const = default;
};

} // namespace ondrel
