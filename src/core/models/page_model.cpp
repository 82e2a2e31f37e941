/*
 * Converts page types to and from their stored names, and reads and writes pages and their icons
 * as JSON objects. fromJson checks each field through a FieldReader that names the page in its
 * errors and gives defaults to fields it may lack; toJson writes every field, with absent optional
 * values as null.
 */
#include "page_model.h"

#include "ids.h"

namespace ondrel {

namespace {
// Indexed by PageType's integer value, so the order must match the enum's order.
constexpr std::string_view kPageTypeNames[] = {"note", "board", "erd", "design"};
}

QString pageTypeName(PageType type)
{
    return enumName(kPageTypeNames, static_cast<int>(type));
}

PageType pageTypeFromName(std::string_view name)
{
    // A name not in the table gives note, the fallback passed here.
    return static_cast<PageType>(enumIndex(kPageTypeNames, name, static_cast<int>(PageType::note)));
}

PageIcon PageIcon::fromJson(const Json& json, const QString& where)
{
    requireObject(json, where);
    const FieldReader r(json, where);
    return {r.requiredString("type"), r.requiredString("value")};
}

Json PageIcon::toJson() const
{
    Json j = Json::object();
    j["type"] = toStd(type);
    j["value"] = toStd(value);
    return j;
}

PageModel PageModel::create(const QString& title, PageType type, LocalDateTime now)
{
    PageModel page;
    page.id = newPageId();
    page.title = title;
    page.pageType = type;
    // Both stamps take the same value, so a new page starts with createdAt equal to updatedAt.
    page.createdAt = page.updatedAt = now;
    return page;
}

PageModel PageModel::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("a page"));
    // The id is read first under a generic location, so that every later error can name the page
    // by its id.
    const FieldReader first(json, QStringLiteral("a page"));
    PageModel p;
    p.id = first.requiredString("id");
    const QString where = QStringLiteral("page \"%1\"").arg(p.id);
    const FieldReader r(json, where);
    p.title = r.string("title", QStringLiteral("제목 없음"));
    if (const Json* icon = r.value("icon"))
        p.icon = PageIcon::fromJson(*icon, where + QStringLiteral(" icon"));
    p.coverImage = r.nullableString("coverImage");
    p.parentId = r.nullableString("parentId");
    p.children = r.stringList("children");
    p.blockIds = r.stringList("blockIds");
    p.isArchived = r.boolean("isArchived", false);
    p.isFavorite = r.boolean("isFavorite", false);
    p.isFullWidth = r.boolean("isFullWidth", false);
    // Without a pageType the page keeps its default type, note.
    if (const Json* type = r.value("pageType")) {
        if (!type->is_string())
            r.fail("pageType", "must be text");
        p.pageType = pageTypeFromName(type->get_ref<const std::string&>());
    }
    p.createdAt = r.requiredDateTime("createdAt");
    p.updatedAt = r.requiredDateTime("updatedAt");
    p.lastVisitedAt = r.nullableDateTime("lastVisitedAt");
    return p;
}

Json PageModel::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["title"] = toStd(title);
    j["icon"] = icon ? icon->toJson() : Json(nullptr);
    j["coverImage"] = nullableJson(coverImage);
    j["parentId"] = nullableJson(parentId);
    j["children"] = stringArrayJson(children);
    j["blockIds"] = stringArrayJson(blockIds);
    j["isArchived"] = isArchived;
    j["isFavorite"] = isFavorite;
    j["isFullWidth"] = isFullWidth;
    // Stored as its name, which pageTypeFromName turns back into the same type.
    j["pageType"] = toStd(pageTypeName(pageType));
    j["createdAt"] = createdAt.toIsoStdString();
    j["updatedAt"] = updatedAt.toIsoStdString();
    j["lastVisitedAt"] = lastVisitedAt ? Json(lastVisitedAt->toIsoStdString()) : Json(nullptr);
    return j;
}

} // namespace ondrel
