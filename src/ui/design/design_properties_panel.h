#pragma once

#include "common/tone_button.h"
#include "core/design/design_element.h"

#include <QFrame>
#include <QScrollArea>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace ondrel {

class DesignContentWidget;
class ImeLineEdit;

// A number field of the properties panel: a small caption over the value, rounded half away from
// zero. Enter applies the text through `apply` when it reads as a finite number; other text is
// marked and changes nothing.
class DesignNumberField final : public QFrame
{
    Q_OBJECT
public:
    DesignNumberField(const QString& caption, const char* name, std::function<void(double)> apply, QWidget* parent);
    ImeLineEdit* edit() const { return m_edit; }
    // Shows `value`, unless the same rounded value is shown already (what is typed then stays).
    void showValue(double value);
    bool rejected() const { return m_rejected; }

private:
    void restyle();

    ImeLineEdit* m_edit;
    std::function<void(double)> m_apply;
    QString m_shown;
    bool m_rejected = false;
};

// Sixteen colour swatches that wrap in rows; a click applies one. A Tab stop: the arrow keys move a
// ring over the swatches and Space or Enter applies the one under it.
class DesignColorGrid final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSwatch = 18;
    static constexpr int kGap = 4;

    DesignColorGrid(const char* name, std::function<void(quint32)> apply, QWidget* parent);
    void showColor(quint32 current);
    quint32 current() const { return m_current; }
    QRect swatchRect(int index) const;
    int keyboardIndex() const { return m_keyboardIndex; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int perRow(int width) const;

    std::function<void(quint32)> m_apply;
    quint32 m_current = 0;
    int m_keyboardIndex = 0;
};

// The 220 px panel right of the canvas for the selected element: name, position, size, colours,
// stroke, opacity, corner radius or font and content, and delete. Made afresh for each element.
class DesignPropertiesPanel final : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    DesignPropertiesPanel(DesignContentWidget& owner, const DesignElement& element, QWidget* parent);
    const QString& elementId() const { return m_elementId; }
    // Shows the element's values again after a change.
    void sync(const DesignElement& element);
    // Moves what an input method is still composing into the name and content fields, which apply
    // it to this panel's element. Called before the selection moves on.
    void commitComposition();

    ImeLineEdit* nameField() const { return m_name; }
    ImeLineEdit* contentField() const { return m_content; }
    DesignNumberField* numberField(const QString& caption) const;
    DesignColorGrid* fillGrid() const { return m_fill; }
    DesignColorGrid* strokeGrid() const { return m_stroke; }
    QSlider* opacitySlider() const { return m_opacity; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignContentWidget& m_owner;
    QString m_elementId;
    ImeLineEdit* m_name;
    ImeLineEdit* m_content = nullptr;
    // What the name and content fields do not hold of a long name or text, kept as stored.
    QString m_nameTail;
    QString m_contentTail;
    QList<DesignNumberField*> m_numbers;
    DesignNumberField* m_x;
    DesignNumberField* m_y;
    DesignNumberField* m_w;
    DesignNumberField* m_h;
    DesignNumberField* m_strokeWidth;
    DesignNumberField* m_radius = nullptr;
    DesignNumberField* m_fontSize = nullptr;
    DesignColorGrid* m_fill = nullptr;
    DesignColorGrid* m_stroke;
    QSlider* m_opacity;
    int m_opacityGesture = 0;
    QLabel* m_opacityLabel;
    ToneButton* m_delete;
};

} // namespace ondrel
