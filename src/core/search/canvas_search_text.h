#pragma once

#include "core/models/block_model.h"

#include <QString>

namespace ondrel {

// What search reads of a canvas block: one line per thing a person named, never the JSON around it.
// A diagram gives "users" for an entity and "users.email" for its field; a design canvas gives
// "텍스트 3: 안녕하세요" for a text element and the name of every other element. A text that cannot be
// read gives nothing.
QString canvasSearchText(BlockType type, const QString& canvasText);

} // namespace ondrel
