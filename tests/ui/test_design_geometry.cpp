// The design canvas's geometry, without a widget: conversions, zoom, handles, resizing and the
// shapes a finished drag makes.
#include "core/design/design_document_text.h"
#include "core/design/design_spatial_index.h"
#include "design/design_geometry.h"

#include <QRandomGenerator>

#include <QtTest>

using namespace ondrel;
using namespace ondrel::design_geometry;

// Registering DesignTool as a metatype lets it serve as a QTest data column, and lets QFETCH read
// it back, in finishedShapes_data.
Q_DECLARE_METATYPE(DesignTool)

namespace {

// Only the id, type and box fields are set, and the rest keep DesignElement's defaults. Because
// the id is built from x and y, two boxes at the same place share an id, so tests that need unique
// ids overwrite it.
DesignElement box(const QString& type, double x, double y, double w, double h)
{
    DesignElement e;
    e.id = QStringLiteral("el_%1_%2").arg(x).arg(y);
    e.type = type;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

} // namespace

class TestDesignGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a tool, the press and release points, whether a shape results, and its stored
    // geometry and name. A rect click at (300, 200) gets the default 120 by 80 box centred on it:
    // 300 − 60 = 240 and 200 − 40 = 160. A drag only 3 wide falls back to that default, while a 4
    // by 4 drag is kept.
    void finishedShapes_data()
    {
        QTest::addColumn<DesignTool>("tool");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QRectF>("geometry"); // x, y, width, height as stored
        QTest::addColumn<QString>("name");
        QTest::newRow("rect click: default size centred") << DesignTool::rect << QPointF(300, 200) << QPointF(300, 200)
                                                          << true << QRectF(240, 160, 120, 80) << "rect 1";
        QTest::newRow("rect 3 x 50: default size") << DesignTool::rect << QPointF(300, 200) << QPointF(303, 250) << true
                                                   << QRectF(240, 160, 120, 80) << "rect 1";
        QTest::newRow("rect dragged up-left: normalised") << DesignTool::rect << QPointF(300, 200) << QPointF(100, 150)
                                                          << true << QRectF(100, 150, 200, 50) << "rect 1";
        QTest::newRow("rect 4 x 4 is big enough")
            << DesignTool::rect << QPointF(10, 10) << QPointF(14, 14) << true << QRectF(10, 10, 4, 4) << "rect 1";
        // The filtered list holds two ellipses, so the next one is numbered 3.
        QTest::newRow("third ellipse") << DesignTool::ellipse << QPointF(0, 0) << QPointF(50, 40) << true
                                       << QRectF(0, 0, 50, 40) << "ellipse 3";
        // The two line rows pin a 1 by 1 drag as too short and a 1 by 3 drag as long enough.
        QTest::newRow("line click: nothing")
            << DesignTool::line << QPointF(50, 50) << QPointF(51, 51) << false << QRectF() << QString();
        QTest::newRow("line 1 right, 3 down")
            << DesignTool::line << QPointF(50, 50) << QPointF(51, 53) << true << QRectF(50, 50, 1, 3) << "line 1";
        // For a line, width and height are the end's offset from the start, so a leftward drag
        // stores a negative width rather than being normalised like a rect.
        QTest::newRow("line drawn leftwards keeps its sign")
            << DesignTool::line << QPointF(100, 100) << QPointF(40, 160) << true << QRectF(100, 100, -60, 60)
            << "line 1";
        QTest::newRow("text tool makes no shape")
            << DesignTool::text << QPointF(0, 0) << QPointF(50, 50) << false << QRectF() << QString();
    }
    void finishedShapes()
    {
        QFETCH(DesignTool, tool);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(bool, made);
        QFETCH(QRectF, geometry);
        QFETCH(QString, name);
        // Only two of the three elements survive the filter below, so rect and line counts start
        // from zero.
        const QList<DesignElement> existing{box("ellipse", 0, 0, 10, 10), box("rect", 5, 5, 10, 10),
                                            box("ellipse", 9, 9, 10, 10)};
        // Only ellipses are there already, so the rectangle and the line are the first of their kind.
        QList<DesignElement> others;
        for (const DesignElement& e : existing)
            if (e.type == QLatin1String("ellipse"))
                others << e;
        const auto shape = finishedShape(tool, start, end, others);
        QCOMPARE(shape.has_value(), made);
        if (!made)
            return;
        QCOMPARE(QRectF(shape->x, shape->y, shape->width, shape->height), geometry);
        QCOMPARE(shape->name, name);
        QVERIFY(shape->id.startsWith(QLatin1String("el_")));
        // Stroke, width and opacity are the same for every tool, while the fill depends on the
        // tool, and a line gets 0.
        QCOMPARE(shape->strokeColorValue, 0xFF2F80EDu);
        QCOMPARE(shape->strokeWidth, 1.5);
        QCOMPARE(shape->opacity, 1.0);
        QCOMPARE(shape->fillColorValue, tool == DesignTool::rect      ? 0xFFE3ECFBu
                                        : tool == DesignTool::ellipse ? 0xFFE3F5E1u
                                                                      : 0u);
    }

