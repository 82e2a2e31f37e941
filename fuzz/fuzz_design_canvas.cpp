// The design canvas reader: any bytes are refused or read into a document that reads back.
#include "canvas_round_trip.h"
#include "core/design/design_element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)readCanvasThatReadsBack<ondrel::DesignCanvasData>(data, size);
    return 0;
}
