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
// draws or styles with is a role here or in its feature's own set (erd/erd_colors.h and the like);
// widgets never name a colour of their own. Both themes are built once, from one table of roles
// with their light and dark values side by side (app_theme.cpp).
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
    QColor accent;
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

    // The two themes live as long as the program; references to them stay valid.
    static const AppTheme& light();
    static const AppTheme& darkTheme();
    static const AppTheme& of(bool dark) { return dark ? darkTheme() : light(); }
    // "dark" and "light" choose; anything else follows the system.
    static const AppTheme& forSetting(const QString& theme, bool systemDark);
    // The theme in force for a widget: its window's.
    static const AppTheme& of(const QWidget* widget);

    QPalette palette() const;
    QFont blockBody() const;
    QFont blockHeading1() const;
    QFont blockHeading2() const;
    QFont blockHeading3() const;
    QFont blockQuote() const;
    QColor blockQuoteColor() const;
};

// A pop-up menu in the theme's colours: the panel background, its border, rows tinted under the
// pointer. Menus are windows of their own and do not take the window's palette.
QString menuStyleSheet(const AppTheme& theme);

// A widget's text in a colour, set on its palette: a label or a field needs no style sheet for it.
void setTextColor(QWidget* widget, const QColor& color);
// A plain widget filled with a colour, such as a divider line.
void setFillColor(QWidget* widget, const QColor& color);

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
