#pragma once

#include "core/models/workspace_store.h"

namespace ondrel::bench {

// A workspace of `blockCount` note blocks, 50 to a page, with mixed Korean and English texts.
// The same count always gives the same texts.
WorkspaceStore generateWorkspace(int blockCount);

} // namespace ondrel::bench
