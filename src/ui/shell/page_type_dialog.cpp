/*
 * Shows a modal list of four page kinds and reports the one picked, or none, through a callback.
 * Each TypeOption is a focusable card whose background and border fade toward the accent under the
 * pointer through a 120 ms animation. It fires its onTap on a click, Enter, Return or Space, and
 * Up and Down move the focus among the sibling cards, wrapping at either end. showPageTypeDialog()
 * builds the panel on the overlay host's window and wires each card's onTap to close the panel and
 * report its kind. The callback passed to showModal reports none. No report reaches the caller
 * once the anchor is gone.
 */
#include "shell/page_type_dialog.h"

#include "common/panel.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ondrel {

namespace {

// One kind of page: emoji, title and description on a bordered card that lights up under the pointer.
class TypeOption final : public QWidget
{
public:
    TypeOption(const QString& emoji, const QString& title, const QString& description, QWidget* parent)
        : QWidget(parent), m_anim(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // The picker opens from Ctrl+N: it is used from the keyboard as well (arrows, Tab, Enter).
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* icon = new QLabel(emoji, this);
        icon->setFont(appFont(28));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* t = new QLabel(title, this);
        t->setObjectName(QStringLiteral("optionTitle"));
        t->setFont(appFont(14, QFont::DemiBold));
        m_description = new QLabel(description, this);
        m_description->setObjectName(QStringLiteral("optionDescription"));
        m_description->setFont(appFont(12));
        m_description->setWordWrap(true);
        texts->addWidget(t);
        texts->addWidget(m_description);
        row->addLayout(texts, 1);
        m_chevron = new QLabel(this);
        row->addWidget(m_chevron);
        m_anim->setDuration(120);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // m_hover runs from 0 to 1 and scales both the background alpha and the border mix in
            // paint.
            m_hover = v.toReal();
            update();
        });
        followTheme(this, [this](const AppTheme& theme) { restyle(theme); });
    }

    std::function<void()> onTap;
    bool hovered() const { return m_hovered; }

    QColor borderColor() const
    {
        const AppTheme& theme = AppTheme::of(this);
        // Focus overrides hover with the full accent colour, so the keyboard's card stands out
        // even while the pointer is elsewhere.
        return hasFocus() ? theme.accent : mix(theme.optionBorder, theme.accent, m_hover);
    }

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    // Repainting on focus changes updates the border colour and switches the pen between 2 and 1
    // pixels.
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (onTap)
                onTap();
            return;
        case Qt::Key_Down:
        case Qt::Key_Up: {
            // Among the kinds only, round the list: the dialog keeps the keyboard.
            const QList<TypeOption*> kinds = parentWidget()->findChildren<TypeOption*>(Qt::FindDirectChildrenOnly);
            const qsizetype at = kinds.indexOf(this);
            // One step back is written as size − 1 so the modulo stays positive. For example, with
            // 4 kinds at index 0, (0 + 3) % 4 = 3 moves to the last card.
            const qsizetype step = e->key() == Qt::Key_Down ? 1 : kinds.size() - 1;
            kinds[(at + step) % kinds.size()]->setFocus(Qt::TabFocusReason);
            return;
        }
        default: QWidget::keyPressEvent(e);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing outside the card cancels, so pressing and then dragging off the card does not
        // pick it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg = theme.optionHoverBg;
        // At m_hover 0 the hover background is fully transparent.
        bg.setAlphaF(bg.alphaF() * m_hover);
        p.setBrush(bg);
        p.setPen(QPen(borderColor(), hasFocus() ? 2 : 1));
        // A half-pixel inset keeps a 1-pixel pen inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    // Blends the two colours linearly in RGB by t; the alpha is dropped, so the result is opaque.
    static QColor mix(const QColor& a, const QColor& b, qreal t)
    {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t);
    }
    void setHovered(bool on)
    {
        m_hovered = on;
        m_anim->stop();
        // Each fade starts from the current value, so reversing halfway continues smoothly rather
        // than jumping.
        m_anim->setStartValue(m_hover);
        m_anim->setEndValue(on ? 1.0 : 0.0);
        m_anim->start();
    }
    void restyle(const AppTheme& theme)
    {
        setTextColor(m_description, theme.secondaryText);
        m_chevron->setPixmap(glyphPixmap(Glyph::chevronRight, 12, theme.icon, devicePixelRatioF()));
    }

    QLabel* m_description;
    QLabel* m_chevron;
    QVariantAnimation* m_anim;
    bool m_hovered = false;
    qreal m_hover = 0;
};

} // namespace

void showPageTypeDialog(QWidget* anchor, std::function<void(std::optional<PageType>)> done)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Without a host, the callback runs at once, with none.
    if (!host)
        return done(std::nullopt);
    QPointer<QWidget> alive(anchor);
    // finish() drops the report when the anchor has been destroyed in the meantime.
    auto finish = [alive, done](std::optional<PageType> type) {
        if (alive)
            done(type);
    };

    auto* panel = new Panel(host->window());
    // The panel stays hidden until showModal() places it.
    panel->hide();
    panel->setObjectName(QStringLiteral("pageTypeDialog"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("페이지 유형 선택"), panel);
    title->setFont(appFont(16, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(6);

    struct Kind
    {
        PageType type;
        const char* emoji;
        const char* title;
        const char* description;
    };
    static const Kind kinds[] = {
        {PageType::note, "📄", "일반 페이지", "텍스트, 이미지 등 블록을 사용하는 기본 페이지"},
        {PageType::board, "📋", "보드", "칸반 보드 형식으로 카드를 관리하는 페이지"},
        {PageType::erd, "🗃️", "ERD", "엔티티-관계 다이어그램으로 DB 스키마를 설계하는 페이지"},
        {PageType::design, "🎨", "디자인", "도형·텍스트·선을 자유롭게 배치하는 디자인 캔버스"},
    };
    TypeOption* first = nullptr;
    for (const Kind& k : kinds) {
        auto* option = new TypeOption(QString::fromUtf8(k.emoji), QString::fromUtf8(k.title),
                                      QString::fromUtf8(k.description), panel);
        option->setObjectName(QStringLiteral("pageType_") + pageTypeName(k.type));
        option->setFixedWidth(320);
        const PageType type = k.type;
        // The panel is closed before the kind is reported, so the caller's code runs with the
        // picker already gone.
        option->onTap = [host, panel, finish, type] {
            host->close(panel);
            finish(type);
        };
        column->addWidget(option);
        if (!first)
            first = option;
    }
    host->showModal(panel, [finish] { finish(std::nullopt); });
    // The keyboard starts on the first kind, so Ctrl+N then Enter makes a note page.
    first->setFocus(Qt::PopupFocusReason);
}

} // namespace ondrel
