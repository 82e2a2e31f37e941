#pragma once

#include "theme/app_theme.h"
#include "theme/role_table.h"

#include <array>

namespace ondrel {

// The ERD diagram's own colours, kept apart from the shared theme.
struct ErdColors
{
    QColor gridDot;
    QColor line;      // relation curves and their end marks (85 % opaque)
    QColor highlight; // the first entity picked while relating (the accent at 40 %)
    QColor badgeBg;   // the cardinality badge of a relation
    QColor badgeBorder;
    QColor cardBg;
    QColor cardBorder;
    QColor mutedMark;    // the key marker of a plain column, a column's type, a nullable "N"
    QColor notNull;      // "NN"
    QColor toolActiveBg; // a toolbar button that is on (the accent at 15 %)
    QColor toolHoverBg;
    QColor toolIcon;
    QColor sqlBg; // the generated SQL text
    QColor sqlText;
    // The SQL output dialog's list of warnings.
    QColor sqlWarnBg;
    QColor sqlWarnBorder;
    QColor sqlWarnHeading; // "경고 N개" and its mark
    QColor sqlWarnName;    // the table and column a warning names
    QColor sqlWarnText;
    std::array<QColor, 8> headerColors; // the header palette, by index, the same in both themes

    static const ErdColors& of(const AppTheme& theme) { return of(theme.dark); }
    static const ErdColors& of(bool dark)
    {
        static const std::array<ErdColors, 2> sets = build();
        return sets[dark ? 1 : 0];
    }

private:
    static std::array<ErdColors, 2> build()
    {
        using Row = RoleRow<ErdColors>;
        const std::array rows{
            Row{&ErdColors::gridDot, QColor(0xFFE8E8E6), QColor(0xFF333333)},
            Row{&ErdColors::line, withAlpha(QColor(0xFF7C60A8), 0.85f), withAlpha(QColor(0xFF9664B8), 0.85f)},
            Row{&ErdColors::highlight, withAlpha(QColor(kAccent), 0.4f), withAlpha(QColor(kAccent), 0.4f)},
            Row{&ErdColors::badgeBg, QColor(0xFFFFFFFF), QColor(0xFF3A3A3A)},
            Row{&ErdColors::badgeBorder, QColor(0xFFDDDDDA), QColor(0xFF555555)},
            Row{&ErdColors::cardBg, QColor(0xFFFFFFFF), QColor(0xFF252525)},
            Row{&ErdColors::cardBorder, QColor(0xFFE5E5E2), QColor(0xFF3A3A3A)},
            Row{&ErdColors::mutedMark, QColor(0xFFCCCCCA), QColor(0xFF4B5563)},
            Row{&ErdColors::notNull, QColor(0xFFDC2626), QColor(0xFFEF4444)},
            Row{&ErdColors::toolActiveBg, withAlpha(QColor(kAccent), 0.15f), withAlpha(QColor(kAccent), 0.15f)},
            Row{&ErdColors::toolHoverBg, QColor(0xFFF1F1EF), QColor(0xFF2D2D2D)},
            Row{&ErdColors::toolIcon, QColor(0xFF6B7280), QColor(0xFF9CA3AF)},
            Row{&ErdColors::sqlBg, QColor(0xFFF8F8F6), QColor(0xFF1E1E1E)},
            Row{&ErdColors::sqlText, QColor(0xFF1F2937), QColor(0xFFD4D4D4)},
            Row{&ErdColors::sqlWarnBg, QColor(0xFFFFF8E6), QColor(0xFF2B2416)},
            Row{&ErdColors::sqlWarnBorder, QColor(0xFFF3D9A4), QColor(0xFF5A4622)},
            Row{&ErdColors::sqlWarnHeading, QColor(0xFF9A5B00), QColor(0xFFF2B84B)},
            Row{&ErdColors::sqlWarnName, QColor(0xFF7A4A00), QColor(0xFFF5CD7A)},
            Row{&ErdColors::sqlWarnText, QColor(0xFF3D3A33), QColor(0xFFE2DDD3)},
        };
        static_assert(sizeof(ErdColors) == (std::tuple_size_v<decltype(rows)> + 8) * sizeof(QColor),
                      "every colour role of ErdColors needs a row");
        ErdColors common;
        common.headerColors = {QColor(0xFFDC3C3C), QColor(0xFF4050C8), QColor(0xFF3CB44B), QColor(0xFFC864C8),
                               QColor(0xFFFF8C00), QColor(0xFF20B2AA), QColor(0xFF6474A8), QColor(0xFFB47850)};
        return buildColorSets(rows, common, common);
    }
};

} // namespace ondrel
