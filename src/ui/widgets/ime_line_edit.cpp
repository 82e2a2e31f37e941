#include "ime_line_edit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

namespace ondrel {

void ImeLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
}

void ImeLineEdit::commitPreedit()
{
    if (m_preedit.isEmpty())
        return;
    // Ask the platform input method first; if it had nothing to give, commit what it showed us.
    const QString pending = m_preedit;
    QGuiApplication::inputMethod()->commit();
    if (!m_preedit.isEmpty() && m_preedit == pending) {
        QInputMethodEvent commit;
        commit.setCommitString(pending);
        QLineEdit::inputMethodEvent(&commit);
        m_preedit.clear();
    }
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
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void ImeLineEdit::focusOutEvent(QFocusEvent* event)
{
    commitPreedit();
    QLineEdit::focusOutEvent(event);
}

} // namespace ondrel
