#pragma once

#include "../models/page_model.h"
#include "workspace_edit.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

// Pages: each operation changes the document through `edit`; the overload on the provider runs it
// as one step of its own.
PageModel createPage(WorkspaceEdit& edit, PageType type, const QString& parentId = QString());
// Moves the page and the pages under it to the trash.
void archivePage(WorkspaceEdit& edit, const QString& pageId);
void restorePage(WorkspaceEdit& edit, const QString& pageId);
void deletePermanently(WorkspaceEdit& edit, const QString& pageId);
void toggleFavorite(WorkspaceEdit& edit, const QString& pageId);
void updatePageTitle(WorkspaceEdit& edit, const QString& pageId, const QString& title);
void updatePageIcon(WorkspaceEdit& edit, const QString& pageId, const QString& emoji);
// Why the page cannot go under `newParentId` (null: the top level), in words for the person who asked;
// nothing when it can. Refused: a page that is not there, the page itself or one of its descendants as
// the new parent, a card's content page (moved, or as the new parent), a page in the trash (moved, or
// as the new parent or above it), a new parent outside the page tree.
std::optional<QString> pageMoveRefusal(const WorkspaceStore& store, const QString& pageId, const QString& newParentId);
// Takes the page out of its parent's children (or the root list) and puts it at `index` among the new
// parent's children (or the root pages), counted as stored and without the page itself; a negative or
// too large index puts it last. Returns the refusal and changes nothing when refused; a move to where
// the page already stands changes nothing either.
std::optional<QString> movePage(WorkspaceEdit& edit, const QString& pageId, const QString& newParentId, int index);

PageModel createPage(WorkspaceProvider& provider, PageType type, const QString& parentId = QString());
void archivePage(WorkspaceProvider& provider, const QString& pageId);
void restorePage(WorkspaceProvider& provider, const QString& pageId);
void deletePermanently(WorkspaceProvider& provider, const QString& pageId);
void toggleFavorite(WorkspaceProvider& provider, const QString& pageId);
void updatePageTitle(WorkspaceProvider& provider, const QString& pageId, const QString& title);
void updatePageIcon(WorkspaceProvider& provider, const QString& pageId, const QString& emoji);
std::optional<QString> movePage(WorkspaceProvider& provider, const QString& pageId, const QString& newParentId,
                                int index);

QList<PageModel> rootPages(const WorkspaceStore& store);
QList<PageModel> favoritePages(const WorkspaceStore& store);
QList<PageModel> archivedPages(const WorkspaceStore& store);
// The six pages visited last, newest first.
QList<PageModel> getRecentPagesList(const WorkspaceStore& store);

} // namespace ondrel
