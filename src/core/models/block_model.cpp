/*
 * Converts blocks to and from their stored JSON, maps BlockType to its stored name and back, and
 * reads stored block objects leniently. fromJson is strict: it reads through FieldReader, needs
 * id, pageId and both timestamps, and a present type must be a string. The storedString family
 * never fails; it reads a missing or mistyped value as none, empty or text. copyWith is the one
 * way a block changes, and it always returns a fresh copy.
 */
#include "block_model.h"

#include "ids.h"

namespace ondrel {

namespace {
// Indexed by enumerator value, so this order must follow BlockType. The array's size is fixed to
// kBlockTypeCount, so an extra name does not compile, and a missing name would leave an empty
// string view at the end.
constexpr std::string_view kBlockTypeNames[kBlockTypeCount] = {
    "text",  "heading1", "heading2", "heading3", "todo",     "bullet",      "numbered",  "toggle",    "code",
    "quote", "divider",  "image",    "callout",  "pageLink", "boardColumn", "boardCard", "erdCanvas", "designCanvas",
};
} // namespace

QString blockTypeName(BlockType type)
{
    return enumName(kBlockTypeNames, static_cast<int>(type));
}

BlockType blockTypeFromName(std::string_view name)
{
    // An unknown name falls back to the index of text, so a stored "paragraph" reads as a text
    // block.
    return static_cast<BlockType>(enumIndex(kBlockTypeNames, name, static_cast<int>(BlockType::text)));
}

BlockModel BlockModel::create(const QString& pageId, BlockType type, LocalDateTime now)
{
    BlockModel b;
    // Each call draws a new id from newBlockId; createdAt and updatedAt share the one `now`.
    b.id = newBlockId();
    b.type = type;
    b.pageId = pageId;
    b.createdAt = b.updatedAt = now;
    return b;
}

BlockType storedBlockType(const Json& object)
{
    const auto name = storedString(object, "type");
    // A missing or non-string type reads as text, and so does an unknown name.
    return name ? blockTypeFromName(toStd(*name)) : BlockType::text;
}

std::optional<QString> storedString(const Json& object, const char* key)
{
    // Gives none for a non-object, a missing key or any non-string value, JSON null included.
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get_ref<const std::string&>());
}

QStringList storedStringList(const Json& object, const char* key)
{
    QStringList out;
    if (!object.is_object())
        return out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    // Non-string items are skipped, not rejected: ["a", 1, "b"] reads as ["a", "b"].
    for (const Json& item : *it)
        if (item.is_string())
            out.append(toQString(item.get_ref<const std::string&>()));
    return out;
}

BlockModel BlockModel::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("a block"));
    BlockModel b;
    // The id is read first under a generic label, so messages about later fields can name the
    // block, such as block "b1".
    b.id = FieldReader(json, QStringLiteral("a block")).requiredString("id");
    const FieldReader r(json, QStringLiteral("block \"%1\"").arg(b.id));
    // The type may be left out. If present it must be a string, and an unknown name still becomes
    // text.
    if (const Json* type = r.value("type")) {
        if (!type->is_string())
            r.fail("type", "must be text");
        b.type = blockTypeFromName(type->get_ref<const std::string&>());
    }
    b.text = r.string("text", QString());
    b.checked = r.boolean("checked", false);
    // These defaults match the BlockModel member defaults, so a missing language or emoji reads
    // the same as a freshly made block.
    b.language = r.string("language", QStringLiteral("javascript"));
    b.emoji = r.string("emoji", QStringLiteral("💡"));
    b.isOpen = r.boolean("isOpen", false);
    b.imageUrl = r.nullableString("imageUrl");
    b.linkedPageId = r.nullableString("linkedPageId");
    b.pageId = r.requiredString("pageId");
    b.parentBlockId = r.nullableString("parentBlockId");
    b.children = r.stringList("children");
    b.order = r.integer("order", 0);
    b.depth = r.integer("depth", 0);
    b.createdAt = r.requiredDateTime("createdAt");
    b.updatedAt = r.requiredDateTime("updatedAt");
    return b;
}

Json BlockModel::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["type"] = toStd(blockTypeName(type));
    j["text"] = toStd(text);
    j["checked"] = checked;
    j["language"] = toStd(language);
    j["emoji"] = toStd(emoji);
    j["isOpen"] = isOpen;
    j["imageUrl"] = nullableJson(imageUrl);
    j["linkedPageId"] = nullableJson(linkedPageId);
    j["pageId"] = toStd(pageId);
    j["parentBlockId"] = nullableJson(parentBlockId);
    j["children"] = stringArrayJson(children);
    j["order"] = order;
    j["depth"] = depth;
    j["createdAt"] = createdAt.toIsoStdString();
    j["updatedAt"] = updatedAt.toIsoStdString();
    return j;
}

// Only the six BlockChanges fields can change; language, isOpen, imageUrl, order, depth and the
// rest are always carried over. A set parentBlockId always stores a value, so this path cannot
// reset it to none.
BlockModel BlockModel::copyWith(const BlockChanges& c, LocalDateTime now) const
{
    BlockModel b = *this;
    if (c.type)
        b.type = *c.type;
    if (c.text)
        b.text = *c.text;
    if (c.checked)
        b.checked = *c.checked;
    if (c.emoji)
        b.emoji = *c.emoji;
    if (c.parentBlockId)
        b.parentBlockId = *c.parentBlockId;
    if (c.children)
        b.children = *c.children;
    // Stamped even when no change is set.
    b.updatedAt = now;
    return b;
}

} // namespace ondrel
