#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace ondrel {

inline constexpr QRgb kAccent = 0xFF2F80ED;
// A thin scroll bar without arrows, for panels that scroll.
inline constexpr char kThinScrollBarStyle[] =
    "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(128,128,128,0.35); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";
inline constexpr char kThinHorizontalScrollBarStyle[] =
    "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle:horizontal { background: rgba(128,128,128,0.35); border-radius: 3px; min-width: 24px; }"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }";
// The property of a top-level window that holds whether its theme is dark.
inline constexpr char kDarkProperty[] = "ondrelDark";

// The light and dark themes of the app and the text styles of content blocks. Every colour a widget
// draws or styles with is a role here; widgets never name a colour of their own.
struct AppTheme
{
    bool dark = false;
    QColor windowBg;
    QColor primaryText;
    QColor secondaryText;
    QColor divider;
    QColor icon;
    QColor card;
    QColor hint;
    QColor checkOutline;
    QColor accent{kAccent};
    QColor accentHover;   // a filled accent button under the pointer
    QColor accentOutline; // a field's border before it has the focus (the accent, half transparent)
    QColor onAccent;      // text and marks drawn on the accent
    QColor selectedBg;    // the chosen part of a segmented control
    QColor danger;        // deleting for ever, a failed save
    QColor favorite;      // the filled star of a favourite page

    // Backgrounds under the pointer or the keyboard, from the most to the least discreet place.
    QColor hoverBg;        // icon buttons of the top bar
    QColor buttonHoverBg;  // flat dialog buttons and picker tiles
    QColor rowHighlightBg; // the chosen row of the search and block menus
    QColor optionHoverBg;  // a page kind card of the new page dialog

    QColor panelBg;       // dialogs and floating menus
    QColor panelBorder;   // the edge of a dialog
    QColor controlBorder; // text fields, segmented controls, key hints, the sidebar toggle
    QColor controlBg;     // the sidebar toggle's face
    QColor contentBorder; // lines inside content and menus: dividers, callouts, the block menu
    QColor optionBorder;  // a page kind card at rest
    QColor inputBg;       // a text field on a dialog
    QColor tooltipBg;
    QColor tooltipText;
    QColor barrier; // dims the window under a modal dialog
    QColor shadow;  // one step of a soft shadow; steps add up

    // Content blocks.
    QColor checkedText; // the text of a done to-do
    QColor quoteBar;
    QColor calloutBg;
    QColor codeBg;
    QColor codeBorder;
    QColor codeText;

    // Boards.
    QColor columnBg; // a column and the add-column button
    QColor columnBorder;
    QColor columnHoverBg; // a button of a column under the pointer
    QColor boardCardBg;
    QColor boardCardBorder;
    QColor dropPlaceholder; // the place of a card being dragged

    // Calendar.
    std::array<QColor, 5> scheduleColors; // a schedule's colour index picks one
    QColor calendarMutedText;             // days of the neighbouring months

    // Design canvas.
    QColor designCanvasBg;
    QColor designGridDot;
    QColor designHandleFill;      // handles and line end markers, inside their accent outline
    QColor designToolActiveBg;    // the active tool's button (the accent, faint)
    QColor designLayerSelectedBg; // the selected element's row of the layer list
    QColor designSwatchBorder;    // a colour swatch that is not the current colour
    QColor designSwatchEmpty;     // the face of the fully transparent swatch
    QColor designSwatchSlash;     // its diagonal
    QColor designDelete;          // the delete button's text and glyph
    QColor designDeleteBg;

    // ERD diagrams.
    QColor erdGridDot;
    QColor erdLine;      // relation curves and their end marks (85 % opaque)
    QColor erdHighlight; // the first entity picked while relating (the accent at 40 %)
    QColor erdBadgeBg;   // the cardinality badge of a relation
    QColor erdBadgeBorder;
    QColor erdCardBg;
    QColor erdCardBorder;
    QColor erdMutedMark;    // the key marker of a plain column, a column's type, a nullable "N"
    QColor erdNotNull;      // "NN"
    QColor erdToolActiveBg; // a toolbar button that is on (the accent at 15 %)
    QColor erdToolHoverBg;
    QColor erdToolIcon;
    QColor erdSqlBg; // the generated SQL text
    QColor erdSqlText;
    // The SQL output dialog's list of warnings.
    QColor erdSqlWarnBg;
    QColor erdSqlWarnBorder;
    QColor erdSqlWarnHeading; // "경고 N개" and its mark
    QColor erdSqlWarnName;    // the table and column a warning names
    QColor erdSqlWarnText;
    std::array<QColor, 8> erdHeaderColors; // the header palette, by index

    // The product's tile: a gradient from the accent to a lighter blue.
    QColor logoFrom;
    QColor logoTo;

    // Toasts keep their light colours in both themes.
    QColor toastSuccessBg;
    QColor toastSuccess;
    QColor toastErrorBg;
    QColor toastError;
    QColor toastText;
    QColor toastClose;

    static AppTheme light();
    static AppTheme darkTheme();
    // "dark" and "light" choose; anything else follows the system.
    static AppTheme forSetting(const QString& theme, bool systemDark);
    // The theme in force for a widget: its window's.
    static AppTheme of(const QWidget* widget);

    QPalette palette() const;
    QFont blockBody() const;
    QFont blockHeading1() const;
    QFont blockHeading2() const;
    QFont blockHeading3() const;
    QFont blockQuote() const;
    QColor blockQuoteColor() const;
};

// The sidebar's colours for the current theme.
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

    static SidebarTheme of(const AppTheme& theme);
};

// A pop-up menu in the theme's colours: the panel background, its border, rows tinted under the
// pointer. Menus are windows of their own and do not take the window's palette.
QString menuStyleSheet(const AppTheme& theme);

// A colour as a style sheet writes it, keeping its transparency (QColor::name() drops it).
QString cssColor(const QColor& color);

// Calls `apply` with the theme in force for `widget` now, again whenever its window's theme changes,
// and when the widget is shown in a window of another theme than it last took, for as long as the
// widget lives. Widgets restyle themselves this way; nobody passes the theme down to them.
// With `applyNow` false, the widget is taken to have been built in the theme in force already.
void followTheme(QWidget* widget, std::function<void(const AppTheme&)> apply, bool applyNow = true);
// Tells every widget of `window` that follows the theme to take it again.
void announceThemeChange(QWidget* window);

// Whether the desktop asks for dark colours, read from the platform palette.
bool systemPrefersDark();

// The font families the app asks for, with Korean and emoji fallbacks. Sizes are logical pixels.
QFont appFont(int pixelSize = 14, int weight = QFont::Normal);
// For an emoji shown on its own (a page or card icon): the colour emoji font first, so emoji that
// also exist as text symbols in the Korean font (❤️, ⭐, ✅) are drawn in colour.
QFont emojiFont(int pixelSize);

} // namespace ondrel
