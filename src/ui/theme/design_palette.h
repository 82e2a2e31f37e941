#pragma once

#include <QtGlobal>

#include <array>

namespace ondrel {

// Colours the design canvas writes into its document, as 32-bit ARGB values (alpha in the top byte).
// They are stored data, the same in both themes.
namespace design_colors {

// The swatches of the properties panel's colour grids, in order. The first is fully transparent.
inline constexpr std::array<quint32, 16> kSwatches{
    0x00FFFFFF, 0xFFFFFFFF, 0xFF1A1A1A, 0xFF2F80ED, 0xFF56CCF2, 0xFF27AE60, 0xFFEB5757, 0xFFF2994A,
    0xFF9B51E0, 0xFFF2C94C, 0xFF6FCF97, 0xFF2D9CDB, 0xFFE3ECFB, 0xFFE3F5E1, 0xFFFFF3E0, 0xFFFCE4EC,
};

inline constexpr quint32 kRectFill = 0xFFE3ECFB;
inline constexpr quint32 kEllipseFill = 0xFFE3F5E1;
inline constexpr quint32 kShapeStroke = 0xFF2F80ED;
inline constexpr quint32 kText = 0xFF1A1A1A;
// New text written on the dark canvas (0xFF141414), where kText could not be read.
inline constexpr quint32 kTextOnDark = 0xFFF0F0F0;

} // namespace design_colors

} // namespace ondrel
