/*
 * Builds the settings panel: a title row with a close button, then a scrolling column of sections.
 * Each section row holds an icon, a fixed-width label and a control. The three theme buttons sit
 * in a QButtonGroup whose ids index kThemeValues. A click on one stores that value through the
 * provider, and refresh checks the button that matches the stored setting, both at start and on
 * each settingsChanged. The name field edits the head of the stored name and saves head plus tail
 * on Return; restyle, run on theme changes, finds icons and labels by object name and property and
 * recolours them.
 */
#include "shell/settings_dialog.h"

#include "common/ime_line_edit.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Index i holds the value for theme button id i. refresh maps a stored value back to the same ids.
const char* const kThemeValues[] = {"light", "dark", "system"};

} // namespace

SettingsDialog::SettingsDialog(WorkspaceProvider& provider, QWidget* parent)
    : Panel(parent), m_provider(provider), m_themes(new QButtonGroup(this)), m_name(new ImeLineEdit(this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setFixedWidth(500);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(22, 16, 14, 14);
    titleRow->setSpacing(10);
    auto* gear = new QLabel(this);
    gear->setObjectName(QStringLiteral("settingsGear"));
    titleRow->addWidget(gear);
    auto* title = new QLabel(QStringLiteral("설정"), this);
    title->setFont(appFont(17, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto* close = new ToneToolButton(Tone::plain, this);
    close->setObjectName(QStringLiteral("settingsClose"));
    close->setAutoRaise(true);
    // The panel closes itself through its overlay host; the click does nothing if there is no
    // host.
    connect(close, &QToolButton::clicked, this, [this] {
        if (OverlayHost* host = OverlayHost::of(this))
            host->close(this);
    });
    titleRow->addWidget(close);
    outer->addLayout(titleRow);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("settingsDivider"));
    divider->setFixedHeight(1);
    outer->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the content follow the scroll area's width, so rows are not cut off at
    // the side.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 14, 22, 22);
    column->setSpacing(10);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);

    // Each section title is upper-cased and letter-spaced, with 6 px of space added above it.
    auto section = [&](const QString& label) {
        auto* l = new QLabel(label.toUpper(), content);
        l->setObjectName(QStringLiteral("settingsSection"));
        QFont f = appFont(11, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        l->setFont(f);
        column->addSpacing(6);
        column->addWidget(l);
    };
    // Each row is an icon, a fixed-width label, the control, and a stretch after it.
    auto row = [&](Glyph glyph, const QString& label, QWidget* control) {
        auto* r = new QHBoxLayout;
        r->setSpacing(10);
        auto* icon = new QLabel(content);
        icon->setObjectName(QStringLiteral("settingsGlyph"));
        // The glyph is stored as an int property on the icon label; restyle reads it back to draw
        // the icon in the current theme's colour.
        icon->setProperty("glyph", static_cast<int>(glyph));
        r->addWidget(icon);
        auto* l = new QLabel(label, content);
        // The fixed 90 px label width lines the controls up in one column.
        l->setFixedWidth(90);
        l->setFont(appFont(14));
        r->addWidget(l);
        r->addWidget(control);
        r->addStretch();
        column->addLayout(r);
    };

    section(QStringLiteral("외관"));
    auto* segments = new QWidget(content);
    segments->setObjectName(QStringLiteral("themeSegments"));
    auto* seg = new QHBoxLayout(segments);
    seg->setContentsMargins(0, 0, 0, 0);
    seg->setSpacing(0);
    const std::pair<const char*, Glyph> parts[] = {
        {"라이트", Glyph::sun}, {"다크", Glyph::moon}, {"시스템", Glyph::autoBrightness}};
    // Button ids 0 to 2 follow kThemeValues, which the idClicked handler and selectedTheme both
    // index.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(parts[i].first), segments);
        b->setObjectName(QStringLiteral("theme_") + QString::fromLatin1(kThemeValues[i]));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(appFont(13, QFont::Medium));
        b->setProperty("glyph", static_cast<int>(parts[i].second));
        m_themes->addButton(b, i);
        seg->addWidget(b);
    }
    connect(m_themes, &QButtonGroup::idClicked, this,
            [this](int id) { m_provider.setTheme(QString::fromLatin1(kThemeValues[id])); });
    row(Glyph::palette, QStringLiteral("테마"), segments);

    section(QStringLiteral("워크스페이스"));
    m_name->setObjectName(QStringLiteral("settingsName"));
    m_name->setFixedWidth(220);
    m_name->setFont(appFont(14));
    // The field holds the head of a long name; the rest is kept and stored after it.
    EditedText name = splitForEditing(m_provider.store().workspaceName);
    m_nameTail = name.tail;
    m_name->setText(name.head);
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { m_provider.updateWorkspaceName(m_name->text() + m_nameTail); });
    row(Glyph::pencil, QStringLiteral("이름"), m_name);

    section(QStringLiteral("정보"));
    auto fixed = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, content);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(appFont(14));
        return l;
    };
    row(Glyph::info, QStringLiteral("버전"), fixed(QStringLiteral("1.0.0"), "settingsVersion"));
    row(Glyph::storage, QStringLiteral("저장 방식"), fixed(QStringLiteral("로컬 (SQLite)"), "settingsStorage"));
    column->addStretch();

    // Keeps the theme buttons in step when the stored setting changes while the panel is open.
    connect(&m_provider, &WorkspaceProvider::settingsChanged, this, &SettingsDialog::refresh);
    followTheme(this, [this](const AppTheme& theme) { restyle(theme); });
    // Checks the button for the stored theme before the panel is first shown.
    refresh();
}

