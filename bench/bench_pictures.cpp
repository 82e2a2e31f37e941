// Pictures of a large drawing: how long an SVG and PNGs of 50,000 shapes take, and how large they
// are. `--workspace FILE` also writes a workspace holding that drawing (and a diagram), for timing
// the command line's export of it and its peak memory from outside.

#include "canvas/canvas_picture.h"
#include "core/models/block_model.h"
#include "core/models/workspace_store.h"
#include "core/services/file_access.h"
#include "core/services/storage_service.h"
#include "workspace_generator.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace ondrel;

namespace {

// Builds one page holding a single block of the given type and text, and returns the string that
// bench::addPage gives back, which main prints as the page's identifier.
QString addPage(WorkspaceStore& s, PageType type, BlockType block, const QString& title, const QString& text)
{
    PageModel page = PageModel::create(title, type);
    BlockModel b = BlockModel::create(page.id, block);
    b.text = text;
    return bench::addPage(s, std::move(page), {b});
}

// Lays the entities on a grid 20 wide, 340 units apart across and 300 down: entity 45 sits at x =
// 40 + 5 × 340 = 1740, y = 40 + 2 × 300 = 640. Each gets five fields, and the third argument
// cycles through 0 to 7.
ErdCanvasData diagram(int entities)
{
    ErdCanvasData d;
    for (int i = 0; i < entities; ++i) {
        ErdEntity e = ErdEntity::create(40 + (i % 20) * 340, 40 + (i / 20) * 300, i % 8);
        e.name = QStringLiteral("테이블_%1").arg(i);
        for (int f = 0; f < 5; ++f)
            e.fields << ErdField::create(QStringLiteral("column_%1").arg(f), QStringLiteral("VARCHAR(100)"));
        d.entities << e;
        // Every entity after the first is linked one-to-many from the one before it, so the
        // diagram is a single chain of entities − 1 relations.
        if (i > 0)
            d.relations << ErdRelation::create(d.entities[i - 1].id, ErdRelationType::oneToMany, e.id);
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype n = args.indexOf(QStringLiteral("--shapes"));
    // If `--shapes` is the last argument, the missing value reads as 0, and no shapes are drawn.
    const int shapes = n >= 0 ? args.value(n + 1).toInt() : 50'000;
    // As dense as the tests' 5,000 shapes over 2400 × 1600, and small enough for a 2× PNG.
    const QSizeF spread(4000, 2500);
    const QList<DesignElement> elements = bench::generateDesignElements(shapes, spread);
    // One entity per 125 shapes: the default 50,000 gives 400 entities in 20 rows.
    const ErdCanvasData erd = diagram(shapes / 125);

    // In this mode, nothing is timed. The same drawing and diagram are saved as two pages, and the
    // program exits.
    if (const qsizetype w = args.indexOf(QStringLiteral("--workspace")); w >= 0) {
        WorkspaceStore s = StorageService::createDefault();
        const QString design = addPage(s, PageType::design, BlockType::designCanvas, QStringLiteral("큰 그림"),
                                       DesignCanvasData{elements}.toJsonString());
        const QString diagramPage =
            addPage(s, PageType::erd, BlockType::erdCanvas, QStringLiteral("큰 다이어그램"), erd.toJsonString());
        // A returned error is printed and ends the run with status 1, before the page identifiers
        // are printed.
        if (const auto error = writeWholeFile(args.value(w + 1), encodeWorkspace(s))) {
            std::fprintf(stderr, "%s\n", error->toUtf8().constData());
            return 1;
        }
        std::printf("design page %s\nerd page %s\n", design.toUtf8().constData(), diagramPage.toUtf8().constData());
        return 0;
    }

    struct Case
    {
        const char* name;
        PictureOptions options;
        bool erd;
        QList<double> ms;
        qsizetype bytes = 0;
        QSize size;
    };
    // The design cases draw `elements` and the erd cases draw `erd`. The second option is the
    // scale, so "PNG 2x" renders at twice the size of "PNG 1x".
    QList<Case> cases = {{"design SVG", {PictureFormat::svg, 1}, false, {}, 0, {}},
                         {"design PNG 1x", {PictureFormat::png, 1}, false, {}, 0, {}},
                         {"design PNG 2x", {PictureFormat::png, 2}, false, {}, 0, {}},
                         {"erd SVG", {PictureFormat::svg, 1}, true, {}, 0, {}},
                         {"erd PNG 1x", {PictureFormat::png, 1}, true, {}, 0, {}}};
    std::printf("%d shapes over %.0f x %.0f units; a diagram of %lld entities\n", shapes, spread.width(),
                spread.height(), static_cast<long long>(erd.entities.size()));
    // Interleaved rounds, medians.
    for (int round = 0; round < 3; ++round)
        for (Case& c : cases) {
            QElapsedTimer t;
            t.start();
            const PictureOutcome o = c.erd ? erdPicture(erd, c.options) : designPicture(elements, c.options);
            // Only the picture call is timed. Any refusal stops the whole run at once, so no
            // partial table is printed.
            c.ms << t.nsecsElapsed() / 1e6;
            if (!o.picture) {
                std::printf("%s refused: %s\n", c.name, o.refusal.toUtf8().constData());
                return 1;
            }
            c.bytes = o.picture->bytes.size();
            c.size = o.picture->size;
        }
    for (Case& c : cases) {
        std::sort(c.ms.begin(), c.ms.end());
        // With three rounds, the sorted times have the median at index 1 and the range at the
        // front and back.
        std::printf("%-14s %6.0f ms median (%.0f..%.0f)  %dx%d  %.1f MB\n", c.name, c.ms[1], c.ms.front(), c.ms.back(),
                    c.size.width(), c.size.height(), c.bytes / 1e6);
    }
    return 0;
}
