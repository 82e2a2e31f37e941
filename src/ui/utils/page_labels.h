#pragma once

#include "core/models/page_model.h"
#include "shown_text.h"

#include <QString>

namespace ondrel {

// A text shown on one line: line and paragraph breaks become spaces.
inline QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) ||
            c == QLatin1Char('\t') || c == QLatin1Char('\v') || c == QLatin1Char('\f'))
            c = QLatin1Char(' ');
    return text;
}

// The title of a page as rows, breadcrumbs and lists show it: one line, "제목 없음" when empty, and
// no longer than any row could show.
inline QString pageTitleLabel(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("제목 없음") : oneLine(shownPrefix(title, 2000));
}

// The page's icon, or the plain page emoji when it has none.
inline QString pageIconLabel(const PageModel& page)
{
    return page.icon ? page.icon->value : QStringLiteral("📄");
}

} // namespace ondrel
