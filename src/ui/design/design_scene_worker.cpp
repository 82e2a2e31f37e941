#include "design_scene_worker.h"

#include "design_painter.h"
#include "theme/app_theme.h"

#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

namespace ondrel {

namespace {

constexpr int kMaxBands = 4;

// Two bands, more on a machine with many cores, where each band is a thread of its own.
int bandCount()
{
    static const int count = std::clamp(QThread::idealThreadCount() / 4, 2, kMaxBands);
    return count;
}

// The bands run on the global pool. Qt's raster engine splits every fill of many spans into tasks on
// that pool unless the painting thread is one of its own: from any other thread an antialiased shape
// is handed out in pieces and waited for, which costs more than painting it there. The pool grows by
// the bands, so the wide fills of the UI thread find as many threads free as before.
QThreadPool& scenePool()
{
    static QThreadPool* pool = [] {
        QThreadPool* p = QThreadPool::globalInstance();
        p->setMaxThreadCount(p->maxThreadCount() + bandCount());
        return p;
    }();
    return *pool;
}

bool sameView(const DesignSceneJob& a, const DesignSceneJob& b)
{
    return a.revision == b.revision && a.view.pan == b.view.pan && a.view.zoom == b.view.zoom && a.area == b.area &&
           a.dpr == b.dpr && a.dark == b.dark;
}

struct Run
{
    quint64 ticket = 0;
    DesignSceneJob job;
    QImage image;
    uchar* bits = nullptr;
    std::atomic<int> left{bandCount()};
};

} // namespace

struct DesignSceneWorker::State
{
    QMutex mutex;
    QWaitCondition idle;
    QObject* receiver = nullptr;
    std::function<void()> repaint;
    // The ticket of the newest request: the bands of any other stop between two elements.
    std::atomic<quint64> wanted{0};
    quint64 lastTicket = 0;
    bool running = false;
    std::optional<std::pair<quint64, DesignSceneJob>> queued;
    std::optional<DesignSceneJob> asked; // the elements left out: what is asked and not yet taken
    std::optional<std::pair<DesignSceneJob, QImage>> finished;
    // One painter a band, each used by one thread at a time: their text layouts are their own.
    std::unique_ptr<DesignPainter> painters[kMaxBands];
};

namespace {

void startLocked(const std::shared_ptr<DesignSceneWorker::State>& s, quint64 ticket, DesignSceneJob job);

void runBand(const std::shared_ptr<DesignSceneWorker::State>& s, const std::shared_ptr<Run>& run, int band)
{
    const DesignSceneJob& job = run->job;
    const int rows = run->image.height();
    const int top = band * rows / bandCount();
    const int bottom = (band + 1) * rows / bandCount();
    const qsizetype stride = run->image.bytesPerLine();
    if (bottom > top) {
        // Each band paints its own rows of the one picture.
        QImage slice(run->bits + top * stride, run->image.width(), bottom - top, stride,
                     QImage::Format_ARGB32_Premultiplied);
        slice.setDevicePixelRatio(job.dpr);
        QPainter p(&slice);
        const double y0 = top / job.dpr;
        p.translate(0, -y0);
        DesignPainter& painter = *s->painters[band];
        painter.setStopSignal(&s->wanted, run->ticket);
        painter.paintScene(p, QRectF(0, y0, job.area.width(), (bottom - top) / job.dpr), AppTheme::of(job.dark),
                           job.elements, job.revision, job.view);
    }
    if (--run->left > 0)
        return;
    QMutexLocker lock(&s->mutex);
    if (s->wanted.load() == run->ticket) {
        s->finished.emplace(std::move(run->job), std::move(run->image));
        // Posted while the receiver is known to live: its destructor clears it under this lock.
        if (QObject* receiver = s->receiver)
            QMetaObject::invokeMethod(receiver, s->repaint, Qt::QueuedConnection);
    }
    s->running = false;
    if (s->queued) {
        auto [ticket, next] = std::move(*s->queued);
        s->queued.reset();
        startLocked(s, ticket, std::move(next));
    }
    s->idle.wakeAll();
}

void startLocked(const std::shared_ptr<DesignSceneWorker::State>& s, quint64 ticket, DesignSceneJob job)
{
    auto run = std::make_shared<Run>();
    run->ticket = ticket;
    run->image = QImage((QSizeF(job.area) * job.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    run->image.setDevicePixelRatio(job.dpr);
    run->bits = run->image.bits(); // detached here, once, before any band writes
    run->job = std::move(job);
    s->running = true;
    for (int band = 0; band < bandCount(); ++band)
        scenePool().start([s, run, band] { runBand(s, run, band); });
}

} // namespace

DesignSceneWorker::DesignSceneWorker() = default;

DesignSceneWorker::State& DesignSceneWorker::state()
{
    // Made on first use: the band painters hold workers of their own, which never paint aside.
    if (!m_state) {
        m_state = std::make_shared<State>();
        for (int band = 0; band < bandCount(); ++band)
            m_state->painters[band] = std::make_unique<DesignPainter>();
    }
    return *m_state;
}

DesignSceneWorker::~DesignSceneWorker()
{
    if (!m_state)
        return;
    // The bands stop at their next element; waiting for them keeps fonts and the receiver from being
    // used after the view and the application are gone.
    QMutexLocker lock(&m_state->mutex);
    m_state->receiver = nullptr;
    m_state->queued.reset();
    m_state->wanted = ++m_state->lastTicket;
    while (m_state->running)
        m_state->idle.wait(&m_state->mutex);
}

void DesignSceneWorker::setReceiver(QObject* receiver, std::function<void()> repaint)
{
    QMutexLocker lock(&state().mutex);
    m_state->receiver = receiver;
    m_state->repaint = std::move(repaint);
}

void DesignSceneWorker::request(DesignSceneJob job)
{
    QMutexLocker lock(&state().mutex);
    if (m_state->asked && sameView(*m_state->asked, job))
        return;
    DesignSceneJob asked = job;
    asked.elements.clear();
    m_state->asked = std::move(asked);
    const quint64 ticket = ++m_state->lastTicket;
    m_state->wanted = ticket;
    if (m_state->running)
        m_state->queued.emplace(ticket, std::move(job));
    else
        startLocked(m_state, ticket, std::move(job));
}

std::optional<std::pair<DesignSceneJob, QImage>> DesignSceneWorker::takeFinished()
{
    if (!m_state)
        return std::nullopt;
    QMutexLocker lock(&m_state->mutex);
    auto done = std::exchange(m_state->finished, std::nullopt);
    if (done && m_state->asked && sameView(*m_state->asked, done->first))
        m_state->asked.reset();
    return done;
}

std::optional<DesignSceneJob> DesignSceneWorker::asked() const
{
    if (!m_state)
        return std::nullopt;
    QMutexLocker lock(&m_state->mutex);
    return m_state->asked;
}

bool DesignSceneWorker::pending() const
{
    if (!m_state)
        return false;
    QMutexLocker lock(&m_state->mutex);
    const auto& done = m_state->finished;
    return m_state->asked && !(done && sameView(done->first, *m_state->asked));
}

void DesignSceneWorker::cancel()
{
    if (!m_state)
        return;
    QMutexLocker lock(&m_state->mutex);
    m_state->wanted = ++m_state->lastTicket;
    m_state->queued.reset();
    m_state->asked.reset();
    m_state->finished.reset();
}

} // namespace ondrel
