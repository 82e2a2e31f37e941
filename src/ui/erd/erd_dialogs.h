#pragma once

#include "common/panel.h"
#include "common/tone_button.h"
#include "core/erd/erd_model.h"
#include "core/erd/sql_checks.h"
#include "core/erd/sql_generator.h"

#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ondrel {

// "관계 타입 선택": the four kinds, each a row with its badge and name, and "취소". `done` gets the kind
// chosen, or nothing when cancelled or dismissed; it is not called if `anchor` is gone by then.
void showRelationTypeDialog(QWidget* anchor, std::function<void(std::optional<ErdRelationType>)> done);

// "헤더 색상": the eight header colours as circles; the one at `current` is marked. `chosen` gets the
// index tapped; dismissing the dialog calls nothing.
void showHeaderColorDialog(QWidget* anchor, std::optional<int> current, std::function<void(int)> chosen);

// "SQL 변환 - DB 선택": one row per dialect, and "취소".
void showSqlDbSelectDialog(QWidget* anchor, std::function<void(std::optional<SqlDbType>)> done);

// The generated SQL of one dialect: read-only, selectable, monospace, with "SQL 복사" and "닫기". The
// warnings of the checks, if any, are listed above the text under "경고 N개".
class SqlOutputDialog final : public Panel
{
    Q_OBJECT
public:
    SqlOutputDialog(SqlDbType type, const QString& sql, const std::vector<SqlWarning>& warnings, QWidget* parent);
    QPlainTextEdit* textView() const { return m_text; }
    QWidget* warningList() const { return m_warnings; } // nullptr without warnings
    QPushButton* copyButton() const { return m_copy; }
    bool copied() const { return m_copied; }
    // "복사됨" shows on the copy button for 2 s after a copy; a test may shorten it.
    static constexpr int kCopiedMarkMs = 2000;
    QTimer* copiedTimer() const { return m_copiedTimer; }
    void setCopiedMarkDuration(int ms);
    void copy();
    void close();
    QSize sizeHint() const override { return m_hint; }

private:
    void showCopied(bool copied);

    QString m_sql;
    QPlainTextEdit* m_text;
    QWidget* m_warnings = nullptr;
    ToneButton* m_copy;
    bool m_copied = false;
    QTimer* m_copiedTimer;
    QSize m_hint;
};

SqlOutputDialog* showSqlOutputDialog(QWidget* anchor, SqlDbType type, const QString& sql,
                                     const std::vector<SqlWarning>& warnings = {});

} // namespace ondrel
