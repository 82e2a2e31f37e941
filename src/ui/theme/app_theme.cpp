#include "app_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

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
        const AppTheme theme = AppTheme::of(m_widget);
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

namespace {

// The roles that are the same in both themes.
AppTheme commonRoles()
{
    AppTheme t;
    t.accentHover = QColor(0xFF2A73D5);
    t.accentOutline = t.accent;
    t.accentOutline.setAlphaF(0.5f);
    t.onAccent = QColor(0xFFFFFFFF);
    t.danger = QColor(0xFFE5484D);
    t.favorite = QColor(0xFFF59E0B);
    t.tooltipText = QColor(0xFFFFFFFF);
    t.barrier = QColor(0, 0, 0, 77);
    t.shadow = QColor(0, 0, 0, 10);
    t.logoFrom = t.accent;
    t.logoTo = QColor(0xFF56CCF2);
    t.toastSuccessBg = QColor(0xFFDFF2E1);
    t.toastSuccess = QColor(0xFF27AE60);
    t.toastErrorBg = QColor(0xFFFDE4E4);
    t.toastError = QColor(0xFFD93B3B);
    t.toastText = QColor(0xFF444444);
    t.toastClose = QColor(0, 0, 0, 89);
    t.scheduleColors = {QColor(0xFF2F80ED), QColor(0xFF27AE60), QColor(0xFFEB5757), QColor(0xFFF2994A),
                        QColor(0xFF9B51E0)};
    // Design canvas.
    t.designHandleFill = QColor(0xFFFFFFFF);
    t.designToolActiveBg = QColor(0x2F, 0x80, 0xED, 38);
    t.designLayerSelectedBg = QColor(0x2F, 0x80, 0xED, 31);
    t.designSwatchEmpty = QColor(0xFFFFFFFF);
    t.designSwatchSlash = QColor(0xFFEB5757);
    t.designDelete = QColor(0xFFEF4444);
    t.designDeleteBg = QColor(0xEF, 0x44, 0x44, 26);
    // ERD diagrams.
    t.erdHighlight = t.accent;
    t.erdHighlight.setAlphaF(0.4f);
    t.erdToolActiveBg = t.accent;
    t.erdToolActiveBg.setAlphaF(0.15f);
    t.erdHeaderColors = {QColor(0xFFDC3C3C), QColor(0xFF4050C8), QColor(0xFF3CB44B), QColor(0xFFC864C8),
                         QColor(0xFFFF8C00), QColor(0xFF20B2AA), QColor(0xFF6474A8), QColor(0xFFB47850)};
    return t;
}

} // namespace

AppTheme AppTheme::light()
{
    AppTheme t = commonRoles();
    t.dark = false;
    t.windowBg = QColor(0xFFFFFFFF);
    t.primaryText = QColor(0xFF1A1A1A);
    t.secondaryText = QColor(0xFF6B7280);
    t.divider = QColor(0xFFEEEEEE);
    t.icon = QColor(0xFF6B7280);
    t.card = QColor(0xFFF9FAFB);
    t.hint = QColor(0xFFBDBDBD);
    t.calendarMutedText = QColor(0xFFB4B4B0);
    t.checkOutline = QColor(0xFF9CA3AF);
    t.selectedBg = QColor(0xFFEAF2FD);
    t.hoverBg = QColor(0xFFF0F0EE);
    t.columnBg = QColor(0xFFF7F7F5);
    t.columnBorder = QColor(0xFFE5E5E2);
    t.columnHoverBg = QColor(0xFFEDEDEA);
    t.boardCardBg = QColor(0xFFFFFFFF);
    t.boardCardBorder = QColor(0xFFEEEEEA);
    t.dropPlaceholder = QColor(0xFFF0F0EE);
    t.buttonHoverBg = QColor(0xFFF3F4F6);
    t.rowHighlightBg = QColor(0xFFF5F5F3);
    t.optionHoverBg = QColor(0xFFF7F7F5);
    t.panelBg = QColor(0xFFFFFFFF);
    t.panelBorder = QColor(0xFFE5E7EB);
    t.controlBorder = QColor(0xFFE5E7EB);
    t.controlBg = QColor(0xFFF9FAFB);
    t.contentBorder = QColor(0xFFE5E5E2);
    t.optionBorder = QColor(0xFFEEEEEA);
    t.inputBg = QColor(0xFFFFFFFF);
    t.tooltipBg = QColor(0xFF37352F);
    t.checkedText = QColor(0xFF9B9B97);
    t.quoteBar = QColor(0xFFD1D5DB);
    t.calloutBg = QColor(0xFFF1F1EF);
    t.codeBg = QColor(0xFFF6F8FA);
    t.codeBorder = QColor(0xFFE1E4E8);
    t.codeText = QColor(0xFF24292E);
    // Design canvas.
    t.designCanvasBg = QColor(0xFFF0F0F0);
    t.designGridDot = QColor(0, 0, 0, 18);
    t.designSwatchBorder = QColor(0xFFD1D5DB);
    // ERD diagrams.
    t.erdGridDot = QColor(0xFFE8E8E6);
    t.erdLine = QColor(0xFF7C60A8);
    t.erdLine.setAlphaF(0.85f);
    t.erdBadgeBg = QColor(0xFFFFFFFF);
    t.erdBadgeBorder = QColor(0xFFDDDDDA);
    t.erdCardBg = QColor(0xFFFFFFFF);
    t.erdCardBorder = QColor(0xFFE5E5E2);
    t.erdMutedMark = QColor(0xFFCCCCCA);
    t.erdNotNull = QColor(0xFFDC2626);
    t.erdToolHoverBg = QColor(0xFFF1F1EF);
    t.erdToolIcon = QColor(0xFF6B7280);
    t.erdSqlBg = QColor(0xFFF8F8F6);
    t.erdSqlText = QColor(0xFF1F2937);
    // The SQL output dialog's list of warnings.
    t.erdSqlWarnBg = QColor(0xFFFFF8E6);
    t.erdSqlWarnBorder = QColor(0xFFF3D9A4);
    t.erdSqlWarnHeading = QColor(0xFF9A5B00);
    t.erdSqlWarnName = QColor(0xFF7A4A00);
    t.erdSqlWarnText = QColor(0xFF3D3A33);
    return t;
}

