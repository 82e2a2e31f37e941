#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>
#include <QToolButton>

#include <type_traits>

#include "theme/app_theme.h"

class QAbstractButton;

namespace ondrel {

// What a button's face says about it; the colours come from the theme in force when it paints.
enum class Tone {
    primary, // filled with the accent: the one action of a dialog
    ghost,   // no face until the pointer is over it: icon buttons of bars and headers
    flat,    // dialog buttons and picker tiles, a shade lighter under the pointer than ghost
    outline, // a ghost with a thin border
    menuRow, // a row of a pop-up menu
    plain,   // text or an icon alone, no face even under the pointer
};

// The colours of a tone. A transparent face paints nothing.
struct ToneColors
{
    QColor face;
    QColor hover; // under the pointer, also while pressed
    QColor pressed;
    QColor disabled;
    QColor text;
    QColor border; // none if not valid
};

ToneColors toneColors(Tone tone, const AppTheme& theme);

// A feature's own tone: its colours in a theme.
using ToneFunction = ToneColors (*)(const AppTheme& theme);

// How one button looks, besides its tone. Colours are named by role, so a button takes a new theme
// by painting again.
struct ToneLook
{
    Tone tone = Tone::ghost;
    ToneFunction own = nullptr;           // instead of the tone, if set
    QColor AppTheme::*textRole = nullptr; // instead of the tone's text colour, if set
    QMargins padding;                     // around the icon and text
    int radius = 6;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool focusBorder = false; // an accent border while the button has the keyboard focus
};

// A tool button shows its icon alone when it has one, as Qt's icon-only tool buttons do.
void paintToneButton(QAbstractButton* button, const ToneLook& look, bool toolButton);
QSize toneSizeHint(const QAbstractButton* button, const ToneLook& look, bool toolButton);

// A push or tool button that paints its face from its tone and the current theme, so buttons need
// no hover style sheet. It stays a QPushButton or QToolButton for focus, keys and lookups.
template <class Button> class Toned : public Button
{
public:
    explicit Toned(Tone tone, QWidget* parent = nullptr) : Button(parent)
    {
        m_look.tone = tone;
        this->setAttribute(Qt::WA_Hover);
        this->setCursor(Qt::PointingHandCursor);
    }

    explicit Toned(ToneFunction own, QWidget* parent = nullptr) : Toned(Tone::ghost, parent) { m_look.own = own; }

    void setTone(Tone tone)
    {
        m_look.tone = tone;
        m_look.own = nullptr;
        this->update();
    }
    // For a feature whose buttons take its own colours (a board column, an active tool).
    void setTone(ToneFunction own)
    {
        m_look.own = own;
        this->update();
    }
    void setTextRole(QColor AppTheme::*role)
    {
        m_look.textRole = role;
        this->update();
    }
    void setPadding(const QMargins& padding)
    {
        m_look.padding = padding;
        this->updateGeometry();
    }
    void setRadius(int radius) { m_look.radius = radius; }
    void setContentAlignment(Qt::Alignment alignment) { m_look.alignment = alignment; }
    void setFocusBorder(bool on) { m_look.focusBorder = on; }
    const ToneLook& look() const { return m_look; }

    QSize sizeHint() const override { return toneSizeHint(this, m_look, std::is_base_of_v<QToolButton, Button>); }

protected:
    void paintEvent(QPaintEvent*) override { paintToneButton(this, m_look, std::is_base_of_v<QToolButton, Button>); }

private:
    ToneLook m_look;
};

using ToneButton = Toned<QPushButton>;
using ToneToolButton = Toned<QToolButton>;

} // namespace ondrel
