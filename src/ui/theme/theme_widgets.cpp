#include "app_theme.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

// The parts of the theme that reach widgets; the role tables and fonts are in app_theme.cpp, which
// the picture export uses without widgets.

namespace ondrel {

namespace {

// Lives as a child of the widget it restyles, so it goes with it.
class ThemeFollower final : public QObject
{
public:
    ThemeFollower(QWidget* widget, std::function<void(const AppTheme&)> apply, bool applyNow)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply)), m_dark(AppTheme::of(widget).dark)
    {
        setObjectName(QStringLiteral("themeFollower"));
        widget->installEventFilter(this);
        if (applyNow)
            take();
    }
    void take()
    {
        const AppTheme& theme = AppTheme::of(m_widget);
        m_dark = theme.dark;
        m_apply(theme);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A widget made before it had a window took the light theme; it takes the right one when shown.
        if (event->type() == QEvent::Show && AppTheme::of(m_widget).dark != m_dark)
            take();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void(const AppTheme&)> m_apply;
    bool m_dark;
};

} // namespace

void followTheme(QWidget* widget, std::function<void(const AppTheme&)> apply, bool applyNow)
{
    new ThemeFollower(widget, std::move(apply), applyNow);
}

void announceThemeChange(QWidget* window)
{
    // Taken first: restyling may make or remove widgets, and their followers with them.
    QList<QPointer<ThemeFollower>> followers;
    for (QObject* o : window->findChildren<QObject*>(QStringLiteral("themeFollower")))
        if (auto* f = dynamic_cast<ThemeFollower*>(o))
            followers << f;
    for (const QPointer<ThemeFollower>& f : std::as_const(followers))
        if (f)
            f->take();
}

const AppTheme& AppTheme::of(const QWidget* widget)
{
    // The window says which theme is in force. Palettes alone cannot tell: a style sheet anywhere
    // above a widget gives it the application's palette again.
    const QVariant dark = widget->window()->property(kDarkProperty);
    if (dark.isValid())
        return of(dark.toBool());
    return of(widget->palette().color(QPalette::Window).lightness() < 128);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

void setFillColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace ondrel
