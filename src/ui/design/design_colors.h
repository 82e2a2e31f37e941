#pragma once

#include "theme/app_theme.h"
#include "theme/role_table.h"

#include <array>

namespace ondrel {

// The design canvas's own colours for drawing it and its panels (the colours it writes into a
// document are in theme/design_palette.h).
struct DesignColors
{
    QColor canvasBg;
    QColor gridDot;
    QColor handleFill;      // handles and line end markers, inside their accent outline
    QColor toolActiveBg;    // the active tool's button (the accent, faint)
    QColor layerSelectedBg; // the selected element's row of the layer list
    QColor swatchBorder;    // a colour swatch that is not the current colour
    QColor swatchEmpty;     // the face of the fully transparent swatch
    QColor swatchSlash;     // its diagonal
    QColor deleteText;      // the delete button's text and glyph
    QColor deleteBg;

    static const DesignColors& of(const AppTheme& theme) { return of(theme.dark); }
    static const DesignColors& of(bool dark)
    {
        static const std::array<DesignColors, 2> sets = build();
        return sets[dark ? 1 : 0];
    }

private:
    static std::array<DesignColors, 2> build()
    {
        using Row = RoleRow<DesignColors>;
        const std::array rows{
            Row{&DesignColors::canvasBg, QColor(0xFFF0F0F0), QColor(0xFF141414)},
            Row{&DesignColors::gridDot, QColor(0, 0, 0, 18), QColor(255, 255, 255, 18)},
            Row{&DesignColors::handleFill, QColor(0xFFFFFFFF), QColor(0xFFFFFFFF)},
            Row{&DesignColors::toolActiveBg, QColor(0x2F, 0x80, 0xED, 38), QColor(0x2F, 0x80, 0xED, 38)},
            Row{&DesignColors::layerSelectedBg, QColor(0x2F, 0x80, 0xED, 31), QColor(0x2F, 0x80, 0xED, 31)},
            Row{&DesignColors::swatchBorder, QColor(0xFFD1D5DB), QColor(0xFF4B5563)},
            Row{&DesignColors::swatchEmpty, QColor(0xFFFFFFFF), QColor(0xFFFFFFFF)},
            Row{&DesignColors::swatchSlash, QColor(0xFFEB5757), QColor(0xFFEB5757)},
            Row{&DesignColors::deleteText, QColor(0xFFEF4444), QColor(0xFFEF4444)},
            Row{&DesignColors::deleteBg, QColor(0xEF, 0x44, 0x44, 26), QColor(0xEF, 0x44, 0x44, 26)},
        };
        static_assert(sizeof(DesignColors) == std::tuple_size_v<decltype(rows)> * sizeof(QColor),
                      "every colour role of DesignColors needs a row");
        return buildColorSets(rows);
    }
};

} // namespace ondrel