AppTheme AppTheme::darkTheme()
{
    AppTheme t = commonRoles();
    t.dark = true;
    t.windowBg = QColor(0xFF1E1E1E);
    t.primaryText = QColor(0xFFE5E7EB);
    t.secondaryText = QColor(0xFF9CA3AF);
    t.divider = QColor(0xFF2D2D2D);
    t.icon = QColor(0xFF9CA3AF);
    t.card = QColor(0xFF252525);
    t.hint = QColor(0xFF6B7280);
    t.calendarMutedText = QColor(0xFF5C5C5C);
    t.checkOutline = QColor(0xFF6B7280);
    t.selectedBg = QColor(0xFF1F3550);
    t.hoverBg = QColor(0xFF2D2D2D);
    t.columnBg = QColor(0xFF252525);
    t.columnBorder = QColor(0xFF3A3A3A);
    t.columnHoverBg = QColor(0xFF2D2D2D);
    t.boardCardBg = QColor(0xFF2D2D2D);
    t.boardCardBorder = QColor(0xFF3A3A3A);
    t.dropPlaceholder = QColor(0xFF2A2A2A);
    t.buttonHoverBg = QColor(0xFF2D2D2D);
    t.rowHighlightBg = QColor(0xFF2D2D2D);
    t.optionHoverBg = QColor(0xFF2D2D2D);
    t.panelBg = QColor(0xFF252525);
    t.panelBorder = QColor(0xFF333333);
    t.controlBorder = QColor(0xFF3A3A3A);
    t.controlBg = QColor(0xFF2A2A2A);
    t.contentBorder = QColor(0xFF3A3A3A);
    t.optionBorder = QColor(0xFF3A3A3A);
    t.inputBg = QColor(0xFF1E1E1E);
    t.tooltipBg = QColor(0xFF2D2D2D);
    t.checkedText = QColor(0xFF6B7280);
    t.quoteBar = QColor(0xFF4B5563);
    t.calloutBg = QColor(0xFF252525);
    t.codeBg = QColor(0xFF1A1A2E);
    t.codeBorder = QColor(0xFF2D2D44);
    t.codeText = QColor(0xFFABB2BF);
    // Design canvas.
    t.designCanvasBg = QColor(0xFF141414);
    t.designGridDot = QColor(255, 255, 255, 18);
    t.designSwatchBorder = QColor(0xFF4B5563);
    // ERD diagrams.
    t.erdGridDot = QColor(0xFF333333);
    t.erdLine = QColor(0xFF9664B8);
    t.erdLine.setAlphaF(0.85f);
    t.erdBadgeBg = QColor(0xFF3A3A3A);
    t.erdBadgeBorder = QColor(0xFF555555);
    t.erdCardBg = QColor(0xFF252525);
    t.erdCardBorder = QColor(0xFF3A3A3A);
    t.erdMutedMark = QColor(0xFF4B5563);
    t.erdNotNull = QColor(0xFFEF4444);
    t.erdToolHoverBg = QColor(0xFF2D2D2D);
    t.erdToolIcon = QColor(0xFF9CA3AF);
    t.erdSqlBg = QColor(0xFF1E1E1E);
    t.erdSqlText = QColor(0xFFD4D4D4);
    // The SQL output dialog's list of warnings.
    t.erdSqlWarnBg = QColor(0xFF2B2416);
    t.erdSqlWarnBorder = QColor(0xFF5A4622);
    t.erdSqlWarnHeading = QColor(0xFFF2B84B);
    t.erdSqlWarnName = QColor(0xFFF5CD7A);
    t.erdSqlWarnText = QColor(0xFFE2DDD3);
    return t;
}