    // The list holds one text element, so the new one is numbered 2, and the rect is not counted.
    // A click at (100, 50) gives a 200 by 40 box at x = 100 − 100 and y = 50 − 12.
    void textBoxes()
    {
        const QList<DesignElement> existing{box("text", 0, 0, 10, 10), box("rect", 0, 0, 10, 10)};
        const DesignElement t = textElement(QPointF(100, 50), QStringLiteral("  "), existing);
        QCOMPARE(t.name, QStringLiteral("텍스트 2"));
        QCOMPARE(QRectF(t.x, t.y, t.width, t.height), QRectF(40, 38, 200, 40));
        // Text of only spaces is stored unchanged, not trimmed or rejected.
        QCOMPARE(t.text, QStringLiteral("  "));
        QCOMPARE(t.fillColorValue, 0xFF1A1A1Au);
        QCOMPARE(t.strokeWidth, 0.0);
        // With no existing elements the numbering starts at 1.
        QCOMPARE(textElement(QPointF(), QStringLiteral("a"), {}).name, QStringLiteral("텍스트 1"));
    }

    // A preview keeps a 2 by 1 drag that finishedShape would widen to the default, draws at
    // opacity 0.7, keeps a line's negative width, and gives nothing for the text tool.
    void previewHasNoMinimumSize()
    {
        const auto p = previewShape(DesignTool::rect, QPointF(10, 10), QPointF(12, 11));
        QVERIFY(p);
        QCOMPARE(QRectF(p->x, p->y, p->width, p->height), QRectF(10, 10, 2, 1));
        QCOMPARE(p->opacity, 0.7);
        const auto line = previewShape(DesignTool::line, QPointF(10, 10), QPointF(0, 30));
        QCOMPARE(QRectF(line->x, line->y, line->width, line->height), QRectF(10, 10, -10, 20));
        QVERIFY(!previewShape(DesignTool::text, QPointF(), QPointF(5, 5)));
    }

