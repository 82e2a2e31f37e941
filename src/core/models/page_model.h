#pragma once

#include "json_support.h"
#include "local_date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

enum class PageType { note, board, erd, design };

// The type's name as stored ("note", "board", "erd", "design").
QString pageTypeName(PageType type);
// The type with exactly this name (case-sensitive), else note.
PageType pageTypeFromName(std::string_view name);

struct PageIcon
{
    QString type;
    QString value;

    static PageIcon emoji(const QString& value) { return {QStringLiteral("emoji"), value}; }
    static PageIcon fromJson(const Json& json, const QString& where);
    Json toJson() const;
    bool operator==(const PageIcon&) const = default;
};

// One page. Pages are changed in place by the provider's operations.
struct PageModel
{
    QString id;
    QString title;
    std::optional<PageIcon> icon;
    std::optional<QString> coverImage;
    std::optional<QString> parentId;
    QStringList children;
    QStringList blockIds;
    bool isArchived = false;
    bool isFavorite = false;
    bool isFullWidth = false;
    PageType pageType = PageType::note;
    LocalDateTime createdAt;
    LocalDateTime updatedAt;
    std::optional<LocalDateTime> lastVisitedAt;

    // A new page with a fresh id, created and updated now.
    // `now` stamps createdAt and updatedAt (the state object passes its own clock).
    static PageModel create(const QString& title, PageType type = PageType::note,
                            LocalDateTime now = LocalDateTime::now());
    static PageModel fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const PageModel&) const = default;
};

} // namespace ondrel
