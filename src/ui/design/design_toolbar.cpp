/*
 * Builds the strip above the design canvas from a fixed table of six tools: one ghost-toned button
 * per tool, a separator before the shape tools, then a stretch, the zoom label and the reset
 * button. A click only emits `toolChosen`; the highlighted tool changes when the owner calls
 * `showState`, which always sets the zoom text and restyles just on a tool change. `restyle`
 * recolours every icon and tone from the current theme and also runs on each theme change.
 */
#include "design_toolbar.h"

#include "common/tone_button.h"
#include "design_colors.h"
#include "design_glyphs.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace ondrel {

namespace {

// One row of the tool table: `name` becomes the button's object name and `tip` serves as both
// tooltip and accessible name.
struct ToolInfo
{
    DesignTool tool;
    DesignGlyph glyph;
    const char* name;
    QString tip;
};

// The table's order is the buttons' order from left to right; the constructor and `restyle` both
// walk this one static list.
const std::array<ToolInfo, 6>& tools()
{
    static const std::array<ToolInfo, 6> list{{
        {DesignTool::select, DesignGlyph::pointer, "designToolSelect", QStringLiteral("선택 (V)")},
        {DesignTool::hand, DesignGlyph::hand, "designToolHand", QStringLiteral("손 / 패닝 (H  또는  Space+드래그)")},
        {DesignTool::rect, DesignGlyph::square, "designToolRect", QStringLiteral("사각형 (R)")},
        {DesignTool::ellipse, DesignGlyph::circle, "designToolEllipse", QStringLiteral("원 (O)")},
        {DesignTool::text, DesignGlyph::textField, "designToolText", QStringLiteral("텍스트 (T)")},
        {DesignTool::line, DesignGlyph::bar, "designToolLine", QStringLiteral("선 (L)")},
    }};
    return list;
}

// The active tool's button keeps its faint accent face under the pointer.
ToneColors activeToolTone(const AppTheme& theme)
{
    const QColor face = DesignColors::of(theme).toolActiveBg;
    return {face, face, face, face, theme.accent, {}};
}

ToneToolButton* makeButton(QWidget* parent, const char* name, const QString& tip)
{
    auto* b = new ToneToolButton(Tone::ghost, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(32, 32);
    b->setIconSize(QSize(18, 18));
    b->setFocusPolicy(Qt::NoFocus); // the canvas keeps the keyboard for its tool keys
    return b;
}

} // namespace

DesignToolbar::DesignToolbar(QWidget* parent) : QWidget(parent), m_zoom(new QLabel(this))
{
    setObjectName(QStringLiteral("designToolbar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The 1-unit bottom margin keeps the buttons off the last row, where `paintEvent` draws the
    // divider line.
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(2);
    for (const ToolInfo& t : tools()) {
        // The separator goes in before the rectangle, so select and hand stand apart from the
        // drawing tools.
        if (t.tool == DesignTool::rect) {
            auto* separator = new QWidget(this);
            separator->setObjectName(QStringLiteral("designToolSeparator"));
            separator->setFixedSize(1, 20);
            row->addSpacing(4);
            row->addWidget(separator);
            row->addSpacing(4);
        }
        ToneToolButton* b = makeButton(this, t.name, t.tip);
        // `restyle` and `toolButton` look buttons up with `at()`, which throws for a tool that is
        // not in the table.
        m_buttons[t.tool] = b;
        const DesignTool tool = t.tool;
        // The tool is captured by value, so each button keeps its own tool after the loop has
        // moved on.
        connect(b, &QToolButton::clicked, this, [this, tool] { emit toolChosen(tool); });
        row->addWidget(b);
    }
    row->addStretch(1);
    m_zoom->setObjectName(QStringLiteral("designZoomLabel"));
    m_zoom->setFont(appFont(12));
    m_zoom->setMinimumWidth(44);
    m_zoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_zoom);
    row->addSpacing(4);
    m_reset = makeButton(this, "designResetView", QStringLiteral("보기 초기화"));
    connect(m_reset, &QToolButton::clicked, this, &DesignToolbar::resetView);
    row->addWidget(m_reset);
    // `m_tool` already starts at select, so the `showState` call below only sets the zoom text;
    // the buttons' icons and tones come from `restyle`.
    followTheme(this, [this](const AppTheme&) { restyle(); });
    showState(DesignTool::select, 100);
}

void DesignToolbar::showState(DesignTool tool, int zoomPercent)
{
    // A zoom of 150 shows as "150%".
    m_zoom->setText(QStringLiteral("%1%").arg(zoomPercent));
    // Zoom changes alone leave the icons untouched; only a new tool needs them redrawn.
    if (tool != m_tool) {
        m_tool = tool;
        restyle();
    }
}

void DesignToolbar::restyle()
{
    const AppTheme& theme = AppTheme::of(this);
    for (const ToolInfo& t : tools()) {
        ToneToolButton* b = m_buttons.at(t.tool);
        const bool active = t.tool == m_tool;
        // Only the active tool's glyph takes the accent colour; every other glyph uses the theme's
        // plain icon colour.
        b->setIcon(designGlyphIcon(t.glyph, 18, active ? theme.accent : theme.icon));
        if (active)
            b->setTone(activeToolTone);
        else
            b->setTone(Tone::ghost);
        b->setProperty("active", active);
    }
    m_reset->setIcon(designGlyphIcon(DesignGlyph::fit, 18, theme.icon));
    QPalette p = m_zoom->palette();
    p.setColor(QPalette::WindowText, theme.secondaryText);
    m_zoom->setPalette(p);
    // Only one separator is ever created, so the first child found by this name is the one to
    // colour.
    if (auto* separator = findChild<QWidget*>(QStringLiteral("designToolSeparator")))
        setFillColor(separator, theme.divider);
    update();
}

void DesignToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppTheme& theme = AppTheme::of(this);
    p.fillRect(rect(), theme.windowBg);
    p.fillRect(QRect(0, height() - 1, width(), 1), theme.divider);
}

} // namespace ondrel
