/*
 * Holds the sidebar's colours for the light and the dark theme. Both sets are built once, from a
 * table that pairs each colour member with its light and dark value. of() picks a set by the
 * theme's dark flag.
 */
#pragma once

#include "theme/app_theme.h"
#include "theme/role_table.h"

#include <array>

namespace ondrel {

// The sidebar's own colours.
struct SidebarTheme
{
    QColor bg;
    QColor text;
    QColor secondaryText;
    QColor hoverBg;
    QColor activeBg;
    QColor divider; // above the save indicator
    QColor edge;    // the line between the sidebar and the content
    QColor fieldBg; // the workspace name while it is edited

    static const SidebarTheme& of(const AppTheme& theme) { return of(theme.dark); }
    static const SidebarTheme& of(bool dark)
    {
        // A function-local static, so the table is built on the first call only.
        static const std::array<SidebarTheme, 2> sets = build();
        // Index 0 holds the light set and index 1 the dark set, following the order of each row's
        // two colours.
        return sets[dark ? 1 : 0];
    }

private:
    static std::array<SidebarTheme, 2> build()
    {
        using Row = RoleRow<SidebarTheme>;
        const std::array rows{
            Row{&SidebarTheme::bg, QColor(0xFFF7F7F5), QColor(0xFF191919)},
            Row{&SidebarTheme::text, QColor(0xFF37352F), QColor(0xFFCECECE)},
            Row{&SidebarTheme::secondaryText, QColor(0xFF9B9B97), QColor(0xFF9CA3AF)},
            Row{&SidebarTheme::hoverBg, QColor(0xFFEBEBE9), QColor(0xFF252525)},
            Row{&SidebarTheme::activeBg, QColor(0xFFE3E3E0), QColor(0xFF2D2D2D)},
            Row{&SidebarTheme::divider, QColor(0xFFE8E8E6), QColor(0xFF2D2D2D)},
            Row{&SidebarTheme::edge, QColor(0xFFEEEEEA), QColor(0xFF2D2D2D)},
            Row{&SidebarTheme::fieldBg, QColor(0xFFFFFFFF), QColor(0xFF252525)},
        };
        // This counts bytes, so it holds only while the struct has nothing but QColor members; a
        // new colour without a row stops the build.
        static_assert(sizeof(SidebarTheme) == std::tuple_size_v<decltype(rows)> * sizeof(QColor),
                      "every colour role of SidebarTheme needs a row");
        return buildColorSets(rows);
    }
};

} // namespace ondrel