    // Handles are numbered row by row: 0 to 2 across the top, 3 and 4 at the middle sides, and 5
    // to 7 across the bottom. On the box (100, 200, 100, 100), a top or left handle moves that
    // edge and shrinks the size. For example, handle 0 with delta (10, 20) gives x 110, width 90,
    // y 220 and height 80.
    void resizeTable_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("result");
        const QPointF d(10, 20);
        QTest::newRow("0 top-left") << 0 << d << QRectF(110, 220, 90, 80);
        QTest::newRow("1 top-centre") << 1 << d << QRectF(100, 220, 100, 80);
        QTest::newRow("2 top-right") << 2 << d << QRectF(100, 220, 110, 80);
        QTest::newRow("3 middle-left") << 3 << d << QRectF(110, 200, 90, 100);
        QTest::newRow("4 middle-right") << 4 << d << QRectF(100, 200, 110, 100);
        QTest::newRow("5 bottom-left") << 5 << d << QRectF(110, 200, 90, 120);
        QTest::newRow("6 bottom-centre") << 6 << d << QRectF(100, 200, 100, 120);
        QTest::newRow("7 bottom-right") << 7 << d << QRectF(100, 200, 110, 120);
        // Dragging the bottom-right handle −150 would leave a −50 width, so the size clamps to 4
        // while x and y stay put.
        QTest::newRow("bottom-right past the top-left: 4 x 4 in place")
            << 7 << QPointF(-150, -150) << QRectF(100, 200, 4, 4);
        // Here the left edge follows the pointer to 250, so the clamped 4 by 4 box moves with it
        // instead of staying pinned at the old right edge.
        QTest::newRow("top-left past the bottom-right: pushed along at 4 x 4")
            << 0 << QPointF(150, 150) << QRectF(250, 350, 4, 4);
    }
    void resizeTable()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, result);
        const DesignBox b = resized(handle, {100, 200, 100, 100}, delta.x(), delta.y());
        QCOMPARE(QRectF(b.x, b.y, b.width, b.height), result);
    }

    // At zoom 2 and pan (10, 20), the 50 by 30 element covers screen (10, 20) to (110, 80). Handle
    // 4 therefore sits at the right edge's middle, (110, 50).
    void handles()
    {
        DesignViewport v;
        v.pan = QPointF(10, 20);
        v.zoom = 2;
        const DesignElement e = box("rect", 0, 0, 50, 30);
        const auto points = handlePoints(e, v);
        QCOMPARE(points[0], QPointF(10, 20));
        QCOMPARE(points[4], QPointF(110, 50));
        QCOMPARE(points[7], QPointF(110, 80));
        // A point 9 pixels from a handle hits it, and one 10 pixels away misses, so reach is
        // strictly under 10.
        QCOMPARE(hitHandle(e, v, QPointF(110 + 9, 80)), 7);
        QCOMPARE(hitHandle(e, v, QPointF(110 + 10, 80)), -1);
        QCOMPARE(hitHandle(e, v, QPointF(60, 50)), -1); // the middle is no handle
        // A tiny element: every handle is in reach, the lowest number wins.
        const DesignElement tiny = box("rect", 0, 0, 4, 4);
        QCOMPARE(hitHandle(tiny, DesignViewport{}, QPointF(3, 3)), 0);
        // The point (4, 12) is 8 below the bottom edge, and the top and middle rows are 10 or more
        // away. So only 5 to 7 are in reach, and 5 is the lowest of them.
        QCOMPARE(hitHandle(tiny, DesignViewport{}, QPointF(4, 12)), 5);
    }

    // hitTest scans for the last matching index in list order, which is the topmost. It skips
    // hidden and locked elements and returns −1 when no element contains the point.
    void hitTestTakesTheTopmostVisibleUnlocked()
    {
        QList<DesignElement> list{box("rect", 0, 0, 100, 100), box("rect", 50, 50, 100, 100),
                                  box("rect", 60, 60, 10, 10)};
        QCOMPARE(hitTest(list, QPointF(65, 65)), 2);
        list[2].visible = false;
        QCOMPARE(hitTest(list, QPointF(65, 65)), 1);
        list[1].locked = true;
        QCOMPARE(hitTest(list, QPointF(65, 65)), 0);
        QCOMPARE(hitTest(list, QPointF(500, 500)), -1);
    }

    void conversionsAndMoving()
    {
        DesignViewport v;
        v.pan = QPointF(30, -40);
        v.zoom = 2;
        const QPointF c(12.5, 7);
        // toCanvas undoes toScreen, so a canvas point survives the round trip.
        QCOMPARE(v.toCanvas(v.toScreen(c)), c);
        // A move of 100 screen pixels at zoom 2 is 50 canvas units.
        QCOMPARE(v.toCanvas(QPointF(300, 0)).x() - v.toCanvas(QPointF(200, 0)).x(), 50.0);
    }

    // Each −120 step multiplies zoom by 0.9, and 0.9 to the tenth power is about 0.349, which
    // percent() shows as 35. Further steps clamp at 0.1 going down and at 10 going up.
    void wheelZoom()
    {
        DesignViewport v;
        for (int i = 0; i < 10; ++i)
            v.wheelStep(QPointF(0, 0), -120);
        QVERIFY(std::abs(v.zoom - std::pow(0.9, 10)) < 1e-12);
        QCOMPARE(v.percent(), 35);
        for (int i = 0; i < 40; ++i)
            v.wheelStep(QPointF(0, 0), -120);
        QCOMPARE(v.zoom, 0.1);
        QCOMPARE(v.percent(), 10);
        for (int i = 0; i < 100; ++i)
            v.wheelStep(QPointF(0, 0), 120);
        QCOMPARE(v.zoom, 10.0);
        QCOMPARE(v.percent(), 1000);
        // Horizontal scrolling (no vertical delta) zooms in; the point under the pointer stays.
        DesignViewport w;
        w.pan = QPointF(40, 25);
        const QPointF pointer(300, 200);
        const QPointF under = w.toCanvas(pointer);
        // A zero delta counts as a zoom-in step, taking 1 to 1.1. The pan is adjusted so the
        // canvas point under the pointer stays on the same screen pixel.
        w.wheelStep(pointer, 0);
        QCOMPARE(w.percent(), 110);
        QVERIFY((w.toScreen(under) - pointer).manhattanLength() < 1e-9);
    }

    // The step is 24 canvas units times zoom. The origin is the pan wrapped into [0, step). At pan
    // −10 that gives −10 + 24 = 14. At zoom 2 the step is 48, so 100 wraps to 4 and −100 + 144
    // gives 44.
    void gridOrigin_data()
    {
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<double>("step");
        QTest::newRow("pan (-10, 5)") << QPointF(-10, 5) << 1.0 << QPointF(14, 5) << 24.0;
        QTest::newRow("zoom 2") << QPointF(100, -100) << 2.0 << QPointF(4, 44) << 48.0;
        QTest::newRow("no pan") << QPointF() << 1.0 << QPointF() << 24.0;
    }
    void gridOrigin()
    {
        QFETCH(QPointF, pan);
        QFETCH(double, zoom);
        QFETCH(QPointF, origin);
        QFETCH(double, step);
        DesignViewport v;
        v.pan = pan;
        v.zoom = zoom;
        QCOMPARE(v.gridOrigin(), origin);
        QCOMPARE(v.gridStep(), step);
    }

    // Whole-string decimal parsing with surrounding spaces, a sign, a leading dot and exponents is
    // accepted. Trailing units, empty text, overflow to infinity, inf and nan words, hex and a
    // decimal comma are all rejected.
    void numberFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("spaces around") << "  -50 " << true << -50.0;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("fraction") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1e2" << true << 100.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("number then letters") << "12px" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
    }
    void numberFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, value);
        const auto v = parseNumber(text);
        QCOMPARE(v.has_value(), parses);
        if (parses)
            QCOMPARE(*v, value);
    }

    // A segment whose ends lie at ±1e30 is cut to the view where it really crosses it.
    void farSegmentsAreCutToTheView_data()
    {
        // With pan (300, 200) and zoom 2, screen = canvas × 2 + pan. The diagonal enters the view
        // at canvas (−100, −100), which is screen (100, 0), and leaves at (100, 100), which is
        // screen (500, 400).
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QLineF>("expected"); // screen pixels, either direction
        // View: pan (300, 200), zoom 2, area 600 × 400; canvas (−150…150, −100…100) is in view.
        QTest::newRow("diagonal through the origin")
            << QPointF(-1e30, -1e30) << QPointF(1e30, 1e30) << true << QLineF(100, 0, 500, 400);
        // The near end maps to (320, 240), and the far end is cut at the right edge, x = 600.
        QTest::newRow("from a near point to far right")
            << QPointF(10, 20) << QPointF(1e30, 20) << true << QLineF(320, 240, 600, 240);
        // Canvas y 500 maps to screen y 1200, below the 400-pixel area, so nothing is shown.
        QTest::newRow("far left to far right, below the view")
            << QPointF(-1e30, 500) << QPointF(1e30, 500) << false << QLineF();
        QTest::newRow("ordinary") << QPointF(0, 0) << QPointF(50, -50) << true << QLineF(300, 200, 400, 100);
    }
    void farSegmentsAreCutToTheView()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(bool, shown);
        QFETCH(QLineF, expected);
        DesignViewport view;
        view.pan = QPointF(300, 200);
        view.zoom = 2;
        const auto cut = clipSegmentToView(a, b, view, QRectF(0, 0, 600, 400));
        // The clipped ends may come back in either order, so the check below accepts both pairings
        // within a millionth of a pixel.
        QCOMPARE(cut.has_value(), shown);
        if (!shown)
            return;
        auto near = [](QPointF p, QPointF q) { return QLineF(p, q).length() < 1e-6; };
        QVERIFY2((near(cut->p1(), expected.p1()) && near(cut->p2(), expected.p2())) ||
                     (near(cut->p1(), expected.p2()) && near(cut->p2(), expected.p1())),
                 qPrintable(QStringLiteral("%1,%2 %3,%4").arg(cut->x1()).arg(cut->y1()).arg(cut->x2()).arg(cut->y2())));
    }

    // The grid by place finds what a look at every element finds: for rectangles of the view and
    // for points under the pointer, over shapes of every kind, sizes and places, hidden and locked
    // ones, text that runs on below its box, and elements too big or too far for the grid.
    void spatialIndexFindsWhatAFullWalkFinds()
    {
        // A fixed seed makes every run build the same 3000 elements and the same queries.
        QRandomGenerator rng(11);
        QList<DesignElement> list;
        const char* types[] = {"rect", "ellipse", "line", "text"};
        for (int i = 0; i < 3000; ++i) {
            // Lines (i % 4 == 2) get sizes that may be negative, about ±150 by ±100, so reversed
            // extents are covered. The other types stay non-negative within 300 by 200, across a
            // 20000 by 12000 area.
            DesignElement e =
                box(QString::fromLatin1(types[i % 4]), rng.bounded(20000.0) - 10000, rng.bounded(12000.0) - 6000,
                    rng.bounded(300.0) - (i % 4 == 2 ? 150 : 0), rng.bounded(200.0) - (i % 4 == 2 ? 100 : 0));
            e.id = QStringLiteral("el_%1").arg(i);
            // The different moduli mix the stroke widths and the hidden and locked flags
            // independently. Every 11th element is hidden and every 13th is locked.
            e.strokeWidth = i % 7;
            e.visible = i % 11 != 0;
            e.locked = i % 13 == 0;
            if (e.type == QLatin1String("text")) {
                e.text = QString(i % 50, u'가');
                e.fontSize = 16;
            }
            list << e;
        }
        list[5].width = 1e9;                // wider than the grid holds
        list[6].x = -1e30;                  // far away
        list[7].x = qQNaN();                // not a number
        list[8].text = QString(5000, u'a'); // runs on far below its box
        list[8].type = QStringLiteral("text");
        // The index is built once from the list and never updated, so the edits above must already
        // be in place.
        const DesignSpatialIndex index(list);
        for (int q = 0; q < 200; ++q) {
            const QRectF view(rng.bounded(24000.0) - 12000, rng.bounded(14000.0) - 7000, rng.bounded(3000.0),
                              rng.bounded(2000.0));
            // Results must be sorted and free of duplicates. The loop below checks only that
            // nothing is missing, so extra candidates are allowed. Elements whose reach is null
            // are not required.
            const std::vector<int> found = index.query(view);
            QVERIFY(std::is_sorted(found.begin(), found.end()));
            QVERIFY(std::adjacent_find(found.begin(), found.end()) == found.end());
            for (int i = 0; i < list.size(); ++i) {
                const QRectF reach = DesignSpatialIndex::reach(list[i]);
                if (!reach.isNull() && reach.intersects(view))
                    QVERIFY2(std::binary_search(found.begin(), found.end(), i), qPrintable(list[i].id));
            }
            // A point: the index's topmost hit is the full walk's.
            const QPointF at(rng.bounded(20000.0) - 10000, rng.bounded(12000.0) - 6000);
            int hit = -1;
            // The first candidate that passes must equal hitTest's topmost answer, so at() has to
            // list candidates topmost first.
            for (const int i : index.at(at))
                if (list[i].visible && !list[i].locked && list[i].contains(at)) {
                    hit = i;
                    break;
                }
            QCOMPARE(hit, hitTest(list, at));
        }
        // Points on elements, where there is something to find.
        for (int i = 0; i < list.size(); i += 7) {
            // Random points mostly hit nothing, so the centre of every 7th element is probed as
            // well. Centres that are not finite, such as those of the far or NaN elements, are
            // skipped.
            const QPointF at = list[i].bounds().center();
            if (!std::isfinite(at.x()))
                continue;
            int hit = -1;
            for (const int j : index.at(at))
                if (list[j].visible && !list[j].locked && list[j].contains(at)) {
                    hit = j;
                    break;
                }
            QCOMPARE(hit, hitTest(list, at));
        }
    }

    // Halves round away from zero on both sides, and −0.4 prints as 0 rather than −0. Integers up
    // to 15 digits print in full.
    void roundingHalfAwayFromZero()
    {
        QCOMPARE(roundedText(12.5), QStringLiteral("13"));
        QCOMPARE(roundedText(-12.5), QStringLiteral("-13"));
        QCOMPARE(roundedText(12.49), QStringLiteral("12"));
        QCOMPARE(roundedText(-0.4), QStringLiteral("0"));
        QCOMPARE(roundedText(1e9), QStringLiteral("1000000000"));
        QCOMPARE(roundedText(999999999999999), QStringLiteral("999999999999999"));
        // Far-away values read as powers of ten, and read back as the same number.
        QCOMPARE(roundedText(1e30), QStringLiteral("1e+30"));
        QCOMPARE(roundedText(-2.5e20), QStringLiteral("-2.5e+20"));
        // The exponent form must parse back to exactly the same double.
        QCOMPARE(parseNumber(roundedText(1e30)), std::optional<double>(1e30));
    }

    // The same DesignDocumentText object is reused across encodes, so whatever it keeps between
    // calls must still give output equal to a fresh whole encode of DesignCanvasData.
    void documentTextMatchesAWholeEncode()
    {
        QList<DesignElement> list;
        for (int i = 0; i < 20; ++i)
            list << box(i % 2 ? "rect" : "line", i * 10.5, -i, i % 2 ? 30 : -30, 12);
        // A quote and a newline check that text escaping matches the whole encode.
        list[3].text = QStringLiteral("따옴표 \" 와 줄\n바꿈");
        list << list[5]; // an id listed twice, as a hand-edited file may
        DesignDocumentText text;
        QCOMPARE(text.encode(list), DesignCanvasData{list}.toJsonString());
        // Changes of one element, a removal, an addition and a reorder are all seen.
        list[7].opacity = 0.25;
        list.removeAt(2);
        list.append(box("text", 1, 2, 3, 4));
        list.swapItemsAt(0, 1);
        list.last().id = list[5].id; // now the twice-listed id holds two different elements
        QCOMPARE(text.encode(list), DesignCanvasData{list}.toJsonString());
        // An empty list after earlier encodes must still match the empty document.
        QCOMPARE(text.encode({}), DesignCanvasData{}.toJsonString());
    }

    void toolKeys()
    {
        QCOMPARE(designToolForKey(Qt::Key_V), DesignTool::select);
        QCOMPARE(designToolForKey(Qt::Key_H), DesignTool::hand);
        QCOMPARE(designToolForKey(Qt::Key_R), DesignTool::rect);
        QCOMPARE(designToolForKey(Qt::Key_O), DesignTool::ellipse);
        QCOMPARE(designToolForKey(Qt::Key_T), DesignTool::text);
        QCOMPARE(designToolForKey(Qt::Key_L), DesignTool::line);
        // Keys with no tool give an empty result.
        QVERIFY(!designToolForKey(Qt::Key_X));
    }
};

// The tests need no widgets, so a guiless main with a core application is enough.
QTEST_GUILESS_MAIN(TestDesignGeometry)
#include "test_design_geometry.moc"
