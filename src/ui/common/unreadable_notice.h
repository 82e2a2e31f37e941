#pragma once

#include "common/tone_button.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ondrel {

// Said in place of what a page cannot show because its stored text cannot be read: a title, what
// that means for the user, and the technical reason. The stored text stays as it is; the view
// decides whether to offer copying it and starting over. Object names start with `name` ("erd"
// gives erdUnreadableNotice, erdCopyUnreadable, erdStartOver, erdUnreadableText, erdUnreadableReason).
class UnreadableNotice final : public QWidget
{
    Q_OBJECT
public:
    UnreadableNotice(const QString& name, const QString& title, const QString& text, const QString& reason,
                     QWidget* parent);
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* startOverButton() const { return m_startOver; }
    void setReason(const QString& reason);
    // Only what the view can do: a notice about blocks that cannot be written offers neither.
    void setActions(bool copy, bool startOver);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_reason;
    ToneButton* m_copy;
    ToneButton* m_startOver;
};

} // namespace ondrel
