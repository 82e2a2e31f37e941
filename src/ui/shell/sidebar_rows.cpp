#include "shell/sidebar_rows.h"

#include "common/tone_button.h"
#include "core/models/page_model.h"
#include "screens/loading_screen.h"
#include "sidebar_theme.h"
#include "utils/page_labels.h"
#include "utils/shown_text.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace ondrel {

namespace {

// What a screen reader is given of a long title.
constexpr qsizetype kAccessibleChars = 200;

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
        l->setMinimumWidth(10);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return l;
}

// A page's icon in its row: an emoji's width at most, so an icon that is a long text (a hand-edited
// file) never pushes the title out of the row.
QLabel* iconLabel(const PageModel& page, const QColor& color, QWidget* parent)
{
    QLabel* icon = textLabel(shownIcon(pageIconLabel(page)), emojiFont(14), color, parent, false);
    icon->setMaximumWidth(QFontMetrics(icon->font()).height() + 4);
    return icon;
}

// A label that cuts its text with an ellipsis at whatever width it gets.
class ElidedLabel final : public QLabel
{
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(10);
        setAccessibleName(shownPrefix(text, kAccessibleChars));
    }
    const QString& fullText() const { return m_full; }
    void setFullText(const QString& text)
    {
        m_full = text;
        setAccessibleName(shownPrefix(text, kAccessibleChars));
        setText(elidedLine(fontMetrics(), m_full, std::max(width(), 10)));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        setText(elidedLine(fontMetrics(), m_full, width()));
    }

private:
    QString m_full;
};

} // namespace

SidebarRow::SidebarRow(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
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
    m_active = active;
    update();
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    const bool focused = hasFocus();
    if (!m_active && !m_hovered && !focused)
        return;
    const AppTheme& theme = AppTheme::of(this);
    const SidebarTheme& c = SidebarTheme::of(theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(6, 1, -6, -1);
    p.setPen(Qt::NoPen);
    if (m_active || m_hovered) {
        p.setBrush(m_active ? c.activeBg : c.hoverBg);
        p.drawRoundedRect(shape, 6, 6);
    }
    if (focused) {
        p.setPen(QPen(theme.accentOutline, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
    }
}

QToolButton* SidebarRow::smallButton(Glyph glyph, const QColor& color, const QString& name)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(20, 20);
    b->setIcon(glyphIcon(glyph, 14, color));
    b->setIconSize(QSize(14, 14));
    return b;
}

SidebarButton::SidebarButton(Glyph glyph, const QString& label, int indent, QWidget* parent) : SidebarRow(parent)
{
    const SidebarTheme& c = colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(indent, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyph, 16, c.secondaryText, this));
    row->addWidget(textLabel(label, appFont(14), c.text, this), 1);
    setAccessibleName(label);
}

SectionHeader::SectionHeader(const QString& label, bool open, QWidget* parent) : SidebarRow(parent)
{
    setFixedHeight(26);
    const SidebarTheme& c = colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 0);
    row->setSpacing(4);
    row->addWidget(glyphLabel(open ? Glyph::chevronDown : Glyph::chevronRight, 12, c.secondaryText, this));
    auto* l = textLabel(label, appFont(12, QFont::DemiBold), c.secondaryText, this);
    l->setObjectName(QStringLiteral("sectionLabel"));
    row->addWidget(l, 1);
    setAccessibleName(label);
}

PageTreeRow::PageTreeRow(const PageModel& page, int level, bool current, bool hasChildren, bool expanded,
                         QWidget* parent)
    : SidebarRow(parent), m_pageId(page.id), m_current(current)
{
    setObjectName(QStringLiteral("pageRow"));
    setActive(current);
    const SidebarTheme& c = colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6 + 14 * level + 6, 0, 10, 0);
    row->setSpacing(4);

    // The expander keeps its place without an arrow, so titles line up.
    m_expander = new QWidget(this);
    m_expander->setObjectName(QStringLiteral("expander"));
    m_expander->setFixedSize(18, 18);
    if (hasChildren) {
        auto* arrow = new ToneToolButton(Tone::plain, m_expander);
        arrow->unsetCursor(); // the row's
        arrow->setObjectName(QStringLiteral("expandArrow"));
        arrow->setAutoRaise(true);
        arrow->setFixedSize(18, 18);
        arrow->setIcon(glyphIcon(expanded ? Glyph::chevronDown : Glyph::chevronRight, 12, c.secondaryText));
        arrow->setAccessibleName(expanded ? QStringLiteral("접기") : QStringLiteral("펼치기"));
        connect(arrow, &QToolButton::clicked, this, &PageTreeRow::expandToggled);
    }
    row->addWidget(m_expander);
    auto* icon = iconLabel(page, c.text, this);
    icon->setObjectName(QStringLiteral("pageIcon"));
    row->addWidget(icon);
    row->addSpacing(2);
    m_icon = icon;
    m_title = new ElidedLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, c.text);
    m_title->setPalette(tp);
    row->addWidget(m_title, 1);
    m_plus = smallButton(Glyph::plus, c.secondaryText, QStringLiteral("addChild"));
    m_more = smallButton(Glyph::more, c.secondaryText, QStringLiteral("more"));
    m_plus->setToolTip(QStringLiteral("하위 페이지 추가"));
    m_plus->setAccessibleName(m_plus->toolTip());
    m_more->setAccessibleName(QStringLiteral("페이지 메뉴"));
    connect(m_plus, &QToolButton::clicked, this, &PageTreeRow::addChildRequested);
    connect(m_more, &QToolButton::clicked, this, &PageTreeRow::moreRequested);
    row->addWidget(m_plus);
    row->addWidget(m_more);
    update(page, current);
}

