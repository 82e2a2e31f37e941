#pragma once

#include "sidebar_theme.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QAbstractButton>

class QLabel;

namespace ondrel {

// A row of the sidebar: a button with hover and active backgrounds from the sidebar theme. A click, or
// Space or Enter while it has the keyboard, emits clicked(). Tab reaches it; a click does not put the
// keyboard on it.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SidebarRow(QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void hoverChanged() {}
    SidebarTheme colors() const { return SidebarTheme::of(AppTheme::of(this)); }

private:
    bool m_active = false;
    bool m_hovered = false;
};

class SidebarButton final : public SidebarRow
{
    Q_OBJECT
public:
    SidebarButton(Glyph glyph, const QString& label, int indent, QWidget* parent = nullptr);
};

// The save indicator at the bottom of the sidebar; a click opens the file and settings menu.
class BottomDropdownButton final : public SidebarRow
{
    Q_OBJECT
public:
    explicit BottomDropdownButton(QWidget* parent = nullptr);
    enum class State { saved, saving, failed, importing };
    // text() says the state in words.
    void setState(State state, const QString& failure = QString());

private:
    void restyle(const AppTheme& theme);

    State m_state = State::saved;
    QLabel* m_icon;
    QWidget* m_spinner;
    QLabel* m_label;
    QLabel* m_arrow;
};

} // namespace ondrel
