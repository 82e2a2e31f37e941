#pragma once

#include <QString>

class QWidget;

namespace ondrel {

struct FileResult;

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
// The store could not be opened at start (not because another Ondrel holds it).
UserError storeOpenError(const QString& technical);

// Why a stored document (a canvas, a block) cannot be read, as one short Korean sentence naming the
// thing and the field: `entity "e1": "x" must be a number` reads 엔터티 "e1"의 "x" 값은 숫자여야 합니다.
QString documentReason(const QString& technical);

// The toast that ends an export: the path it was written to, or why it was not. Nothing for a
// cancelled file dialog.
void reportExport(const QWidget* anchor, const FileResult& result);

} // namespace ondrel
