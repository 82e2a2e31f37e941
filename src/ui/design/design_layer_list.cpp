#include "design_layer_list.h"

#include "design_colors.h"
#include "design_content_widget.h"
#include "design_glyphs.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ondrel {

namespace {

DesignGlyph glyphOf(const QString& type)
{
    if (type == QLatin1String("rect"))
        return DesignGlyph::square;
    if (type == QLatin1String("ellipse"))
        return DesignGlyph::circle;
    if (type == QLatin1String("text"))
        return DesignGlyph::textField;
    if (type == QLatin1String("line"))
        return DesignGlyph::bar;
    return DesignGlyph::layers;
}

constexpr int kSide = 8; // the rows' inset from the strip's edges
constexpr int kGlyph = 16;
constexpr int kEye = 16;

} // namespace

DesignLayerRows::DesignLayerRows(DesignContentWidget& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("designLayerRows"));
    setCursor(Qt::PointingHandCursor);
}

QSize DesignLayerRows::sizeHint() const
{
    return {DesignLayerList::kWidth, static_cast<int>(m_owner.elements().size()) * kRowHeight + 8};
}

void DesignLayerRows::sync()
{
    const int h = std::max(static_cast<int>(m_owner.elements().size()) * kRowHeight + 8, 0);
    if (minimumHeight() != h)
        setFixedHeight(h);
    update();
}

QRect DesignLayerRows::rowRect(int row) const
{
    return {kSide / 2, 4 + row * kRowHeight, width() - kSide, kRowHeight};
}

QRect DesignLayerRows::eyeRect(int row) const
{
    const QRect r = rowRect(row);
    return {r.right() - 8 - kEye - 4, r.top() + (kRowHeight - kEye - 8) / 2, kEye + 8, kEye + 8};
}

int DesignLayerRows::elementIndexOfRow(int row) const
{
    const int count = static_cast<int>(m_owner.elements().size());
    return row >= 0 && row < count ? count - 1 - row : -1;
}

void DesignLayerRows::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    const QList<DesignElement>& elements = m_owner.elements();
    const int count = static_cast<int>(elements.size());
    const int first = std::max(0, (event->rect().top() - 4) / kRowHeight);
    const int last = std::min(count - 1, (event->rect().bottom() - 4) / kRowHeight);
    p.setFont(appFont(13));
    const QFontMetrics metrics(p.font());
    for (int row = first; row <= last; ++row) {
        const DesignElement& e = elements[elementIndexOfRow(row)];
        const QRect r = rowRect(row);
        const bool selected = !m_owner.selectedId().isEmpty() && e.id == m_owner.selectedId();
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(DesignColors::of(theme).layerSelectedBg);
            p.drawRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 6, 6);
        }
        const QColor ink = selected ? theme.accent : theme.primaryText;
        const QColor muted = selected ? theme.accent : theme.icon;
        paintDesignGlyph(p, glyphOf(e.type), QPointF(r.left() + 8, r.top() + (kRowHeight - kGlyph) / 2.0), kGlyph,
                         muted);
        const QRect eye = eyeRect(row);
        const int textLeft = r.left() + 8 + kGlyph + 8;
        const QRect textBox(textLeft, r.top(), eye.left() - 4 - textLeft, kRowHeight);
        QColor text = ink;
        if (!e.visible && !selected)
            text = theme.secondaryText;
        p.setPen(text);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   elidedLine(metrics, e.name, std::max(0, textBox.width())));
        paintDesignGlyph(p, e.visible ? DesignGlyph::eye : DesignGlyph::eyeOff, QPointF(eye.left() + 4, eye.top() + 4),
                         kEye, e.visible ? muted : theme.hint);
    }
}

void DesignLayerRows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = (pos.y() - 4) / kRowHeight;
    const int index = pos.y() >= 4 ? elementIndexOfRow(row) : -1;
    if (index < 0)
        return;
    const QString id = m_owner.elements()[index].id;
    if (eyeRect(row).contains(pos))
        m_owner.toggleVisible(id);
    else
        m_owner.select(id);
}

DesignLayerList::DesignLayerList(DesignContentWidget& owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_scroll(new QScrollArea(this)), m_rows(new DesignLayerRows(owner, nullptr))
{
    setObjectName(QStringLiteral("designLayerList"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("레이어"), this);
    header->setObjectName(QStringLiteral("designLayerHeader"));
    header->setFont(appFont(12, QFont::DemiBold));
    header->setContentsMargins(14, 0, 14, 0);
    header->setFixedHeight(40);
    column->addWidget(header);
    auto* empty = new QLabel(QStringLiteral("요소 없음"), this);
    empty->setObjectName(QStringLiteral("designLayersEmpty"));
    empty->setFont(appFont(13));
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty, 1);
    m_scroll->setObjectName(QStringLiteral("designLayerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rows);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                            QString::fromLatin1(kThinScrollBarStyle));
    followTheme(this, [this, header, empty](const AppTheme& theme) {
        QPalette p = header->palette();
        p.setColor(QPalette::WindowText, theme.secondaryText);
        header->setPalette(p);
        QPalette e = empty->palette();
        e.setColor(QPalette::WindowText, theme.hint);
        empty->setPalette(e);
    });
    sync();
}

void DesignLayerList::sync()
{
    const bool empty = m_owner.elements().isEmpty();
    findChild<QLabel*>(QStringLiteral("designLayersEmpty"))->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_rows->sync();
}

void DesignLayerList::revealSelected()
{
    const QList<DesignElement>& elements = m_owner.elements();
    for (qsizetype i = 0; i < elements.size(); ++i)
        if (elements[i].id == m_owner.selectedId()) {
            const QRect row = m_rows->rowRect(static_cast<int>(elements.size() - 1 - i));
            m_scroll->ensureVisible(row.center().x(), row.center().y(), 0, DesignLayerRows::kRowHeight);
            return;
        }
}

void DesignLayerList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppTheme& theme = AppTheme::of(this);
    p.fillRect(rect(), theme.windowBg);
    p.fillRect(QRect(width() - 1, 0, 1, height()), theme.divider);
}

} // namespace ondrel
