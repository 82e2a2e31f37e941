/*
 * Builds the side panel that edits one selected design element, with number fields, colour swatch
 * grids, name and content line edits, an opacity slider and a delete button. Each control sends
 * its change through m_owner.updateEl, passing a callback that calls a DesignDocument setter with
 * the element id. sync writes an element's values back into the controls without firing them
 * again. DesignNumberField parses its text only on Enter and marks text it cannot read.
 * DesignColorGrid paints design_colors::kSwatches and applies one on a click or a key. Theme
 * changes restyle everything through followTheme.
 */
#include "design_properties_panel.h"

#include "common/ime_line_edit.h"
#include "common/tone_button.h"
#include "design_colors.h"
#include "design_content_widget.h"
#include "design_geometry.h"
#include "design_painter.h"
#include "theme/app_theme.h"
#include "theme/design_palette.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

// The delete button keeps its faint red face, also under the pointer.
ToneColors deleteTone(const AppTheme& theme)
{
    const DesignColors& colors = DesignColors::of(theme);
    return {colors.deleteBg, colors.deleteBg, colors.deleteBg, colors.deleteBg, colors.deleteText, {}};
}

// The side margin of the panel body. The colour grid's size hint subtracts it twice from the panel
// width: 220 - 2 * 16 = 188 px.
constexpr int kPadding = 16;
// The slider works in thousandths, so opacity moves in steps of 0.001; a single step of 10 is 1 %
// and a page step of 100 is 10 %.
constexpr int kOpacitySteps = 1000;

// A rejected field switches both its resting border and its focus border to the danger colour, so
// the mark stays visible while the field still has focus.
QString fieldStyle(const AppTheme& theme, bool rejected)
{
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 4px 6px; selection-background-color: %4; }"
                          "QLineEdit:focus { border-color: %5; }")
        .arg(cssColor(theme.inputBg), cssColor(theme.primaryText),
             cssColor(rejected ? theme.danger : theme.controlBorder), cssColor(theme.selectedBg),
             cssColor(rejected ? theme.danger : theme.accent));
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(appFont(11, QFont::DemiBold));
    // The label takes its colour from the current theme now and again on every theme change.
    followTheme(label, [label](const AppTheme& theme) { setTextColor(label, theme.secondaryText); });
    return label;
}

} // namespace

DesignNumberField::DesignNumberField(const QString& caption, const char* name, std::function<void(double)> apply,
                                     QWidget* parent)
    : QFrame(parent), m_edit(new ImeLineEdit(this)), m_apply(std::move(apply))
{
    setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("caption"));
    label->setFont(appFont(10));
    column->addWidget(label);
    m_edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    m_edit->setFont(appFont(12));
    m_edit->setAccessibleName(caption);
    column->addWidget(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        const auto value = design_geometry::parseNumber(m_edit->text());
        // The mark stays until the next keystroke or the next showValue; the rejected text itself
        // is left in the field so it can be corrected.
        m_rejected = !value;
        restyle();
        if (value) {
            m_shown.clear(); // shown again as applied, also when the clamp left the element as it was
            m_apply(*value);
        }
    });
    // textEdited comes only from typing, not from setText, so showValue never clears the mark this
    // way; the first keystroke after a rejection does.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_rejected) {
            m_rejected = false;
            restyle();
        }
    });
    followTheme(this, [this, label](const AppTheme& theme) {
        setTextColor(label, theme.secondaryText);
        restyle();
    });
}

// The tooltip tells the user to enter a number while the field is marked and is cleared otherwise.
void DesignNumberField::restyle()
{
    m_edit->setStyleSheet(fieldStyle(AppTheme::of(this), m_rejected));
    m_edit->setToolTip(m_rejected ? QStringLiteral("숫자를 입력하세요") : QString());
}

// Compares rounded text, not raw values. If "12" is shown and the user has typed "12.5" without
// pressing Enter, a sync with 12.0 returns early and the typed text stays. A rejected field is
// always overwritten.
void DesignNumberField::showValue(double value)
{
    const QString text = design_geometry::roundedText(value);
    if (text == m_shown && !m_rejected)
        return;
    m_shown = text;
    m_rejected = false;
    m_edit->setText(text);
    restyle();
}

