// The design canvas at scale: painting a 1440 x 900 canvas of 5,000 shapes, the dot grid at the
// smallest zoom against a circle per dot, a drag step and an opacity step on the real view, and
// opening pages of 500 and 5,000 elements.
#include "app_bench.h"
#include "app_window.h"
#include "core/design/design_element.h"
#include "core/providers/workspace_provider.h"
#include "design/design_canvas.h"
#include "design/design_colors.h"
#include "design/design_content_widget.h"
#include "design/design_painter.h"
#include "design/design_properties_panel.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "theme/app_theme.h"
#include "workspace_generator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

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
    };
    for (const Case& c : cases) {
        const QList<DesignElement> list = bench::generateDesignElements(5000, c.spread);
        DesignPainter painter;
        DesignFrame frame;
        frame.elements = &list;
        frame.view.zoom = c.zoom;
        frame.selectedId = list[2500].id;
        paintOnce(painter, frame, theme); // text layouts made once, as on the first frame shown
        // A new revision every frame: everything is painted again, no picture is reused.
        std::vector<double> t;
        for (int i = 0; i < 15; ++i) {
            frame.revision = i + 1;
            t.push_back(paintOnce(painter, frame, theme));
        }
        std::sort(t.begin(), t.end());
        std::printf("%-46s %8.2f ms median, %8.2f ms best\n", c.name, t[t.size() / 2], t.front());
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
        page.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
        s.rootPageIds << page.id;
        *pageIds << page.id;
        const QString id = page.id;
        s.pages.insertOrAssign(id, std::move(page));
    }
    return s;
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void benchView()
{
    QStringList ids;
    const QList<DesignElement> dense = bench::generateDesignElements(5000, QSizeF(1440, 900));
    const std::string text =
        encodeWorkspace(workspaceWith({bench::generateDesignElements(500, QSizeF(1440, 900)), dense}, &ids));
    // Wide enough that the canvas area itself is about 1440 x 900 beside the sidebar, the layer
    // list and the properties panel.
    bench::LoadedApp loaded(text, QSize(2160, 1000));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;
    EditorScreen* editor = window.mainScreen()->editor();
    auto view = [editor] { return qobject_cast<DesignContentWidget*>(editor->pageView()); };

    std::printf("\n== the view: a window of 2160 x 1000 ==\n");
    const QString notePage = provider.store().rootPageIds.first();
    for (int which = 0; which < 2; ++which) {
        std::vector<double> opens;
        for (int i = 0; i < 5; ++i) {
            provider.navigateToPage(notePage);
            settle();
            QElapsedTimer t;
            t.start();
            provider.navigateToPage(ids[which]);
            settle();
            window.grab();
            opens.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(opens.begin(), opens.end());
        std::printf("open a page of %5d elements, painted:       %8.2f ms median, %8.2f ms worst\n", which ? 5000 : 500,
                    opens[opens.size() / 2], opens.back());
    }
    provider.navigateToPage(ids[1]);
    settle();
    window.grab();
    DesignCanvas* canvas = view()->canvas();
    std::printf("canvas area: %d x %d\n", canvas->width(), canvas->height());

    // One pixel of a drag: the element under the pointer follows, the canvas is painted.
    const DesignElement& target = view()->elements()[2500];
    const QPointF grip = canvas->viewport().toScreen(target.bounds().center());
    sendMouse(canvas, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, grip + QPointF(1, 0), Qt::LeftButton);
    canvas->repaint();
    const Stats drag = measure(200, [&](int i) {
        sendMouse(canvas, QEvent::MouseMove, grip + QPointF(2 + i, i % 7), Qt::LeftButton);
        canvas->repaint();
    });
    sendMouse(canvas, QEvent::MouseButtonRelease, grip + QPointF(202, 0), Qt::NoButton);
    settle();
    std::printf("drag step on 5,000 shapes (1 px, painted):    %8.3f ms median, %8.3f ms p95\n", drag.median, drag.p95);

    // One step of the opacity slider: the element changes, the whole document is encoded and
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
    std::printf("opacity step on 5,000 shapes (encode + paint): %7.3f ms median, %8.3f ms p95\n", opacity.median,
                opacity.p95);
    const Stats encode = measure(20, [&](int) { (void)DesignCanvasData{view()->elements()}.toJsonString(); });
    std::printf("  of which the document encode alone:         %8.3f ms median\n", encode.median);

    // A frame with nothing live, as panning paints it.
    view()->setTool(DesignTool::hand);
    const Stats pan = measure(30, [&](int i) {
        sendMouse(canvas, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseMove, QPointF(6 + i % 3, 5), Qt::LeftButton);
        canvas->repaint();
        sendMouse(canvas, QEvent::MouseButtonRelease, QPointF(6 + i % 3, 5), Qt::NoButton);
    });
    std::printf("pan step on 5,000 shapes (whole repaint):     %8.3f ms median\n", pan.median);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ONDREL_BENCH_ONLY=painter or =view times one of the two alone (for a profiler).
    const QString only = qEnvironmentVariable("ONDREL_BENCH_ONLY");
    if (only != QLatin1String("view"))
        benchPainter();
    if (only != QLatin1String("painter"))
        benchView();
    return 0;
}
