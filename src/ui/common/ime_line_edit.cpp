/*
 * Keeps the input method's pending composition and moves it into a line edit's text. The field
 * records the preedit on every input method event and signals when it changes. Enter, Esc and
 * losing focus first commit that composition through the platform input method, or else by sending
 * the field a commit event itself.
 */
#include "common/ime_line_edit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

namespace ondrel {

void ImeLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Compared before the base handler runs, against the preedit from the previous event.
    const bool changed = m_preedit != event->preeditString();
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
    if (changed)
        emit preeditChanged();
}

QString ImeLineEdit::textWithPreedit() const
{
    if (m_preedit.isEmpty())
        return text();
    QString shown = text();
    // Clamped so the preedit is always inserted inside the text, at the caret.
    shown.insert(std::clamp<qsizetype>(cursorPosition(), 0, shown.size()), m_preedit);
    return shown;
}

bool commitPendingComposition(QWidget* field, const QString& preedit)
{
    if (preedit.isEmpty())
        return false;
    // Copied first: `preedit` may refer to the field's own record, which the commit below can
    // clear.
    const QString pending = preedit;
    QGuiApplication::inputMethod()->commit();
    // Unchanged means the input method delivered nothing, so the last shown composition is
    // committed by hand.
    if (preedit == pending) {
        // Sent through the field's own handler, which records that nothing is composed any more.
        QInputMethodEvent commit;
        commit.setCommitString(pending);
        QCoreApplication::sendEvent(field, &commit);
    }
    return true;
}

void ImeLineEdit::commitPreedit()
{
    commitPendingComposition(this, m_preedit);
}

void ImeLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitPreedit();
        QLineEdit::keyPressEvent(event); // emits returnPressed with the whole text
        return;
    case Qt::Key_Escape:
        commitPreedit();
        emit escapePressed();
        event->ignore(); // the dialog around the field may close on Esc
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

void ImeLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Committed before the base handler, so the text is complete when focus leaves.
    commitPreedit();
    QLineEdit::focusOutEvent(event);
}

} // namespace ondrel
