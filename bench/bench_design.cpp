// The design canvas at scale: painting a 1440 x 900 canvas of 5,000 shapes, the dot grid at the
// smallest zoom against a circle per dot, and on the real view, for a dense and a spread-out drawing
// of 5,000 shapes (and a dense one of 50,000): opening, a whole repaint, a drag step, an opacity step, a pan step,
// wheel zoom steps and the frame once the wheel rests. Frame times are also given against a 16 ms frame.
#include "app_bench.h"
#include "app_window.h"
#include "core/design/design_document.h"
#include "core/design/design_element.h"
#include "core/providers/workspace_provider.h"
#include "design/design_canvas.h"
#include "design/design_colors.h"
#include "design/design_content_widget.h"
#include "design/design_layer_list.h"
#include "design/design_painter.h"
#include "design/design_properties_panel.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "theme/app_theme.h"
#include "workspace_generator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

namespace {

constexpr QSize kArea(1440, 900);

struct Stats
{
    double median, p95, best;
};

template <typename Fn> Stats measure(int runs, Fn fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn(i);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)], times.front()};
}

double paintOnce(DesignPainter& painter, const DesignFrame& frame, const AppTheme& theme)
{
    // One target for every frame, as a window's backing store is.
    static QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    QPainter p(&image);
    painter.paint(p, kArea, 1, theme, frame);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

void benchPainter()
{
    const AppTheme& theme = AppTheme::light();
    std::printf("\n== painter: full repaint of a %d x %d canvas (offscreen raster) ==\n", kArea.width(),
                kArea.height());
    struct Case
    {
        const char* name;
        QSizeF spread;
        double zoom;
    };
    const Case cases[] = {
        {"5,000 shapes, all in view at zoom 1", QSizeF(1440, 900), 1},
        {"5,000 shapes over 14,400 x 9,000, zoom 1", QSizeF(14400, 9000), 1},
        {"5,000 shapes over 14,400 x 9,000, zoom 0.1", QSizeF(14400, 9000), 0.1},
        {"5,000 shapes in 1,440 x 900, zoom 0.1", QSizeF(1440, 900), 0.1},
    };
    for (const Case& c : cases) {
        const QList<DesignElement> list = bench::generateDesignElements(5000, c.spread);
        DesignPainter painter;
        DesignFrame frame;
        frame.elements = &list;
        frame.view.zoom = c.zoom;
        frame.selectedId = list[2500].id;
        // The whole picture on this thread, texts laid out once as on the first frame shown.
        auto paintWhole = [&] {
            static QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
            QElapsedTimer t;
            t.start();
            QPainter p(&image);
            painter.paintScene(p, QRectF(QPointF(0, 0), QSizeF(kArea)), theme, list, frame.revision, frame.view);
            p.end();
            return t.nsecsElapsed() / 1e6;
        };
        paintWhole();
        std::vector<double> t;
        for (int i = 0; i < 15; ++i) {
            frame.revision = i + 1;
            t.push_back(paintWhole());
        }
        std::sort(t.begin(), t.end());
        std::printf("%-46s %8.2f ms median, %8.2f ms best (%.2f of a 16 ms frame)\n", c.name, t[t.size() / 2],
                    t.front(), t[t.size() / 2] / 16);
        // A frame as the view paints it: a dense view shows a stand-in at once and its full picture
        // once the two bands painted aside are done.
        std::vector<double> first, aside;
        for (int i = 0; i < 9; ++i) {
            frame.revision = 100 + i;
            QElapsedTimer t;
            t.start();
            first.push_back(paintOnce(painter, frame, theme));
            const bool dense = painter.paintingAside();
            while (painter.paintingAside())
                QThread::usleep(200);
            paintOnce(painter, frame, theme);
            if (dense)
                aside.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(first.begin(), first.end());
        std::printf("  a frame as the view paints it:               %8.2f ms median (%.2f of a 16 ms frame)\n",
                    first[first.size() / 2], first[first.size() / 2] / 16);
        if (!aside.empty()) {
            std::sort(aside.begin(), aside.end());
            std::printf("  full picture painted aside (bands), shown:    %8.2f ms median (%.2f of 150 ms)\n",
                        aside[aside.size() / 2], aside[aside.size() / 2] / 150);
        }
        // The same document again (a selection change, a preview): the kept picture.
        std::vector<double> kept;
        for (int i = 0; i < 15; ++i) {
            frame.selectedId = list[i].id;
            kept.push_back(paintOnce(painter, frame, theme));
        }
        std::sort(kept.begin(), kept.end());
        std::printf("  the same document, another selection:       %8.2f ms median\n", kept[kept.size() / 2]);
        // A pan by a few pixels: the picture moves, the strips it uncovers are painted.
        std::vector<double> pans;
        for (int i = 0; i < 15; ++i) {
            frame.view.pan += QPointF(3, 2);
            pans.push_back(paintOnce(painter, frame, theme));
        }
        std::sort(pans.begin(), pans.end());
        std::printf("  a pan step of (3, 2) px:                     %8.2f ms median\n", pans[pans.size() / 2]);
    }

    // The grid alone at zoom 0.1: the row stamp against one antialiased circle per dot.
    DesignViewport view;
    view.zoom = 0.1;
    view.pan = QPointF(3.3, 7.1);
    DesignPainter painter;
    QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
    const Stats stamped = measure(30, [&](int) {
        QPainter p(&image);
        painter.paintBackground(p, QRectF(QPointF(0, 0), QSizeF(kArea)), theme, view);
    });
    const Stats perDot = measure(5, [&](int) {
        QPainter p(&image);
        p.fillRect(image.rect(), DesignColors::of(theme).canvasBg);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignColors::of(theme).gridDot);
        const double step = view.gridStep();
        const QPointF o = view.gridOrigin();
        for (double x = o.x(); x < kArea.width(); x += step)
            for (double y = o.y(); y < kArea.height(); y += step)
                p.drawEllipse(QPointF(x, y), 1, 1);
    });
    const long dots = static_cast<long>(std::ceil(kArea.width() / view.gridStep())) *
                      static_cast<long>(std::ceil(kArea.height() / view.gridStep()));
    std::printf("grid at zoom 0.1 (%ld dots), row stamp:      %8.2f ms median\n", dots, stamped.median);
    std::printf("grid at zoom 0.1, one circle per dot:         %8.2f ms median (%.0fx slower)\n", perDot.median,
                perDot.median / stamped.median);
}

WorkspaceStore workspaceWith(const QList<QList<DesignElement>>& canvases, QStringList* pageIds)
{
    WorkspaceStore s = StorageService::createDefault();
    for (const auto& elements : canvases) {
        PageModel page = PageModel::create(QStringLiteral("디자인 %1").arg(elements.size()), PageType::design);
        BlockModel b = BlockModel::create(page.id, BlockType::designCanvas);
        b.text = DesignCanvasData{elements}.toJsonString();
        *pageIds << bench::addPage(s, std::move(page), {b});
    }
    return s;
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void sendWheel(QWidget* w, QPointF pos, int delta)
{
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Waits until the canvas shows its full picture (after the wheel has rested and the picture painted
// aside is done), and returns the milliseconds since `t` started.
double untilFull(DesignCanvas* canvas, const QElapsedTimer& t)
{
    while (t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        if (canvas->isZooming() || canvas->painter().paintingAside())
            continue;
        canvas->repaint();
        if (!canvas->painter().lastFrameWasInterim())
            break;
    }
    return t.nsecsElapsed() / 1e6;
}

// "12.3 ms (0.77 of a 16 ms frame)"
void printFrame(const char* what, const Stats& s)
{
    std::printf("  %-44s %8.3f ms median, %8.3f ms p95  (%.2f of a 16 ms frame)\n", what, s.median, s.p95,
                s.median / 16);
}

void benchView()
{
    QStringList ids;
    const QList<DesignElement> dense = bench::generateDesignElements(5000, QSizeF(1440, 900));
    const QList<DesignElement> spread = bench::generateDesignElements(5000, QSizeF(14400, 9000));
    // Ten times the dense drawing in the same place, to see how the view holds up beyond its goals.
    const QList<DesignElement> denser = bench::generateDesignElements(50000, QSizeF(1440, 900));
    const std::string text = encodeWorkspace(
        workspaceWith({bench::generateDesignElements(500, QSizeF(1440, 900)), dense, spread, denser}, &ids));
    // ONDREL_BENCH_WRITE=FILE writes the workspace out instead, to be imported and looked at in the app.
    if (const QString out = qEnvironmentVariable("ONDREL_BENCH_WRITE"); !out.isEmpty()) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return;
    }
    // Wide enough that the canvas area itself is about 1440 x 900 beside the sidebar, the layer
    // list and the properties panel.
    bench::LoadedApp loaded(text, QSize(2160, 1000));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;
    EditorScreen* editor = window.mainScreen()->editor();
    auto view = [editor] { return qobject_cast<DesignContentWidget*>(editor->pageView()); };

    std::printf("\n== the view: a window of 2160 x 1000 ==\n");
    const QString notePage = provider.store().rootPageIds.first();
    const char* names[] = {"500 shapes", "5,000 dense", "5,000 spread", "50,000 dense"};
    for (int which = 0; which < 4; ++which) {
        std::vector<double> opens, fulls;
        for (int i = 0; i < 5; ++i) {
            provider.navigateToPage(notePage);
            settle();
            QElapsedTimer t;
            t.start();
            provider.navigateToPage(ids[which]);
            settle();
            window.grab();
            opens.push_back(t.nsecsElapsed() / 1e6);
            fulls.push_back(untilFull(view()->canvas(), t));
        }
        std::sort(opens.begin(), opens.end());
        std::sort(fulls.begin(), fulls.end());
        std::printf("open a page of %-13s, painted:     %8.2f ms median, %8.2f ms worst\n", names[which],
                    opens[opens.size() / 2], opens.back());
        std::printf("  ... and in full quality:                 %8.2f ms median, %8.2f ms worst\n",
                    fulls[fulls.size() / 2], fulls.back());
    }

    // The layer list of the 5,000-shape page on its own: made and painted, a sync after a change of
    // the elements, and a jump of its scroll bar between the ends, painted.
    {
        provider.navigateToPage(ids[1]);
        settle();
        const Stats made = measure(10, [&](int) {
            DesignLayerList list(*view(), nullptr);
            list.resize(DesignLayerList::kWidth, 900);
            list.grab();
        });
        printFrame("layer list of 5,000: made and painted", made);
        DesignLayerView* rows = view()->layerList()->rows();
        const Stats synced = measure(50, [&](int) {
            view()->layerList()->sync();
            rows->viewport()->repaint();
        });
        printFrame("layer list of 5,000: sync and paint", synced);
        const Stats jumps = measure(50, [&](int i) {
            rows->verticalScrollBar()->setValue(i % 2 ? 0 : rows->verticalScrollBar()->maximum());
            rows->viewport()->repaint();
        });
        printFrame("layer list of 5,000: scroll bar jump, painted", jumps);
    }

    for (int which = 1; which < 4; ++which) {
        provider.navigateToPage(ids[which]);
        settle();
        window.grab();
        DesignCanvas* canvas = view()->canvas();
        std::printf("%s (canvas area %d x %d):\n", names[which], canvas->width(), canvas->height());

        // A whole repaint of the canvas as it opens (nothing kept).
        // On a dense view the frame is a stand-in while the full picture is painted off the UI thread.
        std::vector<double> untilShown;
        const Stats full = measure(15, [&](int) {
            canvas->painter().dropCaches();
            canvas->repaint();
        });
        for (int i = 0; i < 7; ++i) {
            canvas->painter().dropCaches();
            QElapsedTimer t;
            t.start();
            canvas->repaint();
            untilShown.push_back(untilFull(canvas, t));
        }
        std::sort(untilShown.begin(), untilShown.end());
        printFrame("repaint, nothing kept: the frame shown", full);
        std::printf("  %-44s %8.3f ms median, %8.3f ms worst (%.2f of 150 ms)\n", "  ... full quality on screen",
                    untilShown[untilShown.size() / 2], untilShown.back(), untilShown[untilShown.size() / 2] / 150);

        // One pixel of a drag: the element under the pointer follows, the canvas is painted.
        const DesignElement& target = view()->elements()[2500];
        const QPointF grip = canvas->viewport().toScreen(target.bounds().center());
        sendMouse(canvas, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseMove, grip + QPointF(1, 0), Qt::LeftButton);
        canvas->repaint();
        const Stats drag = measure(200, [&](int i) {
            sendMouse(canvas, QEvent::MouseMove, grip + QPointF(2 + i % 100, i % 7), Qt::LeftButton);
            canvas->repaint();
        });
        sendMouse(canvas, QEvent::MouseButtonRelease, grip + QPointF(102, 0), Qt::NoButton);
        settle();
        printFrame("drag step (1 px, painted)", drag);

        if (which == 1) {
            // One step of the opacity slider: the element changes, the document is encoded and
            // handed over, the canvas is painted.
            QSlider* slider = view()->propertiesPanel()->opacitySlider();
            emit slider->sliderPressed();
            slider->setValue(slider->value() - 1);
            canvas->repaint();
            const Stats opacity = measure(100, [&](int i) {
                slider->setValue(999 - i);
                canvas->repaint();
            });
            emit slider->sliderReleased();
            printFrame("opacity step (encode + save + paint)", opacity);
            // The encode as a save does it: one element changed, the others' texts kept from the last.
            DesignDocument document(view()->elements());
            (void)document.encode();
            const QString id = view()->elements()[2500].id;
            const Stats encode = measure(50, [&](int i) {
                document.setOpacity(id, (i % 100) / 100.0);
                (void)document.encode();
            });
            std::printf("  of which the encode (one element changed):   %8.3f ms median\n", encode.median);
            const Stats whole = measure(10, [&](int) { (void)DesignCanvasData{view()->elements()}.toJsonString(); });
            std::printf("  an encode of every element (not done on a step): %5.3f ms median\n", whole.median);
        }

        // Panning with the hand tool: the kept picture moves, the strips it uncovers are painted.
        view()->setTool(DesignTool::hand);
        sendMouse(canvas, QEvent::MouseButtonPress, QPointF(400, 400), Qt::LeftButton);
        const Stats pan = measure(60, [&](int i) {
            sendMouse(canvas, QEvent::MouseMove, QPointF(400 + (i % 20) * 4 - 40, 400 + (i % 10) * 3), Qt::LeftButton);
            canvas->repaint();
        });
        sendMouse(canvas, QEvent::MouseButtonRelease, QPointF(400, 400), Qt::NoButton);
        printFrame("pan step (hand tool, painted)", pan);
        view()->setTool(DesignTool::select);

        // Wheel zoom: each step painted while the wheel turns, then the full frame once it rests.
        canvas->resetView();
        canvas->repaint();
        const Stats zoom = measure(20, [&](int i) {
            sendWheel(canvas, QPointF(700, 450), i < 10 ? -120 : 120);
            canvas->repaint();
        });
        printFrame("wheel zoom step (painted)", zoom);
        // The wheel rests for 150 ms and the full frame is painted: the time from the last step to
        // the full frame on screen.
        std::vector<double> rests;
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 3; ++i) {
                sendWheel(canvas, QPointF(700, 450), round % 2 ? 120 : -120);
                canvas->repaint();
            }
            QElapsedTimer rest;
            rest.start();
            rests.push_back(untilFull(canvas, rest));
        }
        std::sort(rests.begin(), rests.end());
        std::printf("  full quality on screen after the last step:  %8.1f ms median, %8.1f ms worst (%.2f of 150 ms)\n",
                    rests[rests.size() / 2], rests.back(), rests[rests.size() / 2] / 150);
        // Far out: the whole drawing at zoom 0.1, repainted in full.
        for (int i = 0; i < 30; ++i)
            sendWheel(canvas, QPointF(700, 450), -120);
        QElapsedTimer settleFar;
        settleFar.start();
        untilFull(canvas, settleFar);
        const Stats far = measure(10, [&](int) {
            canvas->painter().dropCaches();
            canvas->repaint();
        });
        printFrame("full repaint at zoom 0.1 (nothing kept)", far);
        canvas->resetView();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ONDREL_BENCH_ONLY=painter or =view times one of the two alone (for a profiler).
    const QString only = qEnvironmentVariable("ONDREL_BENCH_ONLY");
    if (only != QLatin1String("view") && qEnvironmentVariableIsEmpty("ONDREL_BENCH_WRITE"))
        benchPainter();
    if (only != QLatin1String("painter"))
        benchView();
    return 0;
}
