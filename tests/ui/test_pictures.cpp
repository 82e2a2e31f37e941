#include "bench/workspace_generator.h"
#include "canvas/canvas_picture.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "core/workspace_fixture.h"
#include "shell/sidebar_widget.h"
#include "ui_fixture.h"

#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

using namespace ondrel;

namespace {

ErdField field(const QString& name, const QString& type, bool primary = false, bool nullable = true)
{
    ErdField f = ErdField::create(name, type);
    f.isPrimary = primary;
    f.isNullable = nullable;
    return f;
}

// A diagram of every relation kind, Korean and Latin names, keys, foreign keys and nulls.
ErdCanvasData sampleDiagram(int entities)
{
    ErdCanvasData d;
    for (int i = 0; i < entities; ++i) {
        ErdEntity e = ErdEntity::create(40 + (i % 6) * 340, 40 + (i / 6) * 300, i % 8);
        e.name = i % 2 ? QStringLiteral("주문_%1").arg(i) : QStringLiteral("customers_%1").arg(i);
        e.fields = {field("id", "INT", true, false), field("이름", "VARCHAR(100)"),
                    field("created_at", "TIMESTAMP", false, false)};
        e.fields[2].isForeignKey = i % 3 == 0;
        d.entities << e;
    }
    for (int i = 1; i < entities; ++i)
        d.relations << ErdRelation::create(d.entities[i - 1].id, static_cast<ErdRelationType>(i % 4), d.entities[i].id);
    return d;
}

QImage pngOf(const PictureOutcome& o)
{
    return o.picture ? QImage::fromData(o.picture->bytes, "PNG").convertToFormat(QImage::Format_ARGB32) : QImage();
}

// The SVG as drawn by librsvg, at the picture's size.
QImage rsvg(const QByteArray& svg, QSize size, const QString& dir)
{
    const QString in = dir + "/picture.svg", out = dir + "/rsvg.png";
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(svg) != svg.size())
        return {};
    f.close();
    QProcess p;
    p.start("rsvg-convert",
            {"-w", QString::number(size.width()), "-h", QString::number(size.height()), "-f", "png", "-o", out, in});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

struct Difference
{
    double differing = 0; // share of pixels with a channel off by more than kPixelTolerance
    double mean = 0;      // mean absolute difference per channel, 0 to 255
};
constexpr int kPixelTolerance = 64;

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    qint64 off = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = std::abs(qRed(ra[x]) - qRed(rb[x])), dg = std::abs(qGreen(ra[x]) - qGreen(rb[x]));
            const int db = std::abs(qBlue(ra[x]) - qBlue(rb[x]));
            sum += dr + dg + db;
            off += std::max({dr, dg, db}) > kPixelTolerance;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    d.differing = off / pixels;
    d.mean = sum / (3 * pixels);
    return d;
}

QString designText(const QList<DesignElement>& elements)
{
    return DesignCanvasData{elements}.toJsonString();
}

DesignElement textElement(const QString& text)
{
    DesignElement e = DesignElement::create("text", 10, 10, 300, 40, 0xFF1A1A1A, 0, 0);
    e.text = text;
    e.name = "글상자";
    return e;
}

