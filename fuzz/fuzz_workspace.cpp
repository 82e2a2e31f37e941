// Any bytes are either refused with a DocumentError or read into a document that is stored in a
// form that reads back; anything else (a crash, a sanitizer report, another exception) is a finding.
#include "core/models/workspace_store.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ondrel::WorkspaceStore store;
    try {
        store = ondrel::decodeWorkspace(text);
    } catch (const ondrel::DocumentError&) {
        return 0;
    }
    // Outside the try: a document that was read but would not read back escapes and aborts.
    ondrel::encodeVerified(store);
    return 0;
}
