#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

namespace ondrel {

class WorkspaceProvider;

// A square button of the ERD toolbar: a 17-unit glyph, its label as tooltip, a background that eases
// in under the pointer and stays tinted while the button is active.
class ErdToolButton final : public QAbstractButton
{
    Q_OBJECT
public:
    ErdToolButton(int glyph, const QString& label, QWidget* parent);
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_glyph;
    bool m_active = false;
    QVariantAnimation m_hover;
};

// The floating bar at the bottom right: add an entity, relate, reset the view.
class ErdToolbar final : public QWidget
{
    Q_OBJECT
public:
    explicit ErdToolbar(QWidget* parent);
    ErdToolButton* addButton() const { return m_add; }
    ErdToolButton* relateButton() const { return m_relate; }
    ErdToolButton* resetButton() const { return m_reset; }
    void setRelateMode(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ErdToolButton* m_add;
    ErdToolButton* m_relate;
    ErdToolButton* m_reset;
};

// The pill shown in relate mode, saying which entity to click next; a click cancels relate mode.
class RelateBanner final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RelateBanner(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ondrel