DesignColorGrid::DesignColorGrid(const char* name, std::function<void(quint32)> apply, QWidget* parent)
    : QWidget(parent), m_apply(std::move(apply))
{
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// n swatches take 18n + 4(n - 1) = 22n - 4 px, so adding one gap before dividing gives the count
// that fits. At 188 px, 192 / 22 = 8 per row. At width 0 it still returns 1, which keeps the
// divisions elsewhere from dividing by zero.
int DesignColorGrid::perRow(int width) const
{
    return std::max(1, (width + kGap) / (kSwatch + kGap));
}

// This is the row count rounded up. With 16 swatches at 8 per row it gives 2 rows, so 2 * 18 + 1 *
// 4 = 40 px; a trailing gap is not counted.
int DesignColorGrid::heightForWidth(int width) const
{
    const int count = static_cast<int>(design_colors::kSwatches.size());
    const int rows = (count + perRow(width) - 1) / perRow(width);
    return rows * kSwatch + (rows - 1) * kGap;
}

QSize DesignColorGrid::sizeHint() const
{
    // The width hint matches the body's inner width, so the first layout pass asks for the height
    // that width needs.
    const int w = DesignPropertiesPanel::kWidth - 2 * kPadding;
    return {w, heightForWidth(w)};
}

// Uses the widget's current width, the same input perRow gets in painting, hit testing and arrow
// keys, so all three agree on the layout.
QRect DesignColorGrid::swatchRect(int index) const
{
    const int n = perRow(width());
    return {(index % n) * (kSwatch + kGap), (index / n) * (kSwatch + kGap), kSwatch, kSwatch};
}

// Repaints only when the value really changes, because sync calls this after every edit.
void DesignColorGrid::showColor(quint32 current)
{
    if (current != m_current) {
        m_current = current;
        update();
    }
}

void DesignColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    for (int i = 0; i < static_cast<int>(design_colors::kSwatches.size()); ++i) {
        const quint32 argb = design_colors::kSwatches[i];
        // The half-pixel inset puts the 1 px outline on pixel centres so it draws sharp.
        const QRectF box = QRectF(swatchRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        p.save();
        // The clip keeps the transparent pattern or the fill inside the rounded corners; save and
        // restore drop the clip before the outline is drawn.
        p.setClipPath(shape);
        // An alpha byte of zero selects the pattern for a transparent swatch instead of a fill
        // that would show nothing.
        if ((argb >> 24) == 0)
            paintTransparentSwatch(p, box, theme);
        else
            p.fillRect(box, QColor::fromRgba(argb));
        p.restore();
        // Swatches are compared on the whole ARGB value: transparent black is not the transparent swatch.
        const bool current = argb == m_current;
        p.setBrush(Qt::NoBrush);
        p.setPen(current ? QPen(theme.accent, 2) : QPen(DesignColors::of(theme).swatchBorder, 1));
        // The 2 px current-colour pen is inset another half pixel so its wider stroke stays inside
        // the swatch's box.
        p.drawRoundedRect(current ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, 3, 3);
    }
    if (hasFocus()) {
        // The keyboard's swatch: a ring just outside it.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme.accent, 1, Qt::DotLine));
        // Drawn 1.5 px outside the swatch, so the ring does not cover the selected swatch's own
        // outline.
        p.drawRoundedRect(QRectF(swatchRect(m_keyboardIndex)).adjusted(-1.5, -1.5, 1.5, 1.5), 4, 4);
    }
}

void DesignColorGrid::focusInEvent(QFocusEvent* event)
{
    // The ring starts on the current colour, where there is one.
    const auto& swatches = design_colors::kSwatches;
    // If the current colour is not a swatch, the ring stays wherever it was last.
    const auto it = std::find(swatches.begin(), swatches.end(), m_current);
    if (it != swatches.end())
        m_keyboardIndex = static_cast<int>(it - swatches.begin());
    QWidget::focusInEvent(event);
    update();
}

void DesignColorGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Left and Right stop at the ends. Up and Down move a whole row only when the target exists: with
// 8 per row and 16 swatches, Down from 3 goes to 11, while Down from 11 stays put. Unhandled keys
// go to the base class, so Tab still moves focus.
void DesignColorGrid::keyPressEvent(QKeyEvent* event)
{
    const int count = static_cast<int>(design_colors::kSwatches.size());
    const int row = perRow(width());
    int next = m_keyboardIndex;
    switch (event->key()) {
    case Qt::Key_Left: next = std::max(0, next - 1); break;
    case Qt::Key_Right: next = std::min(count - 1, next + 1); break;
    case Qt::Key_Up: next = next - row >= 0 ? next - row : next; break;
    case Qt::Key_Down: next = next + row < count ? next + row : next; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ignoring auto-repeat keeps a held key from applying the same colour over and over.
        if (!event->isAutoRepeat())
            m_apply(design_colors::kSwatches[static_cast<size_t>(m_keyboardIndex)]);
        event->accept();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    if (next != m_keyboardIndex) {
        m_keyboardIndex = next;
        update();
    }
}

// The first swatch under the pointer is applied; clicks in the gaps do nothing. Because focus is
// by Tab only, a click neither focuses the grid nor moves the ring.
void DesignColorGrid::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < static_cast<int>(design_colors::kSwatches.size()); ++i)
        if (swatchRect(i).contains(event->position().toPoint())) {
            m_apply(design_colors::kSwatches[i]);
            return;
        }
}

