// Opens an ERD page of 300 entities × 12 columns and 400 relations in the real view and times opening
// it, dragging a card, typing into a column name, panning, zooming and painting the whole diagram at
// three zooms (against a 16 ms frame); then the SQL dialog made and painted with 0 and 1,000 warnings.
#include "app_bench.h"
#include "app_window.h"
#include "common/ime_line_edit.h"
#include "core/erd/erd_model.h"
#include "core/erd/sql_checks.h"
#include "core/providers/workspace_provider.h"
#include "erd/entity_card_item.h"
#include "erd/erd_canvas_view.h"
#include "erd/erd_content_widget.h"
#include "erd/erd_dialogs.h"
#include "erd/relation_items.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

namespace {

struct Stats
{
    double median;
    double p95;
    double worst;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 95 / 100], v.back()};
}

ErdCanvasData bigDiagram(int entities, int fields, int relations)
{
    ErdCanvasData d;
    const char* types[] = {"BIGINT", "VARCHAR(255)", "INT", "TEXT", "TIMESTAMP", "DECIMAL(10,2)"};
    for (int i = 0; i < entities; ++i) {
        // A grid of cards, 20 to a row, with room between them.
        ErdEntity e = ErdEntity::create(40 + (i % 20) * 320.0, 40 + (i / 20) * 480.0, i % 8);
        e.name = QStringLiteral("table_%1").arg(i);
        for (int f = 0; f < fields; ++f) {
            ErdField field = ErdField::create(f == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(f),
                                              QString::fromLatin1(types[f % 6]));
            field.isPrimary = f == 0;
            field.isNullable = f % 3 != 0;
            field.isForeignKey = f == 1;
            e.fields.append(field);
        }
        d.entities.append(e);
    }
    for (int r = 0; r < relations; ++r) {
        const int a = r % entities;
        const int b = (a + 1 + (r / entities) * 21) % entities; // a neighbour, then one a row further
        d.relations.append(
            ErdRelation::create(d.entities[a].id, static_cast<ErdRelationType>(r % 4), d.entities[b].id));
    }
    return d;
}

