#pragma once

#include "sidebar_theme.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QAbstractButton>

class QLabel;
class QToolButton;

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
    QToolButton* smallButton(Glyph glyph, const QColor& color, const QString& name);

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

class SectionHeader final : public SidebarRow
{
    Q_OBJECT
public:
    SectionHeader(const QString& label, bool open, QWidget* parent = nullptr);
};

struct PageModel;

// A page of the tree. A click opens the page; its arrow, plus and more buttons answer on their own.
class PageTreeRow final : public SidebarRow
{
    Q_OBJECT
public:
    PageTreeRow(const PageModel& page, int level, bool current, bool hasChildren, bool expanded,
                QWidget* parent = nullptr);

    const QString& pageId() const { return m_pageId; }
    // Shows a new title, icon or current state without making the row again.
    void update(const PageModel& page, bool current);
    using QWidget::update;

signals:
    void expandToggled();
    void addChildRequested();
    void moreRequested();

protected:
    void hoverChanged() override;
    // The expander's place is not part of the row's button, with or without an arrow in it.
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_pageId;
    bool m_current;
    QWidget* m_expander;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    bool m_shown = false;
    QToolButton* m_plus;
    QToolButton* m_more;
};

// A page in the trash. The row itself does nothing; its restore and delete buttons act.
class TrashRow final : public SidebarRow
{
    Q_OBJECT
public:
    TrashRow(const PageModel& page, QWidget* parent = nullptr);

    const QString& pageId() const { return m_pageId; }

signals:
    void restoreRequested();
    void deleteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void disarm();

    QString m_pageId;
    // Deleting for ever takes a click on an × the pointer was moved onto (or a key press on it): a row
    // that appears or slides under a resting pointer after the row above was deleted is not armed.
    bool m_deleteArmed = false;
    QPointF m_pointerAtDisarm;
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
