#pragma once

// What the iCalendar reader and writer share of libical: one lock, and owners that free its objects.

#include <libical/ical.h>

#include <QString>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace ondrel::ical {

// libical keeps its built-in time zones and its error state in globals; an export on the UI thread
// and an import on a worker take turns.
std::mutex& mutex();

struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Takes a string libical allocated for the caller (the *_r functions).
inline std::string take(char* text)
{
    std::string out = text ? std::string(text) : std::string();
    std::free(text);
    return out;
}

inline QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace ondrel::ical
