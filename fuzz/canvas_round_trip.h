#pragma once

#include "core/models/json_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

// Reads a canvas document from any bytes: refused, or read into one whose text reads back to the
// same text (anything else aborts, which the fuzzer reports).
template <typename Canvas> std::optional<Canvas> readCanvasThatReadsBack(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    QString error;
    auto canvas = Canvas::tryFromJsonString(text, &error);
    if (!canvas)
        return std::nullopt;
    const QString written = canvas->toJsonString();
    const auto back = Canvas::tryFromJsonString(ondrel::toStd(written), &error);
    if (!back || back->toJsonString() != written)
        std::abort();
    return canvas;
}
