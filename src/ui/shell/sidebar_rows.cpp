/*
 * Gives the sidebar its button rows. SidebarRow paints a rounded face only while the row is
 * active, hovered or has the keyboard, and lets a subclass react to hover through hoverChanged().
 * SidebarButton lays a glyph and a label over that face. BottomDropdownButton shows a save state:
 * setState() stores the state and calls restyle(), which shows either the spinner or the icon and
 * rewrites the text, the label and the colours. restyle() also runs again whenever the theme
 * changes.
 */
#include "shell/sidebar_rows.h"

#include "screens/loading_screen.h"
#include "sidebar_theme.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace ondrel {

namespace {

// The pixmap is drawn at the parent's device pixel ratio, so `parent` must not be null; the fixed
// size matches the glyph's size.
QLabel* glyphLabel(Glyph glyph, int size, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(glyphPixmap(glyph, size, color, parent->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool elide = true)
{
    auto* l = makePlain(new QLabel(parent));
    l->setFont(font);
    // Colours through the palette: a style sheet per label costs milliseconds in a long tree.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setText(text);
    if (elide) {
        // With an ignored horizontal policy the text's width is no floor, so the layout can narrow
        // the label down to 10 px in a narrow sidebar.
        l->setMinimumWidth(10);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return l;
}

} // namespace

SidebarRow::SidebarRow(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The same height as SidebarRowGeometry::kPageHeight, so these rows line up with the list's
    // page rows.
    setFixedHeight(30);
    setFocusPolicy(Qt::TabFocus);
    // A button's policy would keep the row at least as wide as its labels; the sidebar's width rules.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A button's roles would pass to the labels, which would then draw in the button text colour
    // instead of the one they are given.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void SidebarRow::setActive(bool active)
{
    // Only repaints; the face is worked out from m_active in paintEvent.
    m_active = active;
    update();
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    // The flag is set before hoverChanged(), so an override already reads the new state.
    m_hovered = true;
    hoverChanged();
    QAbstractButton::enterEvent(event);
    update();
}

void SidebarRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    hoverChanged();
    QAbstractButton::leaveEvent(event);
    update();
}

void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter click here; Space is left to QAbstractButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    const bool focused = hasFocus();
    // An idle row draws nothing, and the sidebar's background shows through.
    if (!m_active && !m_hovered && !focused)
        return;
    const AppTheme& theme = AppTheme::of(this);
    const SidebarTheme& c = SidebarTheme::of(theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same inset as SidebarRowGeometry::face(), so these rows match the list's faces.
    const QRectF shape = QRectF(rect()).adjusted(6, 1, -6, -1);
    p.setPen(Qt::NoPen);
    if (m_active || m_hovered) {
        // Active wins over hover, so the current row keeps its colour under the pointer.
        p.setBrush(m_active ? c.activeBg : c.hoverBg);
        p.drawRoundedRect(shape, 6, 6);
    }
    if (focused) {
        p.setPen(QPen(theme.accentOutline, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half of the 1.5 px pen, with the radius cut by the same amount, so the ring
        // stays inside the face and concentric with it.
        p.drawRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
    }
}

SidebarButton::SidebarButton(Glyph glyph, const QString& label, int indent, QWidget* parent) : SidebarRow(parent)
{
    // The colours are read once, at construction.
    const SidebarTheme& c = colors();
    auto* row = new QHBoxLayout(this);
    // `indent` is the left margin before the glyph.
    row->setContentsMargins(indent, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyph, 16, c.secondaryText, this));
    // Stretch 1 gives the label all the width the glyph leaves.
    row->addWidget(textLabel(label, appFont(14), c.text, this), 1);
    setAccessibleName(label);
}

BottomDropdownButton::BottomDropdownButton(QWidget* parent)
    : SidebarRow(parent), m_icon(new QLabel(this)), m_spinner(new Spinner(14, this)), m_label(new QLabel(this)),
      m_arrow(new QLabel(this))
{
    setObjectName(QStringLiteral("saveIndicator"));
    setFixedHeight(36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_icon->setFixedSize(16, 16);
    row->addWidget(m_icon);
    // Both sit in the layout; restyle() keeps exactly one of them visible.
    row->addWidget(m_spinner);
    m_label->setObjectName(QStringLiteral("saveIndicatorText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(appFont(13));
    row->addWidget(m_label, 1);
    row->addWidget(m_arrow);
    followTheme(this, [this](const AppTheme& theme) { restyle(theme); });
}

void BottomDropdownButton::setState(State state, const QString& failure)
{
    m_state = state;
    // The failure may quote a path or the store's own words.
    setToolTip(state == State::failed ? plainToolTip(failure) : QString());
    // Restyles at once, so the icon, the words and the colour follow the new state without waiting
    // for a theme change.
    restyle(AppTheme::of(this));
}

void BottomDropdownButton::restyle(const AppTheme& theme)
{
    const SidebarTheme& c = SidebarTheme::of(theme);
    const QColor red = theme.danger;
    const bool busy = m_state == State::saving || m_state == State::importing;
    m_spinner->setVisible(busy);
    m_icon->setVisible(!busy);
    m_icon->setPixmap(glyphPixmap(m_state == State::failed ? Glyph::errorCircle : Glyph::cloudCheck, 16,
                                  m_state == State::failed ? red : c.secondaryText, devicePixelRatioF()));
    // The words are stored as the button's text(), as the header says; the label below only
    // mirrors them.
    setText(m_state == State::importing ? QStringLiteral("불러오는 중...")
            : m_state == State::saving  ? QStringLiteral("저장 중...")
            : m_state == State::failed  ? QStringLiteral("저장 실패")
                                        : QStringLiteral("저장됨"));
    m_label->setText(text());
    setTextColor(m_label, m_state == State::failed ? red : c.secondaryText);
    // Redrawn on every restyle, so the arrow takes the new theme's colour.
    m_arrow->setPixmap(glyphPixmap(Glyph::arrowUp, 14, c.secondaryText, devicePixelRatioF()));
}

} // namespace ondrel
