#pragma once

#include "markdown_reader.h"

#include <QStringList>

namespace ondrel {

class WorkspaceEdit;
class WorkspaceProvider;

// Adds a page tree read from Markdown as new pages, last at the top level (or under `parentId`),
// in one step, and shows its top page, whose id it returns. A link to another file of the import
// becomes a page link to that file's page.
QString importMarkdownPages(WorkspaceEdit& edit, const ReadPage& page, const QString& parentId = QString());
QString importMarkdownPages(WorkspaceProvider& provider, const ReadPage& page, const QString& parentId = QString());

// Blocks made from pasted Markdown, after `afterBlockId` (in its place when that one is an empty
// text block), as one step; returns the new blocks' ids.
QStringList insertMarkdownBlocks(WorkspaceEdit& edit, const QString& pageId, const QString& afterBlockId,
                                 const QString& markdown);
QStringList insertMarkdownBlocks(WorkspaceProvider& provider, const QString& pageId, const QString& afterBlockId,
                                 const QString& markdown);

// The block a read block becomes on `pageId`.
BlockModel blockFromRead(const ReadBlock& read, const QString& pageId, LocalDateTime now);

} // namespace ondrel
