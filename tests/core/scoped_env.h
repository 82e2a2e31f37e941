#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <ctime>
#include <optional>

// Sets environment variables for one test and puts back what was there when the test ends, so no
// case leaves a changed HOME or time zone to the cases after it. TZ takes effect at once.
class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& set(const char* name, const QByteArray& value)
    {
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name);
        m_saved.prepend({name, old});
        qputenv(name, value);
        if (qstrcmp(name, "TZ") == 0)
            tzset();
        return *this;
    }

    ~ScopedEnv()
    {
        for (const auto& [name, old] : m_saved) {
            if (old)
                qputenv(name, *old);
            else
                qunsetenv(name);
            if (qstrcmp(name, "TZ") == 0)
                tzset();
        }
    }

private:
    QList<QPair<const char*, std::optional<QByteArray>>> m_saved;
};