// `count` repaints of the whole view, each timed.
Stats repaints(QWidget* viewport, int count)
{
    std::vector<double> paints;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        viewport->repaint();
        paints.push_back(t.nsecsElapsed() / 1e6);
    }
    return stats(paints);
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // ONDREL_BENCH_ENTITIES=N (300 or more) opens a diagram of N entities instead, 4 relations to every 3.
    const int kEntities = std::max(300, qEnvironmentVariableIntValue("ONDREL_BENCH_ENTITIES") > 0
                                            ? qEnvironmentVariableIntValue("ONDREL_BENCH_ENTITIES")
                                            : 300);
    constexpr int kFields = 12;
    const int kRelations = kEntities * 4 / 3;
    WorkspaceStore s = StorageService::createDefault();
    PageModel page = PageModel::create(QStringLiteral("큰 ERD"), PageType::erd);
    BlockModel canvas = BlockModel::create(page.id, BlockType::erdCanvas);
    canvas.text = bigDiagram(kEntities, kFields, kRelations).toJsonString();
    page.blockIds << canvas.id;
    s.blocks.insertOrAssign(canvas.id, canvas.toJson());
    s.rootPageIds << page.id;
    const QString erdId = page.id;
    s.pages.insertOrAssign(erdId, page);
    // ONDREL_BENCH_WRITE=FILE writes the workspace out instead, to be imported and looked at in the app,
    // with 40 more relations each between two cards of a row, its badge over the card between them.
    if (const QString out = qEnvironmentVariable("ONDREL_BENCH_WRITE"); !out.isEmpty()) {
        ErdCanvasData shown = bigDiagram(kEntities, kFields, kRelations);
        for (int a = 0; a < 40; ++a) {
            const int from = a / 6 * 40 + a % 6 * 3; // every other row, a card at most 17 into it
            shown.relations.append(
                ErdRelation::create(shown.entities[from].id, ErdRelationType::oneToMany, shown.entities[from + 2].id));
        }
        canvas.text = shown.toJsonString();
        s.blocks.insertOrAssign(canvas.id, canvas.toJson());
        const std::string shownText = encodeWorkspace(s);
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(shownText.data(), static_cast<qint64>(shownText.size())) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 0;
    }
    const std::string text = encodeWorkspace(s);
    std::printf("\n== ERD: %d entities × %d columns, %d relations (diagram text %.0f KB) ==\n", kEntities, kFields,
                kRelations, canvas.text.toUtf8().size() / 1024.0);

    bench::LoadedApp loaded(text, QSize(1400, 900));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;
    EditorScreen* editor = window.mainScreen()->editor();
    const QString other = provider.store().rootPageIds[0];

    // Opening: from the page change to the diagram painted.
    std::vector<double> opens;
    for (int i = 0; i < 7; ++i) {
        provider.navigateToPage(other);
        settle();
        QElapsedTimer t;
        t.start();
        provider.navigateToPage(erdId);
        settle();
        window.grab();
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    Stats st = stats(opens);
    std::printf("open, painted:                    %8.2f ms median, %8.2f ms worst\n", st.median, st.worst);

    auto* view = qobject_cast<ErdContentWidget*>(editor->pageView());
    QWidget* viewport = view->canvas()->viewport();

    // Dragging a card with 3 relations by its header: each move with its repaint.
    {
        const ErdEntity& e = view->data().entities[21];
        const QPoint grab =
            view->viewTransform()
                .toScreen(QPointF(e.x, e.y) +
                          EntityCardItem::partRect(EntityCardItem::Part::dragHandle, 0, kFields).center())
                .toPoint();
        sendMouse(viewport, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        std::vector<double> moves;
        for (int i = 1; i <= 200; ++i) {
            const QPoint at = grab + QPoint(i % 100, (i / 2) % 50);
            QElapsedTimer t;
            t.start();
            sendMouse(viewport, QEvent::MouseMove, at, Qt::LeftButton);
            settle(); // the region that changed is painted
            moves.push_back(t.nsecsElapsed() / 1e6);
        }
        QElapsedTimer t;
        t.start();
        sendMouse(viewport, QEvent::MouseButtonRelease, grab + QPoint(100, 50), Qt::NoButton);
        const double end = t.nsecsElapsed() / 1e6;
        settle();
        st = stats(moves);
        std::printf(
            "drag step (region painted):              %8.3f ms median, %8.3f ms p95; the drop (one save) %.2f ms\n",
            st.median, st.p95, end);
    }

    // A keystroke in a column name: the record, the whole diagram written to its block, one repaint.
    {
        EntityCardItem* card = view->cards()[0];
        view->editText(card, EntityCardItem::Part::fieldName, 3);
        settle();
        ImeLineEdit* field = view->editor();
        std::vector<double> keys;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(field, &release);
            settle();
            keys.push_back(t.nsecsElapsed() / 1e6);
        }
        st = stats(keys);
        std::printf("keystroke (saves, region painted):    %8.3f ms median, %8.3f ms p95\n", st.median, st.p95);
        view->closeEditor();
        settle();
    }

    // Panning: a step of a drag on the empty canvas, at zoom 1 and with the whole diagram in view.
    for (const double scale : {1.0, 0.15}) {
        view->setViewTransform({scale, 0, 0});
        settle();
        std::vector<double> steps;
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer t;
            t.start();
            view->setViewTransform(view->viewTransform().panned(QPointF(i % 2 ? 6 : -6, 3)));
            viewport->repaint();
            steps.push_back(t.nsecsElapsed() / 1e6);
        }
        st = stats(steps);
        std::printf("pan step at zoom %.2f:             %8.3f ms median, %8.3f ms p95 (%.2f of a 16 ms frame)\n", scale,
                    st.median, st.p95, st.median / 16);
    }

    // A wheel step of zoom with the whole diagram in view: every card is drawn anew at the new scale.
    {
        std::vector<double> steps;
        for (int i = 0; i < 20; ++i) {
            view->setViewTransform({i % 2 ? 0.15 : 0.17, 0, 0});
            QElapsedTimer t;
            t.start();
            viewport->repaint();
            steps.push_back(t.nsecsElapsed() / 1e6);
        }
        st = stats(steps);
        std::printf("zoom step near 0.15 (all redrawn): %8.3f ms median, %8.3f ms p95 (%.2f of a 16 ms frame)\n",
                    st.median, st.p95, st.median / 16);
    }

    // Wheel steps at zoom 0.5, where cards keep pictures of themselves: each step painted, then the
    // frame drawn anew once the wheel rests, from the last step.
    {
        auto* canvas = static_cast<ErdCanvasView*>(view->canvas());
        view->setViewTransform({0.5, 0, 0});
        settle();
        viewport->repaint();
        std::vector<double> steps, rests;
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 6; ++i) {
                const QPointF at(700, 450);
                QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, round % 2 ? 120 : -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QElapsedTimer t;
                t.start();
                QApplication::sendEvent(viewport, &wheel);
                viewport->repaint();
                steps.push_back(t.nsecsElapsed() / 1e6);
            }
            QElapsedTimer rest;
            rest.start();
            while (canvas->isZooming() && rest.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::AllEvents, 2);
            viewport->repaint();
            rests.push_back(rest.nsecsElapsed() / 1e6);
        }
        st = stats(steps);
        std::printf("wheel step near 0.5 (painted):     %8.3f ms median, %8.3f ms p95 (%.2f of a 16 ms frame)\n",
                    st.median, st.p95, st.median / 16);
        st = stats(rests);
        std::printf("  drawn anew after the last step:  %8.1f ms median, %8.1f ms worst (%.2f of 150 ms)\n", st.median,
                    st.worst, st.median / 150);
    }

    // The whole diagram in view: zoom 0.15, a full repaint (grid, 400 curves and badges, 300 cards).
    for (const double scale : {0.15, 0.5, 1.0}) {
        view->setViewTransform({scale, 0, 0});
        settle();
        st = repaints(viewport, 30);
        std::printf("full repaint at zoom %.2f:         %8.3f ms median, %8.3f ms p95\n", scale, st.median, st.p95);
    }

    // Where a full repaint at zoom 0.5 goes: the same repaint with only one kind of item shown.
    {
        view->setViewTransform({0.5, 0, 0});
        settle();
        auto showAll = [&](bool cards, bool lines, bool badges) {
            for (QGraphicsItem* c : view->cards())
                c->setVisible(cards);
            for (QGraphicsItem* l : view->relationItems())
                l->setVisible(lines);
            for (QGraphicsItem* b : view->badges())
                b->setVisible(badges);
        };
        const struct
        {
            const char* name;
            bool cards, lines, badges;
        } kinds[] = {{"grid alone", false, false, false},
                     {"cards alone", true, false, false},
                     {"curves alone", false, true, false},
                     {"badges alone", false, false, true}};
        for (const auto& kind : kinds) {
            showAll(kind.cards, kind.lines, kind.badges);
            viewport->repaint();
            st = repaints(viewport, 20);
            std::printf("  full repaint at 0.50, %-13s %8.3f ms median\n", kind.name, st.median);
        }
        showAll(true, true, true);
        settle();
    }

    // The SQL dialog over 1,000 warnings (and none): made, laid out and painted.
    for (const int count : {0, 1000}) {
        std::vector<SqlWarning> warnings;
        for (int i = 0; i < count; ++i)
            warnings.push_back({SqlWarning::Kind::unknownType, QStringLiteral("table_%1").arg(i / 12),
                                i % 5 ? std::optional(QStringLiteral("column_%1").arg(i % 12)) : std::nullopt,
                                QStringLiteral("'VARCHAR2'은(는) MySQL에 없는 타입입니다. VARCHAR을(를) 쓰세요.")});
        const QString sql = generateSqlFromErd(view->data(), SqlDbType::mysql);
        std::vector<double> shows;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            SqlOutputDialog dialog(SqlDbType::mysql, sql, warnings, nullptr);
            dialog.resize(dialog.sizeHint());
            dialog.show();
            settle();
            dialog.grab();
            shows.push_back(t.nsecsElapsed() / 1e6);
        }
        st = stats(shows);
        std::printf("SQL dialog with %4d warnings:      %8.2f ms median (%.1f frames of 16 ms)\n", count, st.median,
                    st.median / 16);
    }
    return 0;
}