void PageTreeRow::update(const PageModel& page, bool current)
{
    const QString icon = shownIcon(pageIconLabel(page));
    const QString title = pageTitleLabel(page.title);
    if (m_shown && current == m_current && icon == m_icon->text() &&
        title == static_cast<ElidedLabel*>(m_title)->fullText())
        return; // a long tree updates in place on every notification: skip the rows that did not change
    m_shown = true;
    m_current = current;
    setActive(current);
    m_icon->setText(icon);
    m_title->setFont(appFont(14, current ? QFont::Medium : QFont::Normal));
    static_cast<ElidedLabel*>(m_title)->setFullText(title);
    setAccessibleName(shownPrefix(title, kAccessibleChars));
    hoverChanged();
}

void PageTreeRow::hoverChanged()
{
    const bool show = m_current || isHovered();
    // Kept in the layout while hidden, so the title does not jump when they appear.
    for (QToolButton* b : {m_plus, m_more}) {
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
        b->setVisible(show);
    }
}

bool PageTreeRow::hitButton(const QPoint& pos) const
{
    return SidebarRow::hitButton(pos) && !m_expander->geometry().contains(pos);
}

TrashRow::TrashRow(const PageModel& page, QWidget* parent) : SidebarRow(parent), m_pageId(page.id)
{
    setObjectName(QStringLiteral("trashRow"));
    setCursor(Qt::ArrowCursor);
    // Nothing to activate: the keyboard goes to the restore and delete buttons.
    setFocusPolicy(Qt::NoFocus);
    const SidebarTheme& c = colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6 + 6 + 18 + 4, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(iconLabel(page, c.text, this));
    auto* title = new ElidedLabel(pageTitleLabel(page.title), this);
    title->setObjectName(QStringLiteral("trashTitle"));
    QFont f = appFont(14);
    f.setStrikeOut(true);
    title->setFont(f);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, c.secondaryText);
    title->setPalette(tp);
    setAccessibleName(title->accessibleName());
    row->addWidget(title, 1);
    auto* restore = smallButton(Glyph::restore, c.secondaryText, QStringLiteral("restore"));
    restore->setToolTip(QStringLiteral("복원"));
    restore->setAccessibleName(restore->toolTip());
    auto* remove = smallButton(Glyph::close, AppTheme::of(this).danger, QStringLiteral("deleteForever"));
    remove->setToolTip(QStringLiteral("영구 삭제"));
    remove->setAccessibleName(remove->toolTip());
    connect(restore, &QToolButton::clicked, this, &TrashRow::restoreRequested);
    remove->setMouseTracking(true);
    remove->installEventFilter(this);
    disarm();
    connect(remove, &QToolButton::clicked, this, [this] {
        if (m_deleteArmed)
            emit deleteRequested();
    });
    row->addWidget(restore);
    row->addWidget(remove);
}

void TrashRow::disarm()
{
    m_deleteArmed = false;
    m_pointerAtDisarm = QCursor::pos();
}

void TrashRow::moveEvent(QMoveEvent* event)
{
    SidebarRow::moveEvent(event);
    disarm();
}

bool TrashRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->globalPosition() != m_pointerAtDisarm)
        m_deleteArmed = true;
    else if (event->type() == QEvent::KeyPress)
        m_deleteArmed = true;
    return SidebarRow::eventFilter(watched, event);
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
    setText(m_state == State::importing ? QStringLiteral("불러오는 중...")
            : m_state == State::saving  ? QStringLiteral("저장 중...")
            : m_state == State::failed  ? QStringLiteral("저장 실패")
                                        : QStringLiteral("저장됨"));
    m_label->setText(text());
    setTextColor(m_label, m_state == State::failed ? red : c.secondaryText);
    m_arrow->setPixmap(glyphPixmap(Glyph::arrowUp, 14, c.secondaryText, devicePixelRatioF()));
}

} // namespace ondrel