AppTheme AppTheme::forSetting(const QString& theme, bool systemDark)
{
    if (theme == QLatin1String("dark"))
        return darkTheme();
    if (theme == QLatin1String("light"))
        return light();
    return systemDark ? darkTheme() : light();
}

AppTheme AppTheme::of(const QWidget* widget)
{
    // The window says which theme is in force. Palettes alone cannot tell: a style sheet anywhere
    // above a widget gives it the application's palette again.
    const QVariant dark = widget->window()->property(kDarkProperty);
    if (dark.isValid())
        return dark.toBool() ? darkTheme() : light();
    return widget->palette().color(QPalette::Window).lightness() < 128 ? darkTheme() : light();
}

QPalette AppTheme::palette() const
{
    QPalette p;
    const QColor base = windowBg;
    const QColor alt = card;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, base);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, alt);
        p.setColor(group, QPalette::Button, alt);
        p.setColor(group, QPalette::WindowText, primaryText);
        p.setColor(group, QPalette::Text, primaryText);
        p.setColor(group, QPalette::ButtonText, primaryText);
        p.setColor(group, QPalette::ToolTipBase, tooltipBg);
        p.setColor(group, QPalette::ToolTipText, tooltipText);
        p.setColor(group, QPalette::PlaceholderText, hint);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::Mid, divider);
    }
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);
    return p;
}

QFont appFont(int pixelSize, int weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont emojiFont(int pixelSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK KR")});
    f.setPixelSize(pixelSize);
    return f;
}

QFont AppTheme::blockBody() const
{
    return appFont(15);
}
QFont AppTheme::blockHeading1() const
{
    return appFont(28, QFont::Bold);
}
QFont AppTheme::blockHeading2() const
{
    return appFont(22, QFont::Bold);
}
QFont AppTheme::blockHeading3() const
{
    return appFont(18, QFont::DemiBold);
}
QFont AppTheme::blockQuote() const
{
    QFont f = appFont(15);
    f.setItalic(true);
    return f;
}
QColor AppTheme::blockQuoteColor() const
{
    QColor c = primaryText;
    c.setAlphaF(0.7f);
    return c;
}

SidebarTheme SidebarTheme::of(const AppTheme& theme)
{
    if (theme.dark)
        return {.bg = QColor(0xFF191919),
                .text = QColor(0xFFCECECE),
                .secondaryText = QColor(0xFF9CA3AF),
                .hoverBg = QColor(0xFF252525),
                .activeBg = QColor(0xFF2D2D2D),
                .divider = QColor(0xFF2D2D2D),
                .edge = QColor(0xFF2D2D2D),
                .fieldBg = QColor(0xFF252525)};
    return {.bg = QColor(0xFFF7F7F5),
            .text = QColor(0xFF37352F),
            .secondaryText = QColor(0xFF9B9B97),
            .hoverBg = QColor(0xFFEBEBE9),
            .activeBg = QColor(0xFFE3E3E0),
            .divider = QColor(0xFFE8E8E6),
            .edge = QColor(0xFFEEEEEA),
            .fieldBg = QColor(0xFFFFFFFF)};
}

QString menuStyleSheet(const AppTheme& theme)
{
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }"
                          " QMenu::item { padding: 6px 16px 6px 8px; border-radius: 6px; }"
                          " QMenu::item:selected { background: %4; }"
                          " QMenu::item:disabled { color: %5; }"
                          " QMenu::icon { padding-left: 8px; }"
                          " QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
        .arg(cssColor(theme.panelBg), cssColor(theme.primaryText), cssColor(theme.panelBorder),
             cssColor(theme.rowHighlightBg), cssColor(theme.hint));
}

QString cssColor(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'g', 3));
}

bool systemPrefersDark()
{
    // The application palette is the platform's: our theme is set on the window, not the application.
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

} // namespace ondrel