// The line edits, slider, label and button are made without a parent and are moved onto the body
// as they are laid out.
DesignPropertiesPanel::DesignPropertiesPanel(DesignContentWidget& owner, const DesignElement& element, QWidget* parent)
    : QScrollArea(parent), m_owner(owner), m_elementId(element.id), m_name(new ImeLineEdit),
      m_opacity(new QSlider(Qt::Horizontal)), m_opacityLabel(new QLabel), m_delete(new ToneButton(deleteTone))
{
    setObjectName(QStringLiteral("designPropertiesPanel"));
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("designPanelBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kPadding, 12, kPadding, 16);
    column->setSpacing(6);

    auto* title = new QLabel(QStringLiteral("속성"), body);
    title->setObjectName(QStringLiteral("designPanelTitle"));
    title->setFont(appFont(14, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(4);

    using Setter = bool (DesignDocument::*)(const QString&, double);
    // Each field's apply calls the given pointer-to-member setter on the document for the id that
    // updateEl supplies. The fields are also collected so numberField can find them by caption.
    auto addNumber = [&](const QString& caption, const char* name, Setter set) {
        auto* f = new DesignNumberField(
            caption, name,
            [this, set](double v) {
                m_owner.updateEl([set, v](DesignDocument& d, const QString& id) { return (d.*set)(id, v); });
            },
            body);
        m_numbers << f;
        return f;
    };
    auto pair = [&](DesignNumberField* a, DesignNumberField* b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(a);
        row->addWidget(b);
        column->addLayout(row);
    };

    column->addWidget(sectionLabel(QStringLiteral("이름"), body));
    m_name->setParent(body);
    m_name->setObjectName(QStringLiteral("designNameField"));
    m_name->setFont(appFont(13));
    // The field gets only the head of a long name. The tail is kept aside and added back to every
    // edit, so the stored end of the name is not lost.
    EditedText name = splitForEditing(element.name);
    m_nameTail = name.tail;
    m_name->setText(name.head);
    m_name->setAccessibleName(QStringLiteral("이름"));
    // Only typing fires this, so the setText above does not write the name back into the document.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_owner.updateEl(
            [text = text + m_nameTail](DesignDocument& d, const QString& id) { return d.setName(id, text); },
            QStringLiteral("name"));
    });
    column->addWidget(m_name);
    column->addSpacing(6);

    column->addWidget(sectionLabel(QStringLiteral("위치"), body));
    m_x = addNumber(QStringLiteral("X"), "designFieldX", &DesignDocument::setX);
    m_y = addNumber(QStringLiteral("Y"), "designFieldY", &DesignDocument::setY);
    pair(m_x, m_y);
    column->addSpacing(6);
    column->addWidget(sectionLabel(QStringLiteral("크기"), body));
    m_w = addNumber(QStringLiteral("W"), "designFieldW", &DesignDocument::setWidth);
    m_h = addNumber(QStringLiteral("H"), "designFieldH", &DesignDocument::setHeight);
    pair(m_w, m_h);
    column->addSpacing(6);

    // The element type decides the optional controls: a line gets no fill grid, a rect gets a
    // corner radius, and text gets a font size and content. The other pointers stay null, and
    // later code checks them.
    const bool isLine = element.type == QLatin1String("line");
    const bool isRect = element.type == QLatin1String("rect");
    const bool isText = element.type == QLatin1String("text");
    if (!isLine) {
        column->addWidget(sectionLabel(QStringLiteral("채우기"), body));
        m_fill = new DesignColorGrid(
            "designFillGrid",
            [this](quint32 c) {
                m_owner.updateEl([c](DesignDocument& d, const QString& id) { return d.setFillColor(id, c); });
            },
            body);
        column->addWidget(m_fill);
        column->addSpacing(6);
    }
    column->addWidget(sectionLabel(QStringLiteral("선"), body));
    m_stroke = new DesignColorGrid(
        "designStrokeGrid",
        [this](quint32 c) {
            m_owner.updateEl([c](DesignDocument& d, const QString& id) { return d.setStrokeColor(id, c); });
        },
        body);
    column->addWidget(m_stroke);
    column->addSpacing(4);
    m_strokeWidth = addNumber(QStringLiteral("선 두께"), "designFieldStrokeWidth", &DesignDocument::setStrokeWidth);
    column->addWidget(m_strokeWidth);
    column->addSpacing(6);

    m_opacityLabel->setParent(body);
    m_opacityLabel->setObjectName(QStringLiteral("designOpacityLabel"));
    m_opacityLabel->setFont(appFont(11, QFont::DemiBold));
    column->addWidget(m_opacityLabel);
    m_opacity->setParent(body);
    m_opacity->setObjectName(QStringLiteral("designOpacitySlider"));
    m_opacity->setRange(0, kOpacitySteps);
    // A Tab stop whose arrow keys step by 1 % (Page Up and Down by 10 %); a click keeps the keyboard
    // where it was.
    m_opacity->setFocusPolicy(Qt::TabFocus);
    m_opacity->setSingleStep(kOpacitySteps / 100);
    m_opacity->setPageStep(kOpacitySteps / 10);
    m_opacity->setAccessibleName(QStringLiteral("불투명도"));
    // The step count becomes a fraction, e.g. 375 → 0.375. The second argument carries the gesture
    // counter, e.g. "opacity:3", so each gesture sends a string of its own.
    connect(m_opacity, &QSlider::valueChanged, this, [this](int v) {
        const double opacity = static_cast<double>(v) / kOpacitySteps;
        m_owner.updateEl([opacity](DesignDocument& d, const QString& id) { return d.setOpacity(id, opacity); },
                         QStringLiteral("opacity:%1").arg(m_opacityGesture));
    });
    // While the handle is held only this element changes: the canvas keeps the others as pictures.
    // Each hold of the handle is a gesture of its own; so are the key presses between two holds.
    connect(m_opacity, &QSlider::sliderPressed, this, [this] {
        // The counter moves on both press and release, so key presses after a drag get a number
        // different from the drag's.
        ++m_opacityGesture;
        m_owner.setLive(m_elementId);
    });
    connect(m_opacity, &QSlider::sliderReleased, this, [this] {
        ++m_opacityGesture;
        m_owner.setLive(QString());
    });
    column->addWidget(m_opacity);
    column->addSpacing(6);

    if (isRect) {
        m_radius =
            addNumber(QStringLiteral("모서리 반경"), "designFieldCornerRadius", &DesignDocument::setCornerRadius);
        column->addWidget(m_radius);
        column->addSpacing(6);
    }
    if (isText) {
        m_fontSize = addNumber(QStringLiteral("폰트 크기"), "designFieldFontSize", &DesignDocument::setFontSize);
        column->addWidget(m_fontSize);
        column->addSpacing(6);
        column->addWidget(sectionLabel(QStringLiteral("내용"), body));
        m_content = new ImeLineEdit(body);
        m_content->setObjectName(QStringLiteral("designContentField"));
        m_content->setFont(appFont(13));
        // A line edit lays out all it holds: it edits the head of a long text and keeps the rest.
        EditedText content = splitForEditing(element.text);
        m_contentTail = content.tail;
        m_content->setText(content.head);
        m_content->setAccessibleName(QStringLiteral("내용"));
        connect(m_content, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_owner.updateEl(
                [text = text + m_contentTail](DesignDocument& d, const QString& id) { return d.setText(id, text); },
                QStringLiteral("content"));
        });
        column->addWidget(m_content);
        column->addSpacing(6);
    }
    column->addSpacing(6);
    m_delete->setParent(body);
    m_delete->setObjectName(QStringLiteral("designDeleteButton"));
    m_delete->setText(QStringLiteral("삭제"));
    m_delete->setFont(appFont(13, QFont::Medium));
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_delete->setPadding(QMargins(8, 8, 8, 8));
    m_delete->setRadius(8);
    // Deletes through the owner's selection, not by this panel's element id.
    connect(m_delete, &QPushButton::clicked, this, [this] { m_owner.deleteSelected(); });
    column->addWidget(m_delete);
    column->addStretch(1);
    setWidget(body);
    // Both backgrounds are left unfilled so that the colours painted in paintEvent show through.
    body->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Set once: styling the panel again would restyle all it holds and drop the palettes they took.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                  QString::fromLatin1(kThinScrollBarStyle));

    followTheme(this, [this, title](const AppTheme& theme) {
        setTextColor(title, theme.primaryText);
        setTextColor(m_opacityLabel, theme.secondaryText);
        // m_content is null unless the element is text, hence the check.
        for (ImeLineEdit* f : {m_name, m_content})
            if (f)
                f->setStyleSheet(fieldStyle(theme, false));
        m_opacity->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                           "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                           "QSlider::handle:horizontal { background: %2; width: 14px; height: 14px;"
                           " margin: -5px 0; border-radius: 7px; }")
                .arg(cssColor(theme.controlBorder), cssColor(theme.accent)));
        m_delete->setIcon(glyphIcon(Glyph::trash, 15, DesignColors::of(theme).deleteText));
        update();
    });
    // Filled once the controls exist, so the first view shows the element's values.
    sync(element);
}

