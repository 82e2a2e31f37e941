#include "main_screen.h"

#include "calendar/calendar_model.h"
#include "calendar/calendar_screen.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "editor_screen.h"
#include "note/block_text_edit.h"
#include "shell/history_actions.h"
#include "shell/page_type_dialog.h"
#include "shell/search_widget.h"
#include "shell/sidebar_theme.h"
#include "shell/sidebar_toggle_button.h"
#include "shell/sidebar_tree_view.h"
#include "shell/sidebar_widget.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ondrel {

namespace {

// Holds the sidebar at its full width, clipped to however wide the slot is now.
class SidebarSlot final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, SidebarWidget::kWidth, height());
    }
};

} // namespace

MainScreen::MainScreen(WorkspaceProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_slot(new SidebarSlot(this)),
      m_sidebar(new SidebarWidget(provider, m_slot)), m_divider(new QFrame(this)), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("mainScreen"));
    setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The sidebar keeps its full width inside a slot that clips it, so hiding slides it out of view.
    m_slot->setObjectName(QStringLiteral("sidebarSlot"));
    m_slot->setFixedWidth(SidebarWidget::kWidth);
    row->addWidget(m_slot);

    m_divider->setObjectName(QStringLiteral("sidebarDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    row->addWidget(m_divider);

    // Right of the sidebar: the editor, or the calendar while it is open.
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("contentArea"));
    m_editor = new EditorScreen(
        provider, [this] { toggleSidebar(); }, m_content);
    m_content->addWidget(m_editor);
    // A page opened from the breadcrumb, or moved from the editor's menu, shows at its place in the tree.
    connect(m_editor, &EditorScreen::revealRequested, m_sidebar, &SidebarWidget::revealPage);
    // The calendar is made each time it opens: it starts at the current month with no day selected.
    m_calendarSlot = new QWidget(m_content);
    m_calendarSlot->setObjectName(QStringLiteral("calendarArea"));
    (new QVBoxLayout(m_calendarSlot))->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_calendarSlot);
    row->addWidget(m_content, 1);

    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_slot->setFixedWidth(v.toInt()); });

    auto bind = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Backslash), [this] { toggleSidebar(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { m_provider.saveNow(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { SearchWidget::open(m_provider, this); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        QPointer<MainScreen> self(this);
        showPageTypeDialog(this, [self](std::optional<PageType> type) {
            if (!self || !type)
                return;
            const QString id = createPage(self->m_provider, *type).id;
            // The new page's title takes the keyboard once the page is shown and the dialog has given
            // the focus back, so what is typed next names it.
            QTimer::singleShot(0, self, [self, id] {
                BlockTextEdit* title = self->m_editor->titleField();
                if (self->m_provider.currentPageId() == id && title->isVisible()) {
                    title->setFocus(Qt::OtherFocusReason);
                    title->selectAll();
                }
            });
        });
    });

    // The workspace's undo, unless the keyboard is in a text field with keystrokes of its own to take
    // back: there the keys are the field's first (a field that does not claim Ctrl+Y gets its redo
    // here).
    passFieldHistoryKeysOn(m_provider, this);
    bindHistoryKeys(m_provider, this);

    // A change to a day's schedules (an undo from any page among them) shows that day: the calendar
    // opened by the change, or the one open, goes to its month and selects it. The day is kept only
    // while its change is announced; a whole new document shows none.
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] { m_resetting = true; });
    connect(&m_provider, &WorkspaceProvider::schedulesChanged, this, [this](const QString& first, const QString&) {
        if (m_resetting)
            return;
        m_changedDay = first;
        if (m_calendar)
            m_calendar->showDay(dateFromScheduleKey(first));
    });
    connect(&m_provider, &WorkspaceProvider::changed, this, [this] {
        m_changedDay.clear();
        m_resetting = false;
    });
    connect(&m_provider, &WorkspaceProvider::currentPageChanged, this, &MainScreen::refresh);
    connect(&m_provider, &WorkspaceProvider::reset, this, &MainScreen::refresh);
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
    refresh();
}

int MainScreen::sidebarSlotWidth() const
{
    return m_slot->width();
}

void MainScreen::toggleSidebar()
{
    m_sidebarVisible = !m_sidebarVisible;
    // The sidebar slides out of its clipping slot without being hidden: a page held in its tree would
    // otherwise be dropped on rows no one sees.
    if (!m_sidebarVisible)
        m_sidebar->tree()->cancelDrag();
    m_divider->setVisible(m_sidebarVisible);
    if (m_calendar)
        m_calendar->setSidebarVisible(m_sidebarVisible);
    m_editor->setSidebarVisible(m_sidebarVisible);
    // Starting from the current width lets a second toggle reverse a running slide without a jump.
    m_slide->stop();
    m_slide->setStartValue(m_slot->minimumWidth());
    m_slide->setEndValue(m_sidebarVisible ? SidebarWidget::kWidth : 0);
    m_slide->start();
}

void MainScreen::applyTheme(const AppTheme& theme)
{
    QPalette p = m_divider->palette();
    p.setColor(QPalette::Window, SidebarTheme::of(theme).edge);
    m_divider->setPalette(p);
}

void MainScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void MainScreen::refresh()
{
    const bool calendar = m_provider.showCalendar();
    if (calendar && !m_calendar) {
        m_calendar = new CalendarScreen(
            m_provider, [this] { toggleSidebar(); }, m_calendarSlot);
        m_calendar->setSidebarVisible(m_sidebarVisible);
        m_calendarSlot->layout()->addWidget(m_calendar);
        if (!m_changedDay.isEmpty())
            m_calendar->showDay(dateFromScheduleKey(m_changedDay));
    } else if (!calendar && m_calendar) {
        const bool hadFocus = m_calendar->isAncestorOf(QApplication::focusWidget());
        delete m_calendar.data();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    m_content->setCurrentIndex(calendar ? 1 : 0);
}

} // namespace ondrel
