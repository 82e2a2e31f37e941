#pragma once

#include <QSet>
#include <QString>

namespace ondrel {

// A file name stem made from a page title that every common file system takes: no path separators,
// no characters Windows refuses, no control characters, no leading dots (no "." or ".."), no
// reserved device names (CON, NUL, COM1, …), at most kMaxStemBytes bytes of UTF-8 cut between
// characters; an empty result is "제목 없음".
QString safeFileStem(const QString& title);
inline constexpr int kMaxStemBytes = 120;

// Hands out stems unique within one folder, compared without letter case (as Windows and macOS
// compare): "회의", "회의 (2)", "회의 (3)". Stems already taken (by files on disk) can be given first.
class StemPicker
{
public:
    void reserve(const QString& stem) { m_taken.insert(stem.toCaseFolded()); }
    QString pick(const QString& title);
    bool taken(const QString& name) const { return m_taken.contains(name.toCaseFolded()); }

private:
    QSet<QString> m_taken;
};

} // namespace ondrel
