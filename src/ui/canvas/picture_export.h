#pragma once

#include "canvas/canvas_picture.h"

#include <QString>

class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Exports a picture of a design or ERD page: asks where through the provider's file dialogs, paints
// it off the UI thread (with its progress on a toast when it takes a while),
// writes it, and says how it went on a toast in the window of `context`.
void exportPagePicture(WorkspaceProvider& provider, const QString& pageId, const PictureOptions& options,
                       QWidget* context);

} // namespace ondrel
