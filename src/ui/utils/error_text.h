#pragma once

#include <QString>

namespace ondrel {

// What went wrong, said to the user in Korean. The technical reason (in English, from the reader, the
// file system or the store) stays available as details, never as the headline.
struct UserError
{
    QString message;
    QString details;
};

// A workspace file that could not be read or imported.
UserError importError(const QString& technical);
// A workspace file that could not be written.
UserError exportError(const QString& technical);
// The workspace could not be written to its store.
UserError saveError(const QString& technical);

} // namespace ondrel