// Matches the accessible name, which the field set from its caption. It returns null for a caption
// this element lacks, such as the corner radius on a non-rect panel.
DesignNumberField* DesignPropertiesPanel::numberField(const QString& caption) const
{
    for (DesignNumberField* f : m_numbers)
        if (f->edit()->accessibleName() == caption)
            return f;
    return nullptr;
}

void DesignPropertiesPanel::sync(const DesignElement& e)
{
    // The name and content fields are filled once; they are what edits them.
    m_x->showValue(e.x);
    m_y->showValue(e.y);
    // Width and height are shown without sign, so an element with a negative width shows a
    // positive one.
    m_w->showValue(std::abs(e.width));
    m_h->showValue(std::abs(e.height));
    m_strokeWidth->showValue(e.strokeWidth);
    if (m_radius)
        m_radius->showValue(e.cornerRadius);
    if (m_fontSize)
        m_fontSize->showValue(e.fontSize);
    if (m_fill)
        m_fill->showColor(e.fillColorValue);
    m_stroke->showColor(e.strokeColorValue);
    // Clamped and rounded, e.g. 0.3456 → 345.6 → 346 steps. The blocker keeps this setValue from
    // firing valueChanged and sending an update back to the owner.
    const int steps = static_cast<int>(std::lround(std::clamp(e.opacity, 0.0, 1.0) * kOpacitySteps));
    if (m_opacity->value() != steps) {
        const QSignalBlocker block(m_opacity);
        m_opacity->setValue(steps);
    }
    // The label rounds the unclamped opacity to whole percent, e.g. 0.3456 → 35 %.
    m_opacityLabel->setText(QStringLiteral("불투명도  %1%").arg(std::lround(e.opacity * 100)));
}

void DesignPropertiesPanel::commitComposition()
{
    // m_content is null for non-text elements and is skipped.
    for (ImeLineEdit* f : {m_name, m_content})
        if (f)
            f->commitPreedit();
}

// Paints on the viewport: first the window background, then a 1 px divider down the left edge, and
// only then the base class.
void DesignPropertiesPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const AppTheme& theme = AppTheme::of(this);
    p.fillRect(viewport()->rect(), theme.windowBg);
    p.fillRect(QRect(0, 0, 1, viewport()->height()), theme.divider);
    QScrollArea::paintEvent(event);
}

} // namespace ondrel
