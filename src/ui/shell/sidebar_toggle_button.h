#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace ondrel {

// The small square button that hides and shows the sidebar. Faint until the pointer is over it.
class SidebarToggleButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SidebarToggleButton(QWidget* parent = nullptr);

    void setSidebarVisible(bool visible);
    qreal hoverOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fadeTo(qreal opacity);

    bool m_sidebarVisible = true;
    qreal m_opacity = 0.4;
    QVariantAnimation* m_fade;
};

} // namespace ondrel
