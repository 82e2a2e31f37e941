#pragma once

#include "../models/page_model.h"
#include "workspace_edit.h"

#include <QList>
#include <QString>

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

PageModel createPage(WorkspaceProvider& provider, PageType type, const QString& parentId = QString());
void archivePage(WorkspaceProvider& provider, const QString& pageId);
void restorePage(WorkspaceProvider& provider, const QString& pageId);
void deletePermanently(WorkspaceProvider& provider, const QString& pageId);
void toggleFavorite(WorkspaceProvider& provider, const QString& pageId);
void updatePageTitle(WorkspaceProvider& provider, const QString& pageId, const QString& title);
void updatePageIcon(WorkspaceProvider& provider, const QString& pageId, const QString& emoji);

QList<PageModel> rootPages(const WorkspaceStore& store);
QList<PageModel> favoritePages(const WorkspaceStore& store);
QList<PageModel> archivedPages(const WorkspaceStore& store);
// The six pages visited last, newest first.
QList<PageModel> getRecentPagesList(const WorkspaceStore& store);

} // namespace ondrel