// Every element the XML reader meets, or "error: ..." when it is not well-formed.
QStringList svgElements(const QByteArray& svg, QString* texts = nullptr)
{
    QStringList names;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            names << xml.name().toString();
        if (texts && xml.isCharacters())
            *texts += xml.text();
    }
    if (xml.hasError())
        names << "error: " + xml.errorString();
    return names;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The SVG, drawn by an independent renderer, looks like the app's own PNG. Shapes match to the
    // antialiasing of their edges; what differs is the text, which librsvg shapes with Pango and Qt
    // with its own engine (the same font, glyphs a fraction of a pixel apart). The bounds: at most
    // 2 % of the pixels off by more than a quarter of the range, and a mean difference under 2 of 255.
    // A shape drawn in a wrong colour, place or order, or a missing one, breaks both by far.
    void svgLooksLikeThePngUnderAnotherRenderer_data()
    {
        QTest::addColumn<bool>("erd");
        QTest::newRow("design, 5000 shapes") << false;
        QTest::newRow("erd, 40 entities") << true;
    }
    void svgLooksLikeThePngUnderAnotherRenderer()
    {
        QFETCH(bool, erd);
        QTemporaryDir dir;
        const QList<DesignElement> shapes = bench::generateDesignElements(5000, QSizeF(2400, 1600));
        const ErdCanvasData diagram = sampleDiagram(40);
        auto picture = [&](PictureOptions o) { return erd ? erdPicture(diagram, o) : designPicture(shapes, o); };
        const PictureOutcome svg = picture({PictureFormat::svg, 1});
        const PictureOutcome png = picture({PictureFormat::png, 1});
        QVERIFY2(svg.picture && png.picture, qPrintable(svg.refusal + png.refusal));
        QCOMPARE(svg.picture->size, png.picture->size);
        const QImage app = pngOf(png);
        const QImage other = rsvg(svg.picture->bytes, svg.picture->size, dir.path());
        QVERIFY2(!other.isNull(), "rsvg-convert (librsvg2-bin) could not draw the SVG");
        QCOMPARE(other.size(), app.size());
        const Difference d = compare(app, other);
        qInfo("%s: %.3f %% of pixels differ, mean difference %.2f", QTest::currentDataTag(), d.differing * 100, d.mean);
        QVERIFY2(d.differing < 0.02, qPrintable(QString::number(d.differing)));
        QVERIFY2(d.mean < 2, qPrintable(QString::number(d.mean)));

        // The 2× PNG is the same picture at twice the size.
        const QImage twice = pngOf(picture({PictureFormat::png, 2}));
        QCOMPARE(twice.size(), app.size() * 2);
        const Difference d2 = compare(app, twice.scaled(app.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(d2.mean < 4, qPrintable(QString::number(d2.mean)));
    }

    // The picture frames the drawing with the margin, on the light canvas, wherever the drawing is.
    void pictureFramesTheDrawing()
    {
        DesignElement r = DesignElement::create("rect", -500, 300, 100, 50, 0xFFDC3C3C, 0xFF1A1A1A, 0);
        const PictureOutcome png = designPicture({r}, {PictureFormat::png, 1});
        QVERIFY(png.picture);
        const QImage image = pngOf(png);
        // 2 × 24 units of margin and a unit of reach each side around 100 × 50.
        QCOMPARE(image.size(), QSize(150, 100));
        QCOMPARE(image.pixel(2, 2), qRgb(0xF0, 0xF0, 0xF0));
        QCOMPARE(image.pixel(75, 50), qRgb(0xDC, 0x3C, 0x3C));
        QCOMPARE(image.pixel(24, 50), qRgb(0xF0, 0xF0, 0xF0));
        QCOMPARE(image.pixel(26, 50), qRgb(0xDC, 0x3C, 0x3C));
        QCOMPARE(pngOf(designPicture({r}, {PictureFormat::png, 2})).size(), QSize(300, 200));
    }

    // A relation is drawn dashed between its cards, as on the canvas: along the curve, runs of the
    // line's colour with gaps of the background between them.
    void relationsAreDashed()
    {
        ErdCanvasData d;
        for (const double x : {0.0, 500.0}) {
            ErdEntity e = ErdEntity::create(x, 0, 0);
            e.fields = {field("id", "INT", true, false)};
            d.entities << e;
        }
        d.relations << ErdRelation::create(d.entities[0].id, ErdRelationType::oneToMany, d.entities[1].id);
        const QImage image = pngOf(erdPicture(d, {PictureFormat::png, 1}));
        QVERIFY(!image.isNull());
        // The cards' shadow puts the drawing's corner at (-3, -3); the margin adds 24. The curve runs
        // level at half a card's height (53), from x 260 to 500, the badge in its middle.
        const QRgb background = image.pixel(2, 2);
        int drawn = 0, total = 0;
        for (int x = 280; x < 360; ++x, ++total) {
            const QRgb c = image.pixel(x + 27, 53 + 27);
            drawn += std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) > 60;
        }
        QVERIFY2(drawn > total * 0.4 && drawn < total * 0.85, qPrintable(QString("%1 of %2").arg(drawn).arg(total)));
    }

    // What a canvas may hold: each exports, or is refused with a reason, in both formats.
    void hostileCanvasesExportOrRefuse_data()
    {
        QTest::addColumn<QString>("canvas");
        QTest::addColumn<bool>("erd");
        QTest::addColumn<QString>("refusal");    // part of the reason; empty when it exports
        QTest::addColumn<QString>("pngRefusal"); // the same for the 2× PNG
        DesignElement far = DesignElement::create("rect", 1e30, 10, 100, 100, 0xFFFFFFFF, 0xFF1A1A1A, 1.5);
        far.name = "먼 상자";
        DesignElement wide = DesignElement::create("rect", 0, 0, 20000, 50, 0xFFFFFFFF, 0xFF1A1A1A, 1.5);
        DesignElement hidden = DesignElement::create("rect", 0, 0, 20, 20, 0xFFFFFFFF, 0xFF1A1A1A, 1.5);
        hidden.visible = false;
        QTest::newRow("unreadable") << "{\"elements\": [" << false << "읽을 수 없어"
                                    << "읽을 수 없어";
        QTest::newRow("empty") << "" << false << "비어 있어"
                               << "비어 있어";
        QTest::newRow("only hidden") << designText({hidden}) << false << "비어 있어"
                                     << "비어 있어";
        QTest::newRow("1e30") << designText({far}) << false << "먼 상자"
                              << "먼 상자";
        QTest::newRow("8 MB text") << designText({textElement(QString("가나다 라마 ").repeated(1'400'000))}) << false
                                   << ""
                                   << "16384";
        QTest::newRow("html text") << designText({textElement("<b>굵게</b><script>alert(1)</script>&amp;")}) << false
                                   << ""
                                   << "";
        QTest::newRow("control characters") << designText({textElement(QString("a\x01"
                                                                               "b\x0B"
                                                                               "c") +
                                                                       QChar(0xD800) + "d")})
                                            << false << ""
                                            << "";
        QTest::newRow("wide for a png") << designText({wide}) << false << ""
                                        << "16384";
        ErdCanvasData d = sampleDiagram(2);
        d.entities[0].name = "<svg onload=\"x\">&lt;" + QString("긴이름").repeated(2'800'000);
        QTest::newRow("erd html, 8 MB name") << d.toJsonString() << true << ""
                                             << "";
        ErdCanvasData farErd = sampleDiagram(2);
        farErd.entities[1].x = -1e30;
        QTest::newRow("erd 1e30") << farErd.toJsonString() << true << farErd.entities[1].name
                                  << farErd.entities[1].name;
        QTest::newRow("erd unreadable") << "{\"entities\": 3}" << true << "읽을 수 없어"
                                        << "읽을 수 없어";
        QTest::newRow("erd empty") << "" << true << "비어 있어"
                                   << "비어 있어";
    }
    void hostileCanvasesExportOrRefuse()
    {
        QFETCH(QString, canvas);
        QFETCH(bool, erd);
        QFETCH(QString, refusal);
        QFETCH(QString, pngRefusal);
        testing::Workspace w;
        WorkspaceProvider& provider = *w.p;
        const QString id = createPage(provider, erd ? PageType::erd : PageType::design).id;
        erd ? updateErdCanvasData(provider, id, canvas) : updateDesignCanvasData(provider, id, canvas);
        QTemporaryDir dir;
        for (const PictureOptions o : {PictureOptions{PictureFormat::svg, 1}, PictureOptions{PictureFormat::png, 2}}) {
            QString why;
            const auto source = pictureSource(provider.store(), id, &why);
            const PictureOutcome out = source ? paintPicture(*source, o) : PictureOutcome{std::nullopt, why};
            // What the menu checks before asking for a file says the same.
            if (source)
                QCOMPARE(pictureRefusal(*source, o), out.refusal);
            const QString& expected = o.format == PictureFormat::png ? pngRefusal : refusal;
            if (!expected.isEmpty()) {
                QVERIFY(!out.picture);
                QVERIFY2(out.refusal.contains(expected), qPrintable(out.refusal));
                continue;
            }
            QVERIFY2(out.picture, qPrintable(out.refusal));
            if (o.format == PictureFormat::png) {
                QVERIFY(!pngOf(out).isNull());
                continue;
            }
            // Well-formed, with document text only as text: no element of the document's own.
            QString texts;
            const QStringList names = svgElements(out.picture->bytes, &texts);
            QVERIFY2(!names.join(' ').contains("error"), qPrintable(names.join(' ')));
            QVERIFY(!names.contains("script") && !names.contains("b") && names.count("svg") == 1);
            // The text is wrapped into lines, each its own text element.
            texts.remove(QRegularExpression("\\s"));
            if (QTest::currentDataTag() == QLatin1String("html text"))
                QVERIFY2(texts.contains("<b>굵게</b><script>alert(1)</script>&amp;"), qPrintable(texts.left(300)));
            // Beyond this librsvg (through cairo) has no surface to draw on.
            if (out.picture->size.width() <= 32767 && out.picture->size.height() <= 32767)
                QVERIFY2(!rsvg(out.picture->bytes, out.picture->size, dir.path()).isNull(), "rsvg-convert refused it");
        }
    }

    // The page menus offer the pictures on canvas pages only; a choice writes the file the dialog
    // names and says so.
    void exportMenusOfCanvasPages()
    {
        UiFixture f;
        f.start();
        const QString design = createPage(*f.provider, PageType::design).id;
        DesignElement r = DesignElement::create("rect", 0, 0, 100, 50, 0xFFDC3C3C, 0xFF1A1A1A, 0);
        updateDesignCanvasData(*f.provider, design, designText({r}));
        const QString erd = createPage(*f.provider, PageType::erd).id;
        const QString note = createPage(*f.provider, PageType::note).id;
        QTemporaryDir dir;

        auto editorMenu = [&](const QString& id) -> QMenu* {
            f.provider->navigateToPage(id);
            UiFixture::flush();
            f.click(f.find(QStringLiteral("pageMenuButton")));
            auto* menu = f.find<QMenu>(QStringLiteral("editorPageMenu"));
            return menu && menu->isVisible() ? menu : nullptr;
        };
        auto texts = [](QMenu* sub) {
            QStringList t;
            for (QAction* a : sub->actions())
                t << a->text();
            return t;
        };
        // A note page's menu offers its own formats, not pictures.
        QMenu* menu = editorMenu(note);
        QVERIFY(menu);
        QVERIFY(menu->findChild<QMenu*>(QStringLiteral("exportMenu")));
        QCOMPARE(texts(menu->findChild<QMenu*>(QStringLiteral("exportMenu"))), QStringList({"Markdown"}));
        menu->close();
        UiFixture::flush();

        menu = editorMenu(erd);
        QVERIFY(menu);
        QMenu* sub = menu->findChild<QMenu*>(QStringLiteral("exportMenu"));
        QVERIFY(sub);
        QCOMPARE(sub->title(), QStringLiteral("내보내기"));
        QCOMPARE(texts(sub), QStringList({"SVG", "PNG (1×)", "PNG (2×)"}));
        // An empty diagram is refused before any dialog.
        f.files->savePath = dir.filePath("empty.svg");
        sub->findChild<QAction*>(QStringLiteral("exportSvgAction"))->trigger();
        menu->close();
        UiFixture::flush();
        QTRY_VERIFY(f.window->findChild<Toast*>());
        QCOMPARE(f.window->findChild<Toast*>()->title(), QStringLiteral("내보낼 수 없음"));
        QVERIFY(!QFile::exists(dir.filePath("empty.svg")));

        menu = editorMenu(design);
        QVERIFY(menu);
        sub = menu->findChild<QMenu*>(QStringLiteral("exportMenu"));
        QVERIFY(sub);
        f.files->savePath = dir.filePath("그림@2x.png");
        sub->findChild<QAction*>(QStringLiteral("exportPng2xAction"))->trigger();
        menu->close();
        QTRY_VERIFY(QFile::exists(dir.filePath("그림@2x.png")));
        QTRY_COMPARE(f.window->findChild<Toast*>()->title(), QStringLiteral("내보내기 완료"));
        QCOMPARE(QImage(dir.filePath("그림@2x.png")).size(), QSize(300, 200));

        // A diagram is painted off the UI thread too.
        updateErdCanvasData(*f.provider, erd, sampleDiagram(3).toJsonString());
        menu = editorMenu(erd);
        QVERIFY(menu);
        f.files->savePath = dir.filePath("다이어그램.png");
        menu->findChild<QMenu*>(QStringLiteral("exportMenu"))->findChild<QAction*>("exportPngAction")->trigger();
        menu->close();
        QTRY_VERIFY(QFile::exists(dir.filePath("다이어그램.png")));
        QTRY_VERIFY(f.window->findChild<Toast*>()->message().contains("PNG (1×)"));
        QVERIFY(!QImage(dir.filePath("다이어그램.png")).isNull());

        // The sidebar's row menu holds the same entries.
        auto* sidebar = f.window->findChild<SidebarWidget*>();
        QVERIFY(sidebar);
        sidebar->showContextMenu(design);
        auto* rowMenu = f.find<QMenu>(QStringLiteral("pageContextMenu"));
        QVERIFY(rowMenu);
        QMenu* rowSub = rowMenu->findChild<QMenu*>(QStringLiteral("exportMenu"));
        QVERIFY(rowSub);
        QCOMPARE(texts(rowSub), QStringList({"SVG", "PNG (1×)", "PNG (2×)"}));
        f.files->savePath = dir.filePath("그림.svg");
        rowSub->findChild<QAction*>(QStringLiteral("exportSvgAction"))->trigger();
        rowMenu->close();
        QTRY_VERIFY(QFile::exists(dir.filePath("그림.svg")));
        QTRY_VERIFY(f.window->findChild<Toast*>()->message().contains("SVG"));
        sidebar->showContextMenu(note);
        rowSub = f.find<QMenu>(QStringLiteral("pageContextMenu"))->findChild<QMenu*>(QStringLiteral("exportMenu"));
        QVERIFY(rowSub);
        QCOMPARE(texts(rowSub), QStringList({"Markdown"}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("name");
        QTest::newRow("svg") << "회의 그림" << 0 << "회의 그림.svg";
        QTest::newRow("png 2x") << "a/b:c" << 2 << "a_b_c@2x.png";
        QTest::newRow("empty") << " .. " << 1 << "ondrel_그림.png";
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(int, scale);
        QFETCH(QString, name);
        const PictureOptions o{scale ? PictureFormat::png : PictureFormat::svg, std::max(scale, 1)};
        QCOMPARE(pictureFileName(title, o), name);
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
