#pragma once

#include "core/design/design_element.h"
#include "core/models/workspace_store.h"

#include <QList>
#include <QSizeF>

namespace ondrel::bench {

// A workspace of `blockCount` note blocks, 50 to a page, with mixed Korean and English texts.
// The same count always gives the same texts.
WorkspaceStore generateWorkspace(int blockCount);

// `count` shapes of every kind in a box of `spread` canvas units: rectangles (some rounded and
// translucent), ellipses, lines and short texts, as a busy canvas has. Always the same shapes.
QList<DesignElement> generateDesignElements(int count, QSizeF spread);

// Adds `page` at the top level of `s` with `blocks` as its blocks; returns its id.
QString addPage(WorkspaceStore& s, PageModel page, const QList<BlockModel>& blocks);

} // namespace ondrel::bench
