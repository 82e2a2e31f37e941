#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace ondrel {

// Many notifications in one turn of the event loop make one refresh, on the next turn.
class CoalescedRefresh
{
public:
    CoalescedRefresh(QObject* context, std::function<void()> refresh)
        : m_context(context), m_refresh(std::move(refresh))
    {
    }

    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_context, [this] {
            m_pending = false;
            m_refresh();
        });
    }

private:
    QObject* m_context;
    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace ondrel
