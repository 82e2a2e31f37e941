/*
 * Holds the calendar's light and dark colour sets, built once on first use and picked by the
 * theme's dark flag. Both sets share the same five schedule colours.
 */
#pragma once

#include "theme/app_theme.h"
#include "theme/role_table.h"

#include <array>

namespace ondrel {

// The calendar's own colours.
struct CalendarColors
{
    QColor mutedText;                     // days of the neighbouring months
    std::array<QColor, 5> scheduleColors; // a schedule's colour index picks one, the same in both themes

    static const CalendarColors& of(const AppTheme& theme) { return of(theme.dark); }
    static const CalendarColors& of(bool dark)
    {
        static const std::array<CalendarColors, 2> sets = build();
        return sets[dark ? 1 : 0];
    }

private:
    static std::array<CalendarColors, 2> build()
    {
        using Row = RoleRow<CalendarColors>;
        const std::array rows{
            Row{&CalendarColors::mutedText, QColor(0xFFB4B4B0), QColor(0xFF5C5C5C)},
        };
        // One row plus the five schedule colours makes six QColors, so a colour field added
        // without a row fails the build here.
        static_assert(sizeof(CalendarColors) == (std::tuple_size_v<decltype(rows)> + 5) * sizeof(QColor),
                      "every colour role of CalendarColors needs a row");
        CalendarColors common;
        common.scheduleColors = {QColor(0xFF2F80ED), QColor(0xFF27AE60), QColor(0xFFEB5757), QColor(0xFFF2994A),
                                 QColor(0xFF9B51E0)};
        // The same base is passed for both themes, so scheduleColors is identical in the two sets.
        return buildColorSets(rows, common, common);
    }
};

} // namespace ondrel
