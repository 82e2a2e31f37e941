/*
 * Holds the board's colours for light and dark themes. Both sets are built once, on first use,
 * from a table of rows that each give one colour member with its two colours, and the theme's dark
 * flag picks between them.
 */
#pragma once

#include "theme/app_theme.h"
#include "theme/role_table.h"

#include <array>

namespace ondrel {

// The board's own colours.
struct BoardColors
{
    QColor columnBg; // a column and the add-column button
    QColor columnBorder;
    QColor columnHoverBg; // a button of a column under the pointer
    QColor cardBg;
    QColor cardBorder;
    QColor dropPlaceholder; // the place of a card being dragged

    static const BoardColors& of(const AppTheme& theme) { return of(theme.dark); }
    static const BoardColors& of(bool dark)
    {
        // A function-local static is built once, on the first call, and its initialisation is
        // thread-safe. Index 1 is the dark set.
        static const std::array<BoardColors, 2> sets = build();
        return sets[dark ? 1 : 0];
    }

private:
    static std::array<BoardColors, 2> build()
    {
        using Row = RoleRow<BoardColors>;
        const std::array rows{
            Row{&BoardColors::columnBg, QColor(0xFFF7F7F5), QColor(0xFF252525)},
            Row{&BoardColors::columnBorder, QColor(0xFFE5E5E2), QColor(0xFF3A3A3A)},
            Row{&BoardColors::columnHoverBg, QColor(0xFFEDEDEA), QColor(0xFF2D2D2D)},
            Row{&BoardColors::cardBg, QColor(0xFFFFFFFF), QColor(0xFF2D2D2D)},
            Row{&BoardColors::cardBorder, QColor(0xFFEEEEEA), QColor(0xFF3A3A3A)},
            Row{&BoardColors::dropPlaceholder, QColor(0xFFF0F0EE), QColor(0xFF2A2A2A)},
        };
        // The struct's size counts its QColor members, so adding a colour without a row here fails
        // the build.
        static_assert(sizeof(BoardColors) == std::tuple_size_v<decltype(rows)> * sizeof(QColor),
                      "every colour role of BoardColors needs a row");
        return buildColorSets(rows);
    }
};

} // namespace ondrel