void SettingsDialog::open(WorkspaceProvider& provider, QWidget* anchor)
{
    // Nothing is shown when anchor has no overlay host.
    if (OverlayHost* host = OverlayHost::of(anchor))
        host->showModal(new SettingsDialog(provider, host->window()), {});
}

QString SettingsDialog::selectedTheme() const
{
    const int id = m_themes->checkedId();
    // checkedId is -1 when no button is checked, which gives an empty string.
    return id < 0 ? QString() : QString::fromLatin1(kThemeValues[id]);
}

void SettingsDialog::refresh()
{
    const QString theme = m_provider.store().settings.theme;
    // Any stored value other than "light" or "dark" selects the third button, "system".
    const int id = theme == QLatin1String("light") ? 0 : theme == QLatin1String("dark") ? 1 : 2;
    m_themes->button(id)->setChecked(true);
}

void SettingsDialog::restyle(const AppTheme& theme)
{
    const QString border = cssColor(theme.controlBorder);
    const QString accent = cssColor(theme.accent);
    findChild<QLabel*>(QStringLiteral("settingsGear"))
        ->setPixmap(glyphPixmap(Glyph::settings, 20, theme.accent, devicePixelRatioF()));
    // Each row icon is redrawn from the glyph stored on it, in the theme's icon colour.
    for (QLabel* icon : findChildren<QLabel*>(QStringLiteral("settingsGlyph")))
        icon->setPixmap(
            glyphPixmap(static_cast<Glyph>(icon->property("glyph").toInt()), 18, theme.icon, devicePixelRatioF()));
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("settingsSection")))
        setTextColor(l, theme.secondaryText);
    findChild<QToolButton*>(QStringLiteral("settingsClose"))->setIcon(glyphIcon(Glyph::close, 16, theme.icon));
    setFillColor(findChild<QWidget*>(QStringLiteral("settingsDivider")), theme.divider);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 5px 8px;"
                                         " background: %2; color: %3; } QLineEdit:focus { border-color: %4; }")
                              .arg(border, cssColor(theme.inputBg), theme.primaryText.name(), accent));
    // buttons() lists them in the order added. Index 0 gets rounded left corners, index 2 rounded
    // right ones and the middle button none, so the three read as one segmented control.
    const auto buttons = m_themes->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        QAbstractButton* b = buttons[i];
        b->setIcon(glyphIcon(static_cast<Glyph>(b->property("glyph").toInt()), 14, theme.icon));
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 7px; border-bottom-left-radius: 7px;")
                               : i == 2
                                   ? QStringLiteral("border-top-right-radius: 7px; border-bottom-right-radius: 7px;")
                                   : QString();
        // The checked button takes the selected background, and its text and border take the
        // accent colour.
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; %2 padding: 6px 12px; color: %3;"
                                        " background: transparent; }"
                                        "QPushButton:checked { background: %4; color: %5; border-color: %5; }")
                             .arg(border, radius, theme.primaryText.name(), cssColor(theme.selectedBg), accent));
    }
}

} // namespace ondrel
