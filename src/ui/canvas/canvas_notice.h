#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace ondrel {

class CanvasSource;
class UnreadableNotice;

// What a canvas says when its stored text cannot be read.
struct CanvasNoticeText
{
    QString name; // the start of the object names: "erd" gives erdUnreadableNotice
    QString title;
    QString damaged;      // the canvas's own text cannot be read: it can be copied, or replaced
    QString blockDamaged; // a block of the page cannot be read: nothing can be done here
    QString copied;       // the toast after copying
    QString confirmTitle;
    QString confirmText;

    // The one wording of every canvas, for a canvas whose drawing is called `noun` ("그림",
    // "다이어그램"; a noun ending in a consonant, as the particles are chosen for one).
    static CanvasNoticeText of(const QString& name, const QString& noun);
};

// The notice for a canvas whose source cannot read what is stored, centred over `over` and kept there
// as it resizes. When only the canvas's text is damaged it offers to copy that text and to start over;
// starting over asks first, then calls `startOver` (if the view is still there).
UnreadableNotice* makeCanvasNotice(const CanvasSource& source, QWidget* over, const CanvasNoticeText& text,
                                   std::function<void()> startOver);

} // namespace ondrel
