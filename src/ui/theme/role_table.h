#pragma once

#include <QColor>

#include <array>
#include <cstddef>

namespace ondrel {

// One row of a colour set: a role with its light and dark value side by side, so a role cannot
// get a value in one theme and be forgotten in the other.
template <typename Set> struct RoleRow
{
    QColor Set::*role;
    QColor light;
    QColor dark;
};

// The light (index 0) and dark (index 1) sets a table describes, built once by whoever keeps them.
// `light` and `dark` carry what is not a single colour (a palette, the dark flag).
template <typename Set, std::size_t N>
std::array<Set, 2> buildColorSets(const std::array<RoleRow<Set>, N>& rows, Set light = {}, Set dark = {})
{
    for (const RoleRow<Set>& row : rows) {
        light.*row.role = row.light;
        dark.*row.role = row.dark;
    }
    return {light, dark};
}

// A colour with its transparency given as a fraction, stored exactly as QColor::setAlphaF stores it.
inline QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace ondrel
