#pragma once

#include <QLineEdit>

namespace ondrel {

// Moves a syllable still being composed by an input method into `field`'s text: the platform input
// method commits it, or, when it has nothing to give, the composition the field was last shown.
// `preedit` is the field's record of that composition, cleared by the commit. True if there was one.
bool commitPendingComposition(QWidget* field, const QString& preedit);

// A line edit that never loses a syllable still being composed by an input method: Enter, Esc and
// losing the focus commit the composition into the text first, then act as usual.
class ImeLineEdit final : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    const QString& preedit() const { return m_preedit; }
    // The text as the person sees it: with the syllable being composed at the caret.
    QString textWithPreedit() const;
    // Moves a pending composition into the text. Safe to call with none pending.
    void commitPreedit();

signals:
    // Esc, after any composition was committed (the field itself keeps its text).
    void escapePressed();
    // The syllable being composed changed (textChanged tells of the committed text).
    void preeditChanged();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_preedit;
};

} // namespace ondrel
