#pragma once

#include "design_geometry.h"

#include <QImage>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace ondrel {

// What the background and every element look like for one view: the picture the worker paints.
struct DesignSceneJob
{
    // A copy: the list shares its elements with the view's document until the document changes
    // one, so the worker never reads what the view is changing.
    QList<DesignElement> elements;
    quint64 revision = 0;
    DesignViewport view;
    QSize area;
    qreal dpr = 1;
    bool dark = false;
};

// Paints the full picture of a dense drawing off the UI thread, in bands at once (two, up to four on
// a machine with many cores), while the view shows a stand-in. One picture is under way at a time; a
// newer request abandons it (the bands stop between elements) and starts as soon as they have
// stopped. When a picture is done the receiver is asked to repaint, on its own thread.
class DesignSceneWorker
{
public:
    DesignSceneWorker();
    ~DesignSceneWorker();
    Q_DISABLE_COPY_MOVE(DesignSceneWorker)

    // Called on the receiver's thread when a picture is done (the view repaints); the receiver must
    // outlive this worker.
    void setReceiver(QObject* receiver, std::function<void()> repaint);
    // Asks for the picture of `job`; nothing when the same picture is already asked for.
    void request(DesignSceneJob job);
    // The newest finished picture and the job it was painted for, taken once.
    std::optional<std::pair<DesignSceneJob, QImage>> takeFinished();
    // The picture asked for and not yet taken, its elements left out.
    std::optional<DesignSceneJob> asked() const;
    // Whether a picture is asked for and not yet finished.
    bool pending() const;
    // Drops the request and any finished picture.
    void cancel();

    struct State;

private:
    State& state();

    std::shared_ptr<State> m_state;
};

} // namespace ondrel
