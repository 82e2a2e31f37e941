// The ERD reader and the SQL generator: any bytes are refused or read into a diagram that reads
// back and gives SQL in every dialect.
#include "canvas_round_trip.h"
#include "core/erd/erd_model.h"
#include "core/erd/sql_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto diagram = readCanvasThatReadsBack<ondrel::ErdCanvasData>(data, size);
    if (!diagram)
        return 0;
    for (const auto type : {ondrel::SqlDbType::mysql, ondrel::SqlDbType::postgresql, ondrel::SqlDbType::sqlite,
                            ondrel::SqlDbType::oracle, ondrel::SqlDbType::sqlserver})
        (void)ondrel::generateSqlFromErd(*diagram, type);
    return 0;
}
