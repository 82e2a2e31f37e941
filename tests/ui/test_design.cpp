// The design canvas as a user meets it: drawing, selecting, moving, resizing, the keys, the layer
// list and the properties panel, and when the document is written.
#include "common/ime_line_edit.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "design/design_canvas.h"
#include "design/design_colors.h"
#include "design/design_content_widget.h"
#include "design/design_layer_list.h"
#include "design/design_painter.h"
#include "design/design_properties_panel.h"
#include "design/design_toolbar.h"
#include "overlay/overlay_host.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_tree_view.h"
#include "theme/app_theme.h"
#include "ui_fixture.h"

#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

using namespace ondrel;

Q_DECLARE_METATYPE(DesignTool)

namespace {

DesignElement shape(const QString& type, double x, double y, double w, double h, const QString& name = {})
{
    DesignElement e = DesignElement::create(type, x, y, w, h, 0xFFE3ECFB, 0xFF2F80ED, 1.5);
    if (!name.isEmpty())
        e.name = name;
    return e;
}

QString documentOf(const QList<DesignElement>& elements)
{
    return DesignCanvasData{elements}.toJsonString();
}

// A workspace whose one design page holds `text` in its canvas block (no block at all when null).
WorkspaceStore designWorkspace(QString* pageId, const std::optional<QString>& text, const QString& keepId = {})
{
    WorkspaceStore s = StorageService::createDefault();
    PageModel page = PageModel::create(QStringLiteral("디자인"), PageType::design);
    if (!keepId.isEmpty())
        page.id = keepId;
    if (text) {
        BlockModel b = BlockModel::create(page.id, BlockType::designCanvas);
        b.text = *text;
        page.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    *pageId = page.id;
    s.rootPageIds.prepend(page.id);
    const QString id = page.id;
    s.pages.insertOrAssign(id, std::move(page));
    return s;
}

struct DesignFixture : UiFixture
{
    QString pageId;

    DesignContentWidget* view() const
    {
        return qobject_cast<DesignContentWidget*>(window->mainScreen()->editor()->pageView());
    }
    DesignCanvas* canvas() const { return view()->canvas(); }
    // A new design page, open.
    void openNew(const QString& theme = QString())
    {
        start(theme);
        pageId = createPage(*provider, PageType::design).id;
        QTRY_VERIFY(view());
        flush();
    }
    // A design page holding `text` (no canvas block when none), open.
    void openWith(const std::optional<QString>& text)
    {
        state->values[kWorkspaceKey] = encodeWorkspace(designWorkspace(&pageId, text));
        start();
        provider->navigateToPage(pageId);
        QTRY_VERIFY(view() && view()->pageId() == pageId);
        flush();
    }
    QString stored() const
    {
        const auto b = getDesignCanvasBlock(provider->store(), pageId);
        return b ? b->text : QString();
    }
    QList<DesignElement> storedElements() const { return DesignCanvasData::fromJsonString(stored()).elements; }
    std::optional<LocalDateTime> storedAt() const
    {
        const auto b = getDesignCanvasBlock(provider->store(), pageId);
        return b ? std::optional(b->updatedAt) : std::nullopt;
    }
    // Canvas points on screen, with the view's pan and zoom.
    QPoint at(QPointF canvasPoint) const { return canvas()->viewport().toScreen(canvasPoint).toPoint(); }

    void press(QPoint p) const { QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, p); }
    void moveTo(QPoint p) const { QTest::mouseMove(canvas(), p); }
    void release(QPoint p) const
    {
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, p);
        flush();
    }
    void drag(QPoint from, QPoint to) const
    {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }
    void tool(DesignTool t) const { QTest::mouseClick(view()->toolbar()->toolButton(t), Qt::LeftButton); }
    void wheel(QPoint p, int delta) const
    {
        QWheelEvent e(QPointF(p), QPointF(canvas()->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
    }
    DesignPropertiesPanel* panel() const { return view()->propertiesPanel(); }
    void enterNumber(const QString& caption, const QString& text) const
    {
        DesignNumberField* field = panel()->numberField(caption);
        QVERIFY2(field, qPrintable(caption));
        field->edit()->setFocus();
        field->edit()->selectAll();
        QTest::keyClicks(field->edit(), text);
        QTest::keyClick(field->edit(), Qt::Key_Return);
        flush();
    }
    QWidget* textDialog() const
    {
        OverlayHost* host = OverlayHost::of(window.get());
        QWidget* top = host ? host->topModal() : nullptr;
        return top && top->objectName() == QLatin1String("designTextDialog") ? top : nullptr;
    }
};

// The 1.5 px accent frame, blended with the background at its edge.
bool accentish(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 130;
}

QImage render(const QList<DesignElement>& elements, const QString& selectedId = {}, double zoom = 1)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    DesignPainter painter;
    DesignFrame frame;
    frame.elements = &elements;
    frame.selectedId = selectedId;
    frame.view.zoom = zoom;
    painter.paint(p, image.size(), 1, AppTheme::light(), frame);
    return image;
}

} // namespace

class TestDesign : public QObject
{
    Q_OBJECT

private slots:
    void drawingWithEachTool_data()
    {
        QTest::addColumn<DesignTool>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRectF>("geometry");
        QTest::newRow("rect click") << DesignTool::rect << QPointF(300, 200) << QPointF(300, 200) << "rect"
                                    << QRectF(240, 160, 120, 80);
        QTest::newRow("rect 3 x 50") << DesignTool::rect << QPointF(300, 200) << QPointF(303, 250) << "rect"
                                     << QRectF(240, 160, 120, 80);
        QTest::newRow("ellipse drag") << DesignTool::ellipse << QPointF(100, 100) << QPointF(250, 180) << "ellipse"
                                      << QRectF(100, 100, 150, 80);
        QTest::newRow("line leftwards") << DesignTool::line << QPointF(100, 100) << QPointF(40, 160) << "line"
                                        << QRectF(100, 100, -60, 60);
        QTest::newRow("line click") << DesignTool::line << QPointF(100, 100) << QPointF(100, 100) << QString()
                                    << QRectF();
    }
    void drawingWithEachTool()
    {
        QFETCH(DesignTool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QString, type);
        QFETCH(QRectF, geometry);
        DesignFixture f;
        f.openNew();
        f.tool(tool);
        QCOMPARE(f.view()->tool(), tool);
        QCOMPARE(f.canvas()->cursor().shape(), Qt::CrossCursor);
        f.press(f.at(from));
        f.moveTo(f.at((from + to) / 2));
        // Nothing is written while the drag goes on.
        QCOMPARE(f.stored(), QString());
        f.moveTo(f.at(to));
        f.release(f.at(to));
        if (type.isEmpty()) {
            QVERIFY(f.view()->elements().isEmpty());
            QCOMPARE(f.view()->tool(), tool); // nothing made: the tool stays
            QCOMPARE(f.stored(), QString());
            return;
        }
        QCOMPARE(f.view()->elements().size(), 1);
        const DesignElement e = f.view()->elements().first();
        QCOMPARE(e.type, type);
        QCOMPARE(QRectF(e.x, e.y, e.width, e.height), geometry);
        QCOMPARE(e.name, type + QStringLiteral(" 1"));
        QCOMPARE(f.view()->selectedId(), e.id);
        QCOMPARE(f.view()->tool(), DesignTool::select);
        QVERIFY(f.panel() && f.panel()->isVisible());
        // Written at once, whole.
        QCOMPARE(f.storedElements(), f.view()->elements());
    }

    void textToolAsksForTheText()
    {
        DesignFixture f;
        f.openNew();
        f.key(Qt::Key_T);
        QCOMPARE(f.view()->tool(), DesignTool::text);
        f.drag(f.at(QPointF(200, 100)), f.at(QPointF(260, 160)));
        QTRY_VERIFY(f.textDialog());
        auto* field = f.textDialog()->findChild<ImeLineEdit*>("designTextDialogField");
        QVERIFY(field && field->hasFocus());
        QCOMPARE(field->placeholderText(), QStringLiteral("텍스트를 입력하세요"));
        // A syllable still being composed is part of the text when "추가" is clicked.
        typeText(field, QStringLiteral("안녕"));
        QInputMethodEvent compose(QStringLiteral("하"), {});
        QApplication::sendEvent(field, &compose);
        f.click(f.textDialog()->findChild<QPushButton*>("designTextAdd"));
        QTRY_VERIFY(!f.textDialog());
        QCOMPARE(f.view()->elements().size(), 1);
        const DesignElement t = f.view()->elements().first();
        QCOMPARE(t.text, QStringLiteral("안녕하"));
        QCOMPARE(t.name, QStringLiteral("텍스트 1"));
        QCOMPARE(QRectF(t.x, t.y, t.width, t.height), QRectF(140, 88, 200, 40));
        QCOMPARE(f.view()->tool(), DesignTool::select);
        QCOMPARE(f.storedElements(), f.view()->elements());

        // Cancelled, or dismissed by a click outside: nothing added, the select tool back.
        for (const bool outside : {false, true}) {
            f.key(Qt::Key_T);
            f.drag(f.at(QPointF(50, 300)), f.at(QPointF(50, 300)));
            QTRY_VERIFY(f.textDialog());
            typeText(f.textDialog()->findChild<ImeLineEdit*>("designTextDialogField"), QStringLiteral("x"));
            if (outside) {
                QWidget* barrier = f.textDialog()->parentWidget();
                QTest::mouseClick(barrier, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                f.flush();
            } else {
                f.click(f.textDialog()->findChild<QPushButton*>("designTextCancel"));
            }
            QTRY_VERIFY(!f.textDialog());
            QCOMPARE(f.view()->elements().size(), 1);
            QCOMPARE(f.view()->tool(), DesignTool::select);
        }
        // Enter in the field adds; spaces alone are a text.
        f.key(Qt::Key_T);
        f.drag(f.at(QPointF(50, 300)), f.at(QPointF(50, 300)));
        QTRY_VERIFY(f.textDialog());
        auto* second = f.textDialog()->findChild<ImeLineEdit*>("designTextDialogField");
        QTest::keyClicks(second, "  ");
        QTest::keyClick(second, Qt::Key_Return);
        f.flush();
        QCOMPARE(f.view()->elements().size(), 2);
        QCOMPARE(f.view()->elements().last().name, QStringLiteral("텍스트 2"));
    }

    void selectMoveResizeAndWhenItSaves()
    {
        DesignFixture f;
        const DesignElement a = shape("rect", 100, 100, 100, 100, "a");
        const DesignElement b = shape("ellipse", 400, 100, 80, 80, "b");
        f.openWith(documentOf({a, b}));
        QCOMPARE(f.view()->elements().size(), 2);
        QVERIFY(!f.panel());

        // Press on b and drag: selected and moved in one go, saved only at the end.
        const QString before = f.stored();
        f.press(f.at(QPointF(440, 140)));
        QCOMPARE(f.view()->selectedId(), b.id);
        f.moveTo(f.at(QPointF(460, 150)));
        f.moveTo(f.at(QPointF(470, 160)));
        QCOMPARE(f.view()->elements()[1].x, 430.0);
        QCOMPARE(f.stored(), before);
        f.release(f.at(QPointF(470, 160)));
        QCOMPARE(f.storedElements()[1].x, 430.0);
        QCOMPARE(f.storedElements()[1].y, 120.0);

        // A click that only selects saves as the end of a move.
        const auto stamp = f.storedAt();
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QCOMPARE(f.view()->selectedId(), a.id);
        QVERIFY(f.storedAt() != stamp || f.stored() == documentOf(f.view()->elements()));
        QCOMPARE(f.panel()->elementId(), a.id);

        // The bottom-right handle, dragged far past the top-left: 4 x 4 in place.
        f.press(f.at(QPointF(200, 200)));
        QCOMPARE(f.canvas()->resizeHandle(), 7);
        f.moveTo(f.at(QPointF(120, 120)));
        QCOMPARE(f.stored(), documentOf({a, f.view()->elements()[1]}));
        f.moveTo(f.at(QPointF(50, 50)));
        f.release(f.at(QPointF(50, 50)));
        const DesignElement resized = f.view()->elements()[0];
        QCOMPARE(QRectF(resized.x, resized.y, resized.width, resized.height), QRectF(100, 100, 4, 4));
        QCOMPARE(f.storedElements()[0].width, 4.0);

        // Zoomed in, a move of 100 pixels is 100 / zoom units.
        for (int i = 0; i < 8; ++i)
            f.wheel(QPoint(0, 0), 120);
        const double zoom = f.canvas()->viewport().zoom;
        QCOMPARE(f.view()->toolbar()->zoomLabel()->text(), QStringLiteral("214%"));
        const QPoint grip = f.at(QPointF(440, 140));
        f.drag(grip, grip + QPoint(100, 0));
        QCOMPARE(f.view()->selectedId(), b.id);
        QVERIFY(std::abs(f.view()->elements()[1].x - (430 + 100 / zoom)) < 1e-9);
        f.canvas()->resetView();
        QCOMPARE(f.view()->toolbar()->zoomLabel()->text(), QStringLiteral("100%"));

        // A click on empty canvas clears the selection and the panel.
        f.drag(f.at(QPointF(700, 400)), f.at(QPointF(700, 400)));
        QVERIFY(f.view()->selectedId().isEmpty());
        QVERIFY(!f.panel());
    }

    void panAndZoomAreNeverSaved()
    {
        DesignFixture f;
        f.openWith(documentOf({shape("rect", 100, 100, 100, 100)}));
        const QString before = f.stored();
        const auto stamp = f.storedAt();
        // Select tool on empty canvas pans; so does the hand tool; so does Space with a drawing tool.
        f.drag(QPoint(600, 400), QPoint(650, 420));
        QCOMPARE(f.canvas()->viewport().pan, QPointF(50, 20));
        f.key(Qt::Key_H);
        QCOMPARE(f.canvas()->cursor().shape(), Qt::OpenHandCursor);
        f.press(QPoint(150, 150)); // over the element: the hand pans all the same
        QCOMPARE(f.canvas()->cursor().shape(), Qt::ClosedHandCursor);
        f.moveTo(QPoint(160, 150));
        f.release(QPoint(160, 150));
        QCOMPARE(f.canvas()->viewport().pan, QPointF(60, 20));
        f.key(Qt::Key_R);
        QTest::keyPress(f.view(), Qt::Key_Space);
        QVERIFY(f.view()->spaceHeld());
        QCOMPARE(f.canvas()->cursor().shape(), Qt::OpenHandCursor);
        f.drag(QPoint(300, 300), QPoint(290, 300));
        QTest::keyRelease(f.view(), Qt::Key_Space);
        QVERIFY(!f.view()->spaceHeld());
        QCOMPARE(f.canvas()->viewport().pan, QPointF(50, 20));
        QCOMPARE(f.view()->elements().size(), 1); // panned, not drawn
        QCOMPARE(f.view()->tool(), DesignTool::rect);

        // Wheel: down zooms out about the pointer, within 10 % and 1000 %.
        f.canvas()->resetView();
        const QPoint pointer(320, 240);
        for (int i = 0; i < 10; ++i)
            f.wheel(pointer, -120);
        QCOMPARE(f.view()->toolbar()->zoomLabel()->text(), QStringLiteral("35%"));
        for (int i = 0; i < 40; ++i)
            f.wheel(pointer, -120);
        QCOMPARE(f.view()->toolbar()->zoomLabel()->text(), QStringLiteral("10%"));
        for (int i = 0; i < 80; ++i)
            f.wheel(pointer, 120);
        QCOMPARE(f.view()->toolbar()->zoomLabel()->text(), QStringLiteral("1000%"));
        QCOMPARE(f.stored(), before);
        QCOMPARE(f.storedAt(), stamp);
        // The wheel has just turned: frames are scaled pictures until it rests, then full again.
        QVERIFY(f.canvas()->isZooming());
        QTRY_VERIFY(!f.canvas()->isZooming());
        f.canvas()->repaint();
        QVERIFY(!f.canvas()->painter().lastFrameWasInterim());
        f.click(f.view()->toolbar()->resetButton());
        QCOMPARE(f.canvas()->viewport().zoom, 1.0);
        QCOMPARE(f.canvas()->viewport().pan, QPointF());
    }

    // Opening the page from the main screen (after a start, or from a sidebar row, which takes no
    // focus) gives the canvas the keyboard: a tool key works at once.
    void toolKeysWorkAsSoonAsThePageOpens()
    {
        DesignFixture f;
        f.openWith(documentOf({}));
        const QString other = createPage(*f.provider, PageType::note).id;
        f.provider->navigateToPage(other);
        f.flush();
        f.window->mainScreen()->setFocus();
        f.provider->navigateToPage(f.pageId);
        f.flush();
        QTRY_VERIFY(f.view() && (f.view()->isAncestorOf(QApplication::focusWidget()) || f.view()->hasFocus()));
        f.key(Qt::Key_R);
        QCOMPARE(f.view()->tool(), DesignTool::rect);
    }

    // A click on the page's row in the sidebar, while a note page's field has the keyboard: the rows
    // take no focus, and the field goes with the note page, so the keyboard lands elsewhere in the
    // window. The canvas takes it: R and a drag draw a rectangle.
    void toolKeysWorkAfterOpeningFromTheSidebar()
    {
        DesignFixture f;
        f.openWith(documentOf({}));
        const QString other = createPage(*f.provider, PageType::note).id;
        f.provider->navigateToPage(other);
        f.flush();
        auto* title = f.find(QStringLiteral("titleField"));
        QVERIFY(title && title->isVisible());
        f.moveAndClick(title);
        QTRY_VERIFY(title->hasFocus());
        auto* tree = f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
        QVERIFY(tree);
        QTRY_VERIFY(!tree->sidebarModel().indexesOf(f.pageId).isEmpty());
        const QModelIndex row = tree->sidebarModel().indexesOf(f.pageId).last();
        const QPoint at = tree->rowGeometry(row).title().center();
        QTest::mouseMove(tree->viewport(), QPoint(0, 0));
        QTest::mouseMove(tree->viewport(), at);
        f.click(tree->viewport(), at);
        QTRY_VERIFY(f.view() && f.view()->isVisible());
        f.flush();
        f.key(Qt::Key_R);
        QCOMPARE(f.view()->tool(), DesignTool::rect);
        f.drag(f.at(QPointF(100, 100)), f.at(QPointF(200, 160)));
        QCOMPARE(f.storedElements().size(), 1);
        QCOMPARE(f.storedElements()[0].type, QStringLiteral("rect"));
    }

    // Two elements of a hand-edited file that share an id are two elements: deleting one keeps the
    // other.
    void elementsSharingAnIdStayApart()
    {
        DesignFixture f;
        const DesignElement a = shape("rect", 100, 100, 100, 100, "a");
        DesignElement b = shape("rect", 400, 100, 100, 100, "b");
        b.id = a.id;
        f.openWith(documentOf({a, b}));
        QCOMPARE(f.view()->elements().size(), 2);
        QVERIFY(f.view()->elements()[0].id != f.view()->elements()[1].id);
        f.drag(f.at(QPointF(450, 150)), f.at(QPointF(450, 150)));
        f.key(Qt::Key_Delete);
        QCOMPARE(f.storedElements().size(), 1);
        QCOMPARE(f.storedElements()[0].name, QStringLiteral("a"));
    }

    // The panel's texts take a new theme while it is open.
    void panelFollowsTheTheme()
    {
        DesignFixture f;
        f.openWith(documentOf({shape("rect", 100, 100, 100, 100, "a")}));
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QVERIFY(f.panel());
        f.provider->setTheme(QStringLiteral("dark"));
        f.flush();
        auto* title = f.panel()->findChild<QLabel*>(QStringLiteral("designPanelTitle"));
        const QImage shot = title->grab().toImage();
        int bright = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                bright += QColor(shot.pixel(x, y)).lightness() > 170 ? 1 : 0;
        QVERIFY2(bright > 10, "the heading is drawn dark on the dark panel");
    }

    // Text written with the default ink can be read on the canvas of either theme, whichever theme it
    // was written in; a colour chosen for it stays as chosen.
    void textInkFollowsTheTheme_data()
    {
        QTest::addColumn<QString>("writtenIn");
        QTest::addColumn<QString>("shownIn");
        QTest::addColumn<quint32>("chosen"); // 0: the default ink
        QTest::addColumn<QColor>("expected");
        QTest::newRow("dark, then light") << "dark"
                                          << "light" << 0u << QColor(0x1A, 0x1A, 0x1A);
        QTest::newRow("light, then dark") << "light"
                                          << "dark" << 0u << QColor(0xF0, 0xF0, 0xF0);
        QTest::newRow("chosen blue on light") << "dark"
                                              << "light" << 0xFF2F80EDu << QColor(0x2F, 0x80, 0xED);
        QTest::newRow("chosen red on dark") << "light"
                                            << "dark" << 0xFFEB5757u << QColor(0xEB, 0x57, 0x57);
    }
    void textInkFollowsTheTheme()
    {
        QFETCH(QString, writtenIn);
        QFETCH(QString, shownIn);
        QFETCH(quint32, chosen);
        QFETCH(QColor, expected);
        DesignFixture f;
        f.openNew(writtenIn);
        f.key(Qt::Key_T);
        f.drag(f.at(QPointF(200, 100)), f.at(QPointF(200, 100)));
        QTRY_VERIFY(f.textDialog());
        typeText(f.textDialog()->findChild<ImeLineEdit*>("designTextDialogField"), QStringLiteral("WWWW MMMM"));
        f.click(f.textDialog()->findChild<QPushButton*>("designTextAdd"));
        QTRY_COMPARE(f.storedElements().size(), 1);
        if (chosen)
            f.view()->updateEl([chosen](DesignDocument& d, const QString& id) {
                d.edit(id)->fillColorValue = chosen;
                return true;
            });
        f.key(Qt::Key_Escape);
        f.provider->setTheme(shownIn);
        f.flush();
        // The pixel of the text box (canvas (140, 88), 200 wide) that stands out most from the canvas.
        const QImage shot = f.canvas()->grab().toImage();
        const QColor bg(shot.pixel(f.at(QPointF(130, 80))));
        auto distance = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        QColor ink = bg;
        const QRect box(f.at(QPointF(140, 88)), f.at(QPointF(340, 108)));
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left(); x < box.right(); ++x)
                if (const QColor c(shot.pixel(x, y)); distance(c, bg) > distance(ink, bg))
                    ink = c;
        QVERIFY2(distance(ink, expected) < 90, qPrintable(ink.name()));
    }

    // In a small window with the sidebar open, the properties panel stays inside the window.
    void panelFitsASmallWindow()
    {
        DesignFixture f;
        f.openWith(documentOf({shape("rect", 100, 100, 100, 100, "a")}));
        f.window->resize(800, 600);
        f.flush();
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QVERIFY(f.panel() && f.panel()->isVisible());
        f.flush();
        const QRect panel(f.panel()->mapTo(f.window.get(), QPoint(0, 0)), f.panel()->size());
        QVERIFY2(panel.right() < f.window->width(), qPrintable(QString::number(panel.right())));
        QVERIFY(f.canvas()->width() >= 100);
    }

    void keys()
    {
        DesignFixture f;
        const DesignElement a = shape("rect", 100, 100, 100, 100, "a");
        f.openWith(documentOf({a}));
        // Tool keys, with or without modifiers.
        const QList<std::pair<int, DesignTool>> keys{{Qt::Key_O, DesignTool::ellipse}, {Qt::Key_L, DesignTool::line},
                                                     {Qt::Key_H, DesignTool::hand},    {Qt::Key_T, DesignTool::text},
                                                     {Qt::Key_R, DesignTool::rect},    {Qt::Key_V, DesignTool::select}};
        for (const auto& [key, tool] : keys) {
            f.key(key);
            QCOMPARE(f.view()->tool(), tool);
            QVERIFY(f.view()->toolbar()->toolButton(tool)->property("active").toBool());
        }
        // Escape clears the selection and goes back to select; Delete with nothing selected does nothing.
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        f.key(Qt::Key_R);
        f.key(Qt::Key_Escape);
        QVERIFY(f.view()->selectedId().isEmpty());
        QCOMPARE(f.view()->tool(), DesignTool::select);
        f.key(Qt::Key_Delete);
        QCOMPARE(f.view()->elements().size(), 1);

        // Selected, with the keyboard in the name field: T types, Backspace deletes a letter.
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        ImeLineEdit* name = f.panel()->nameField();
        name->setFocus();
        name->end(false);
        f.key(Qt::Key_T);
        QCOMPARE(f.view()->tool(), DesignTool::select);
        QCOMPARE(name->text(), QStringLiteral("at"));
        QCOMPARE(f.view()->elements()[0].name, QStringLiteral("at"));
        QCOMPARE(f.storedElements()[0].name, QStringLiteral("at"));
        f.key(Qt::Key_Backspace);
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.view()->elements().size(), 1);
        QCOMPARE(f.view()->elements()[0].name, QString()); // empty is allowed
        f.key(Qt::Key_Escape);
        QCOMPARE(f.view()->selectedId(), a.id); // Escape in the field is the field's

        // A press on the canvas gives the keyboard back to the canvas: Backspace deletes the element.
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QVERIFY(!name || !name->hasFocus());
        f.key(Qt::Key_Backspace);
        QVERIFY(f.view()->elements().isEmpty());
        QVERIFY(!f.panel());
        QVERIFY(f.storedElements().isEmpty());
    }

    // Backspace, a move and a burst of panel edits are each one step of Ctrl+Z, which the canvas shows
    // at once; the name field keeps its own Ctrl+Z.
    void undoOnTheCanvas()
    {
        DesignFixture f;
        const DesignElement a = shape("rect", 100, 100, 100, 100, "a");
        const DesignElement b = shape("ellipse", 400, 100, 100, 100, "b");
        f.openWith(documentOf({a, b}));
        const QString original = f.stored();
        f.drag(f.at(QPointF(450, 150)), f.at(QPointF(450, 150)));
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.view()->elements().size(), 1);
        // Looking far away: the element that comes back is brought into view.
        f.canvas()->reveal(QRectF(20000, 20000, 10, 10));
        QVERIFY(!f.canvas()->rect().contains(f.at(QPointF(450, 150))));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->elements().size(), 2);
        QVERIFY(f.canvas()->rect().contains(f.at(QPointF(450, 150))));
        f.canvas()->resetView();
        QCOMPARE(f.stored(), original);
        QCOMPARE(f.toast(), QStringLiteral("요소 삭제를 취소했습니다"));

        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(250, 250)));
        QCOMPARE(f.view()->elements()[0].x, 200.0);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->elements()[0].x, 100.0);
        QCOMPARE(f.stored(), original);
        f.key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.view()->elements()[0].x, 200.0);
        QCOMPARE(f.toast(), QStringLiteral("이동을 다시 실행했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier);

        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        ImeLineEdit* name = f.panel()->nameField();
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("bc"));
        QCOMPARE(f.view()->elements()[0].name, QStringLiteral("abc"));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(name->text().size() < 3);
        QCOMPARE(f.view()->elements().size(), 2);
        // Back on the canvas, one Ctrl+Z takes the whole name back.
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->elements()[0].name, QStringLiteral("a"));
        QCOMPARE(f.stored(), original);
    }

    void compositionIsKeptWhenTheSelectionMoves()
    {
        DesignFixture f;
        DesignElement t = shape("text", 100, 100, 200, 40, "a");
        t.text = QStringLiteral("글");
        const DesignElement b = shape("rect", 400, 100, 100, 100, "b");
        f.openWith(documentOf({t, b}));
        f.drag(f.at(QPointF(150, 110)), f.at(QPointF(150, 110)));
        QCOMPARE(f.view()->selectedId(), t.id);
        // A syllable still being composed in the name field, then a click on another element.
        ImeLineEdit* name = f.panel()->nameField();
        name->setFocus();
        name->end(false);
        QInputMethodEvent compose(QStringLiteral("한"), {});
        QApplication::sendEvent(name, &compose);
        f.drag(f.at(QPointF(450, 150)), f.at(QPointF(450, 150)));
        QCOMPARE(f.view()->selectedId(), b.id);
        QCOMPARE(f.view()->elements()[0].name, QStringLiteral("a한"));
        QCOMPARE(f.storedElements()[0].name, QStringLiteral("a한"));
        QCOMPARE(f.view()->elements()[1].name, QStringLiteral("b"));

        // The content field, then the layer list choosing another element.
        DesignLayerView* rows = f.view()->layerList()->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(1).center());
        f.flush();
        QCOMPARE(f.view()->selectedId(), t.id);
        ImeLineEdit* content = f.panel()->contentField();
        content->setFocus();
        content->end(false);
        QInputMethodEvent more(QStringLiteral("씨"), {});
        QApplication::sendEvent(content, &more);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(0).center());
        f.flush();
        QCOMPARE(f.view()->elements()[0].text, QStringLiteral("글씨"));
        // And a syllable left in a field when the page is left.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(1).center());
        f.flush();
        f.panel()->nameField()->setFocus();
        QInputMethodEvent last(QStringLiteral("끝"), {});
        QApplication::sendEvent(f.panel()->nameField(), &last);
        f.provider->navigateToPage(rootPages(f.provider->store()).last().id);
        QTRY_VERIFY(!f.view());
        QCOMPARE(f.storedElements()[0].name.right(1), QStringLiteral("끝"));
    }

    void panelFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        QTest::newRow("W 2 -> 4") << "rect"
                                  << "W"
                                  << "2"
                                  << "width" << 4.0;
        QTest::newRow("H 250") << "rect"
                               << "H"
                               << "250"
                               << "height" << 250.0;
        QTest::newRow("X -50") << "rect"
                               << "X"
                               << "-50"
                               << "x" << -50.0;
        QTest::newRow("Y with spaces and exponent") << "rect"
                                                    << "Y"
                                                    << " 1.5e2 "
                                                    << "y" << 150.0;
        QTest::newRow("stroke 25 -> 20") << "rect"
                                         << "선 두께"
                                         << "25"
                                         << "strokeWidth" << 20.0;
        QTest::newRow("radius -5 -> 0") << "rect"
                                        << "모서리 반경"
                                        << "-5"
                                        << "cornerRadius" << 0.0;
        QTest::newRow("font 3 -> 6") << "text"
                                     << "폰트 크기"
                                     << "3"
                                     << "fontSize" << 6.0;
        QTest::newRow("letters ignored") << "rect"
                                         << "X"
                                         << "abc"
                                         << "x" << 12.5;
        QTest::newRow("line W 60 points right") << "line"
                                                << "W"
                                                << "60"
                                                << "width" << 60.0;
    }
    void panelFields()
    {
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(double, expected);
        DesignFixture f;
        DesignElement e = shape(type, 12.5, 20, type == QLatin1String("line") ? -60 : 100, 80);
        e.text = QStringLiteral("글");
        f.openWith(documentOf({e}));
        // Selected from the layer list.
        DesignLayerView* rows = f.view()->layerList()->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(0).center());
        f.flush();
        QVERIFY(f.panel());
        QCOMPARE(f.panel()->numberField("X")->edit()->text(), QStringLiteral("13")); // 12.5 rounds away from 0
        QCOMPARE(f.panel()->numberField("W")->edit()->text(), QStringLiteral("%1").arg(std::abs(e.width)));
        QCOMPARE(f.panel()->numberField("모서리 반경") != nullptr, type == QLatin1String("rect"));
        QCOMPARE(f.panel()->numberField("폰트 크기") != nullptr, type == QLatin1String("text"));
        QCOMPARE(f.panel()->fillGrid() != nullptr, type != QLatin1String("line"));
        const QString before = f.stored();
        f.enterNumber(caption, input);
        const DesignElement now = f.view()->elements()[0];
        const QHash<QString, double> values{{"x", now.x},
                                            {"y", now.y},
                                            {"width", now.width},
                                            {"height", now.height},
                                            {"strokeWidth", now.strokeWidth},
                                            {"cornerRadius", now.cornerRadius},
                                            {"fontSize", now.fontSize}};
        QCOMPARE(values.value(field), expected);
        if (input == QLatin1String("abc")) {
            QCOMPARE(f.stored(), before);
            QVERIFY(f.panel()->numberField(caption)->rejected());
        } else {
            QCOMPARE(f.storedElements()[0], now);
            // The field shows the value as applied, also when the clamp left it as it was.
            QCOMPARE(f.panel()->numberField(caption)->edit()->text(), QString::number(expected));
        }
    }

    void coloursOpacityAndDelete()
    {
        DesignFixture f;
        DesignElement e = shape("rect", 10, 10, 100, 80);
        e.fillColorValue = 0x00FFFFFF;
        DesignElement black = shape("rect", 300, 10, 100, 80);
        black.fillColorValue = 0x00000000;
        f.openWith(documentOf({e, black}));
        f.drag(f.at(QPointF(50, 50)), f.at(QPointF(50, 50)));
        DesignColorGrid* fill = f.panel()->fillGrid();
        QCOMPARE(fill->current(), 0x00FFFFFFu); // the transparent swatch is the current one
        QTest::mouseClick(fill, Qt::LeftButton, Qt::NoModifier, fill->swatchRect(6).center());
        f.flush();
        QCOMPARE(f.view()->elements()[0].fillColorValue, 0xFFEB5757u);
        QCOMPARE(f.storedElements()[0].fillColorValue, 0xFFEB5757u);
        DesignColorGrid* stroke = f.panel()->strokeGrid();
        QTest::mouseClick(stroke, Qt::LeftButton, Qt::NoModifier, stroke->swatchRect(0).center());
        f.flush();
        QCOMPARE(f.storedElements()[0].strokeColorValue, 0x00FFFFFFu);

        // Every step of the slider is applied and saved, with the label following.
        QSlider* slider = f.panel()->opacitySlider();
        QCOMPARE(f.panel()->opacityLabel()->text(), QStringLiteral("불투명도  100%"));
        slider->setValue(slider->maximum() / 2);
        f.flush();
        QCOMPARE(f.view()->elements()[0].opacity, 0.5);
        QCOMPARE(f.storedElements()[0].opacity, 0.5);
        QCOMPARE(f.panel()->opacityLabel()->text(), QStringLiteral("불투명도  50%"));

        f.click(f.panel()->deleteButton());
        QCOMPARE(f.view()->elements().size(), 1);
        QCOMPARE(f.storedElements().size(), 1);
        QVERIFY(!f.panel());
        // Transparent black is no swatch of the palette: none is marked.
        f.drag(f.at(QPointF(350, 50)), f.at(QPointF(350, 50)));
        QCOMPARE(f.panel()->fillGrid()->current(), 0x00000000u);
    }

    void layerListHidesAndSelects()
    {
        DesignFixture f;
        const DesignElement bottom = shape("rect", 100, 100, 100, 100, "bottom");
        const DesignElement top = shape("ellipse", 120, 120, 40, 40, "top");
        f.openWith(documentOf({bottom, top}));
        DesignLayerView* rows = f.view()->layerList()->rows();
        QCOMPARE(rows->elementIndexOfRow(0), 1); // the topmost first
        QCOMPARE(rows->elementIndexOfRow(1), 0);

        // The eye hides "top": gone from hit tests, saved, the selection unchanged.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->eyeRect(0).center());
        f.flush();
        QVERIFY(!f.view()->elements()[1].visible);
        QVERIFY(!f.storedElements()[1].visible);
        QVERIFY(f.view()->selectedId().isEmpty());
        f.drag(f.at(QPointF(140, 140)), f.at(QPointF(140, 140)));
        QCOMPARE(f.view()->selectedId(), bottom.id);

        // A hidden element can be selected from the list; its handles still resize it.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(0).center());
        f.flush();
        QCOMPARE(f.view()->selectedId(), top.id);
        QCOMPARE(f.view()->tool(), DesignTool::select);
        f.drag(f.at(QPointF(160, 160)), f.at(QPointF(180, 170)));
        QCOMPARE(f.view()->elements()[1].width, 60.0);
        QCOMPARE(f.view()->elements()[1].height, 50.0);

        // Leaving the page and coming back: still hidden.
        const QString other = rootPages(f.provider->store()).last().id;
        f.provider->navigateToPage(other);
        QTRY_VERIFY(!f.view());
        f.provider->navigateToPage(f.pageId);
        QTRY_VERIFY(f.view());
        QVERIFY(!f.view()->elements()[1].visible);
        QCOMPARE(f.view()->elements()[1].width, 60.0);
        QVERIFY(f.view()->selectedId().isEmpty());
        QCOMPARE(f.canvas()->viewport().zoom, 1.0);
    }

    // What each row of the layer list shows, read from the rows as painted and as clicked: the
    // topmost element first, a hidden one in the muted colour, and a click on a row opens that
    // element's properties under its name.
    void layerRowsShowTheElementsTopFirst()
    {
        DesignFixture f;
        DesignElement bottom = shape("rect", 100, 100, 100, 100, "아래");
        DesignElement middle = shape("ellipse", 300, 100, 60, 60, "가운데");
        middle.visible = false;
        const DesignElement top = shape("text", 100, 300, 80, 30, "위");
        f.openWith(documentOf({bottom, middle, top}));
        DesignLayerView* rows = f.view()->layerList()->rows();
        const AppTheme& theme = AppTheme::of(rows);
        const QImage painted = rows->viewport()->grab().toImage();
        // How many pixels of the row's name are in each colour (the name's start, left of the eye).
        auto inkOf = [&](int row, const QColor& ink) {
            const QRect r = rows->rowRect(row);
            const QRect text(r.left() + 28, r.top() + 4, 80, r.height() - 8);
            int n = 0;
            const double dpr = painted.devicePixelRatio();
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x) {
                    const QColor c = painted.pixelColor(int(x * dpr), int(y * dpr));
                    if (qAbs(c.red() - ink.red()) < 24 && qAbs(c.green() - ink.green()) < 24 &&
                        qAbs(c.blue() - ink.blue()) < 24)
                        ++n;
                }
            return n;
        };
        QVERIFY(theme.primaryText != theme.secondaryText);
        QVERIFY(inkOf(0, theme.primaryText) > 0);
        QVERIFY(inkOf(1, theme.secondaryText) > 0);
        QCOMPARE(inkOf(1, theme.primaryText), 0); // the hidden one is muted
        QVERIFY(inkOf(2, theme.primaryText) > 0);
        QVERIFY(rows->viewport()->rect().contains(rows->rowRect(2))); // all three rows in view

        QStringList names;
        for (int row = 0; row < 3; ++row) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(row).center());
            f.flush();
            QVERIFY(f.panel());
            names << f.panel()->nameField()->text();
        }
        QCOMPARE(names, (QStringList{"위", "가운데", "아래"}));
    }

    // A hidden element picked from the layer list and dragged by its handle stays hidden while it
    // changes: only its selection frame follows the pointer; once let go it is stored resized, and
    // still hidden.
    void hiddenElementWhileDragged()
    {
        DesignFixture f;
        DesignElement hidden = shape("rect", 100, 100, 120, 120, "숨김");
        hidden.visible = false;
        hidden.fillColorValue = 0xFF00FF00;
        hidden.strokeColorValue = 0xFF00FF00;
        f.openWith(documentOf({hidden}));
        DesignLayerView* rows = f.view()->layerList()->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(0).center());
        f.flush();
        QCOMPARE(f.view()->selectedId(), hidden.id);
        auto greenIn = [&](QRectF canvasRect) {
            const QImage frame = f.canvas()->grab().toImage();
            const double dpr = frame.devicePixelRatio();
            const QRect r(f.at(canvasRect.topLeft()), f.at(canvasRect.bottomRight()));
            int n = 0;
            for (int y = r.top() + 10; y < r.bottom() - 10; y += 3)
                for (int x = r.left() + 10; x < r.right() - 10; x += 3) {
                    const QColor c = frame.pixelColor(int(x * dpr), int(y * dpr));
                    if (c.green() > 200 && c.red() < 80 && c.blue() < 80)
                        ++n;
                }
            return n;
        };
        // The bottom-right handle pressed and moved: a drag of the hidden element.
        f.press(f.at(QPointF(220, 220)));
        f.moveTo(f.at(QPointF(240, 230)));
        f.moveTo(f.at(QPointF(260, 250)));
        QCOMPARE(f.view()->liveId(), hidden.id);
        QCOMPARE(f.view()->elements()[0].width, 160.0);
        QCOMPARE(greenIn(QRectF(100, 100, 160, 150)), 0);
        f.release(f.at(QPointF(260, 250)));
        QVERIFY(f.view()->liveId().isEmpty());
        QCOMPARE(greenIn(QRectF(100, 100, 160, 150)), 0);
        QCOMPARE(f.storedElements()[0].width, 160.0);
        QCOMPARE(f.storedElements()[0].height, 150.0);
        QVERIFY(!f.storedElements()[0].visible);
        // Shown again from its row: the same place is green now, so the frames above could tell.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->eyeRect(0).center());
        f.flush();
        QVERIFY(f.storedElements()[0].visible);
        QVERIFY(greenIn(QRectF(100, 100, 160, 150)) > 0);
    }

    // The layer list of a drawing taller than it: the keyboard moves the selection row by row and to
    // either end, bringing the row into view; a click on a row scrolled into view picks its element;
    // the eye of a row far down hides its element; Delete typed in the list removes the selected one.
    void layerListKeysOnALongDrawing()
    {
        DesignFixture f;
        QList<DesignElement> elements;
        for (int i = 0; i < 300; ++i)
            elements << shape("rect", 10 + i, 10, 20, 20, QStringLiteral("도형 %1").arg(i));
        f.openWith(documentOf(elements));
        DesignLayerView* rows = f.view()->layerList()->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(1).center());
        f.flush();
        QCOMPARE(f.view()->selectedId(), elements[298].id);
        QVERIFY(rows->hasFocus());
        struct Step
        {
            Qt::Key key;
            int element;
        };
        const Step steps[] = {{Qt::Key_Down, 297}, {Qt::Key_Up, 298}, {Qt::Key_Up, 299},  {Qt::Key_Up, 299},
                              {Qt::Key_End, 0},    {Qt::Key_Up, 1},   {Qt::Key_Home, 299}};
        for (const Step& step : steps) {
            QTest::keyClick(rows, step.key);
            f.flush();
            QCOMPARE(f.view()->selectedId(), elements[step.element].id);
            const int row = 299 - step.element;
            QVERIFY2(rows->viewport()->rect().contains(rows->rowRect(row)), qPrintable(QString::number(row)));
        }
        QTest::keyClick(rows, Qt::Key_End);
        f.flush();
        // The second row from the bottom, clicked where it now is: element 1.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(298).center());
        f.flush();
        QCOMPARE(f.view()->selectedId(), elements[1].id);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->eyeRect(299).center());
        f.flush();
        QVERIFY(!f.storedElements()[0].visible);
        QCOMPARE(f.view()->selectedId(), elements[1].id);
        QTest::keyClick(rows, Qt::Key_Delete);
        f.flush();
        QCOMPARE(f.storedElements().size(), 299);
        QCOMPARE(f.storedElements()[1].id, elements[2].id);
        QVERIFY(f.view()->selectedId().isEmpty());
        QCOMPARE(rows->model()->rowCount(), 299);
    }

    // The opacity slider held down and moved: the element changes with the handle (only it is live
    // meanwhile), the value where it is let go is stored, and the whole drag is one step of the history.
    void opacityDraggedWithTheSliderHeld()
    {
        DesignFixture f;
        const DesignElement e = shape("rect", 100, 100, 100, 100);
        f.openWith(documentOf({e}));
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QSlider* slider = f.panel()->opacitySlider();
        QCOMPARE(slider->value(), slider->maximum());
        const qsizetype steps = f.provider->history().undoCount();
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint start = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
        QVERIFY(slider->isSliderDown());
        QCOMPARE(f.view()->liveId(), e.id);
        const QPoint middle(start.x() - slider->width() / 4, start.y());
        QTest::mouseMove(slider, middle);
        const QPoint end(start.x() - slider->width() / 2, start.y());
        QTest::mouseMove(slider, end);
        QVERIFY(slider->value() < slider->maximum() && slider->value() > 0);
        const double held = double(slider->value()) / slider->maximum();
        QCOMPARE(f.view()->elements()[0].opacity, held);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, end);
        f.flush();
        QVERIFY(!slider->isSliderDown());
        QVERIFY(f.view()->liveId().isEmpty());
        QCOMPARE(f.view()->elements()[0].opacity, held);
        QCOMPARE(f.storedElements()[0].opacity, held);
        QCOMPARE(f.panel()->opacityLabel()->text(), QStringLiteral("불투명도  %1%").arg(qRound(held * 100)));
        QCOMPARE(f.provider->history().undoCount(), steps + 1);
        // One undo takes the whole drag back.
        QVERIFY(f.provider->undo());
        f.flush();
        QCOMPARE(f.storedElements()[0].opacity, 1.0);
        QTRY_COMPARE(f.view()->elements()[0].opacity, 1.0);
    }

    // The colour grids and the opacity slider are Tab stops worked with the arrow keys; a fill swatch,
    // a stroke swatch and an opacity change made within a second are three steps of the history.
    void panelColoursAndOpacityFromTheKeyboard()
    {
        DesignFixture f;
        f.openWith(documentOf({shape("rect", 100, 100, 100, 100)}));
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        DesignPropertiesPanel* panel = f.panel();
        QVERIFY(panel);
        // Tab from the name field reaches both grids and then, past the stroke width, the slider.
        QList<QWidget*> reached;
        panel->nameField()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 12 && !reached.contains(panel->opacitySlider()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(panel->fillGrid()));
        QVERIFY(reached.contains(panel->strokeGrid()));
        QVERIFY(reached.contains(panel->opacitySlider()));

        const qsizetype steps = f.provider->history().undoCount();
        // The fill grid's ring starts on the current colour (E3ECFB); Left and Enter choose the
        // swatch before it.
        panel->fillGrid()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel->fillGrid(), Qt::Key_Left);
        QTest::keyClick(panel->fillGrid(), Qt::Key_Return);
        f.flush();
        QCOMPARE(f.storedElements()[0].fillColorValue, 0xFF2D9CDBu);
        QTest::mouseClick(panel->strokeGrid(), Qt::LeftButton, Qt::NoModifier,
                          panel->strokeGrid()->swatchRect(6).center());
        f.flush();
        QCOMPARE(f.storedElements()[0].strokeColorValue, 0xFFEB5757u);
        panel->opacitySlider()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(panel->opacitySlider(), Qt::Key_Left);
        f.flush();
        QCOMPARE(f.storedElements()[0].opacity, 0.97);
        QCOMPARE(f.provider->history().undoCount(), steps + 3);
        QVERIFY(f.provider->undo());
        f.flush();
        QCOMPARE(f.storedElements()[0].opacity, 1.0);
        QCOMPARE(f.storedElements()[0].strokeColorValue, 0xFFEB5757u);
        QVERIFY(f.provider->undo());
        f.flush();
        QCOMPARE(f.storedElements()[0].strokeColorValue, 0xFF2F80EDu);
        QCOMPARE(f.storedElements()[0].fillColorValue, 0xFF2D9CDBu);
    }

    void pageWithoutCanvasBlockKeepsWhatIsDrawn()
    {
        DesignFixture f;
        f.openWith(std::nullopt);
        QVERIFY(!getDesignCanvasBlock(f.provider->store(), f.pageId));
        QVERIFY(f.view()->canEdit());
        f.key(Qt::Key_R);
        f.drag(f.at(QPointF(100, 100)), f.at(QPointF(200, 160)));
        QVERIFY(getDesignCanvasBlock(f.provider->store(), f.pageId));
        QCOMPARE(f.storedElements(), f.view()->elements());
        QCOMPARE(f.storedElements().size(), 1);
    }

    void unreadableDrawingIsNeverOverwrittenUnseen()
    {
        DesignFixture f;
        const QString broken = QStringLiteral("{\"elements\":[{\"type\":\"rect\",\"fillColorValue\":1.5}]}");
        f.openWith(broken);
        QVERIFY(f.view()->isUnreadable());
        auto* notice = f.view()->findChild<QWidget*>("designUnreadableNotice");
        QVERIFY(notice && notice->isVisible());
        QVERIFY(f.view()->elements().isEmpty());
        QVERIFY(!f.view()->toolbar()->isEnabled());
        // Keys and the pointer change nothing, and nothing is written.
        f.key(Qt::Key_R);
        f.drag(f.at(QPointF(100, 100)), f.at(QPointF(200, 160)));
        f.key(Qt::Key_Delete);
        QVERIFY(f.view()->elements().isEmpty());
        QCOMPARE(f.stored(), broken);

        // The stored text can be copied as it is.
        f.click(notice->findChild<QPushButton*>("designCopyUnreadable"));
        QCOMPARE(QApplication::clipboard()->text(), broken);

        // Starting over asks first; cancelling keeps everything.
        f.click(notice->findChild<QPushButton*>("designStartOver"));
        QTRY_VERIFY(f.find("confirmDialog"));
        f.click(f.find<QPushButton>("confirmCancel"));
        QVERIFY(f.view()->isUnreadable());
        QCOMPARE(f.stored(), broken);
        f.click(notice->findChild<QPushButton*>("designStartOver"));
        QTRY_VERIFY(f.find("confirmAccept") && f.find("confirmAccept")->isVisible());
        f.click(f.find<QPushButton>("confirmAccept"));
        QVERIFY(!f.view()->isUnreadable());
        QTRY_VERIFY(!f.view()->findChild<QWidget*>("designUnreadableNotice"));
        QVERIFY(f.storedElements().isEmpty());
        QVERIFY(f.stored() != broken);
        f.tool(DesignTool::rect);
        f.drag(f.at(QPointF(100, 100)), f.at(QPointF(200, 160)));
        QCOMPARE(f.storedElements().size(), 1);
    }

    void importWhileOpenLoadsAgain()
    {
        DesignFixture f;
        const DesignElement a = shape("rect", 100, 100, 100, 100, "a");
        f.openWith(documentOf({a}));
        f.drag(f.at(QPointF(150, 150)), f.at(QPointF(150, 150)));
        QCOMPARE(f.view()->selectedId(), a.id);

        // The same page comes back from a file with two elements: the view shows them, and the next
        // change is made to them, not to the older list.
        QString samePage;
        f.import(designWorkspace(&samePage, documentOf({a, shape("ellipse", 400, 100, 50, 50, "b")}), f.pageId));
        f.provider->navigateToPage(f.pageId);
        QTRY_VERIFY(f.view() && f.view()->elements().size() == 2);
        QCOMPARE(f.view()->selectedId(), a.id); // still there, still selected
        f.enterNumber("X", "0");
        QCOMPARE(f.storedElements().size(), 2);
        QCOMPARE(f.storedElements()[0].x, 0.0);

        // A file without the page: the view goes away and nothing is written for it.
        f.import(StorageService::createDefault());
        QVERIFY(!f.provider->store().pages.contains(f.pageId));
        QTRY_VERIFY(!f.view() || !f.view()->isVisible());
        if (DesignContentWidget* left = f.view()) {
            // Whatever still holds it changes nothing: the page is not brought back.
            QVERIFY(!left->canEdit());
            left->addElement(shape("rect", 0, 0, 10, 10));
            QVERIFY(!f.provider->store().pages.contains(f.pageId));
        }
    }

    void painterRules()
    {
        // Opacity is clamped for drawing only: 1.5 draws opaque, -1 draws nothing.
        DesignElement e = shape("rect", 10, 10, 100, 100);
        e.fillColorValue = 0xFFFF0000;
        e.strokeWidth = 0;
        e.opacity = 1.5;
        QCOMPARE(render({e}).pixel(50, 50), 0xFFFF0000u);
        e.opacity = -1;
        const QRgb bg = DesignColors::of(AppTheme::light()).canvasBg.rgba();
        QCOMPARE(render({e}).pixel(50, 50), bg);
        // Nothing to draw, but selected: the frame and handles show.
        e.opacity = 1;
        e.fillColorValue = 0;
        const QImage framed = render({e}, e.id);
        QCOMPARE(framed.pixel(50, 50), bg);
        QVERIFY(accentish(framed.pixel(10, 50)));
        QCOMPARE(framed.pixel(110, 110), DesignColors::of(AppTheme::light()).handleFill.rgba());
        // A hidden element is not drawn, but its selection frame is.
        DesignElement hidden = shape("rect", 10, 10, 100, 100);
        hidden.visible = false;
        hidden.fillColorValue = 0xFF00FF00;
        const QImage h = render({hidden}, hidden.id);
        QCOMPARE(h.pixel(50, 50), bg);
        QVERIFY(accentish(h.pixel(10, 50)));
        // Transparent text draws nothing; coloured text does.
        DesignElement t = shape("text", 10, 10, 200, 40);
        t.text = QStringLiteral("██████");
        t.fillColorValue = 0x00000000;
        QCOMPARE(render({t}), render({}));
        t.fillColorValue = 0xFF000000;
        QVERIFY(render({t}) != render({}));
        // A line of no length shows its round cap.
        DesignElement dot = shape("line", 50, 50, 0, 0);
        dot.strokeColorValue = 0xFF0000FF;
        dot.strokeWidth = 20;
        QCOMPARE(render({dot}).pixel(50, 50), 0xFF0000FFu);
        QCOMPARE(render({dot}).pixel(75, 50), bg);
        // Far-away and huge coordinates from a hand-edited file paint without trouble.
        DesignElement huge = shape("ellipse", -1e12, -1e12, 2e12, 2e12);
        DesignElement line = shape("line", -1e15, 50, 2e15, 0);
        DesignElement bigText = shape("text", 0, 0, 1e9, 1e9);
        bigText.text = QStringLiteral("a");
        bigText.fontSize = 1e9;
        render({huge, line, bigText}, huge.id, 10);
    }

    // While the wheel turns, a frame is the last full picture scaled about the pointer's canvas
    // point, and looks like a full frame at the new zoom; far out, shapes of a pixel are plain fills
    // and texts bars, and still show where the full drawing shows.
    void interimZoomAndFarOutFrames()
    {
        QList<DesignElement> list;
        for (int i = 0; i < 40; ++i) {
            DesignElement e = shape(i % 2 ? "rect" : "ellipse", 20 + (i * 37) % 500, 20 + (i * 53) % 300, 60, 40);
            e.fillColorValue = 0xFF2F80ED;
            e.strokeColorValue = 0xFF1A1A1A;
            e.strokeWidth = 1.5;
            e.opacity = 1;
            e.visible = true;
            list << e;
        }
        DesignPainter painter;
        DesignFrame frame;
        frame.elements = &list;
        auto paint = [&](DesignPainter& with, const DesignFrame& f) {
            QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            with.paint(p, image.size(), 1, AppTheme::light(), f);
            return image;
        };
        const QImage before = paint(painter, frame);
        QVERIFY(!painter.lastFrameWasInterim());
        frame.view.wheelStep(QPointF(300, 200), 120);
        frame.interim = true;
        const QImage scaled = paint(painter, frame);
        QVERIFY(painter.lastFrameWasInterim());
        DesignPainter fresh;
        frame.interim = false;
        const QImage full = paint(fresh, frame);
        auto differing = [](const QImage& a, const QImage& b) {
            int n = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    n += qAbs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y))) > 40 ? 1 : 0;
            return n;
        };
        // The scaled picture is far nearer the full frame than the picture before the step was.
        const int off = differing(scaled, full), unscaled = differing(before, full);
        QVERIFY2(off * 2 < unscaled, qPrintable(QStringLiteral("%1 vs %2").arg(off).arg(unscaled)));
        // Once the wheel rests, the frame is full again.
        paint(painter, frame);
        QVERIFY(!painter.lastFrameWasInterim());

        // At zoom 0.02 each shape is about a pixel: drawn as a fill where it lies.
        frame.view = DesignViewport{QPointF(100, 100), 0.02};
        list[0].text = QStringLiteral("텍스트");
        const QImage far = paint(fresh, frame);
        const QPoint speck = frame.view.toScreen(list[1].bounds().center()).toPoint();
        const QColor at(far.pixel(speck));
        QVERIFY2(at.blue() > at.red() + 20, qPrintable(at.name()));
    }

    void liveLayersPaintLikeADirectFrame()
    {
        // A drag keeps the elements under and over the moving one as pictures; the frame must look
        // the same as one painted directly.
        QList<DesignElement> list;
        for (int i = 0; i < 30; ++i)
            list << shape(i % 2 ? "rect" : "ellipse", (i * 37) % 250, (i * 53) % 150, 60, 40);
        DesignPainter direct, layered;
        auto paint = [&list](DesignPainter& painter, const QString& live) {
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            DesignFrame frame;
            frame.elements = &list;
            frame.liveId = live;
            painter.paint(p, image.size(), 1, AppTheme::darkTheme(), frame);
            return image;
        };
        const QImage a = paint(direct, QString());
        const QImage b = paint(layered, list[12].id);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (qAbs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > 2 ||
                    qAbs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y))) > 2)
                    ++differing;
        QVERIFY2(differing < 60, qPrintable(QString::number(differing)));

        // A pan moves the kept picture and paints what it uncovers: the same as painting afresh.
        auto paintAt = [&list](DesignPainter& painter, QPointF pan) {
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            DesignFrame frame;
            frame.elements = &list;
            frame.view.pan = pan;
            frame.view.zoom = 0.8;
            painter.paint(p, image.size(), 1, AppTheme::light(), frame);
            return image;
        };
        DesignPainter moving;
        paintAt(moving, QPointF(5, 5));
        paintAt(moving, QPointF(-20, 13));
        const QImage moved = paintAt(moving, QPointF(17, -30));
        DesignPainter fresh;
        const QImage afresh = paintAt(fresh, QPointF(17, -30));
        int off = 0;
        for (int y = 0; y < moved.height(); ++y)
            for (int x = 0; x < moved.width(); ++x)
                if (qAbs(qGray(moved.pixel(x, y)) - qGray(afresh.pixel(x, y))) > 3)
                    ++off;
        QVERIFY2(off < 40, qPrintable(QString::number(off)));
    }

    // Leaving out what opaque boxes, rounded boxes and ovals hide changes no pixel, at any zoom and
    // pan, with outlines thin, thick and translucent over the fills.
    void hiddenShapesLeaveThePictureAsItIs_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("strokeWidth");
        QTest::newRow("zoom 1") << 1.0 << QPointF(0, 0) << 1.5;
        QTest::newRow("zoom 0.37, half pixels") << 0.37 << QPointF(10.5, -3.25) << 1.5;
        QTest::newRow("zoom 2.6, thick outlines") << 2.6 << QPointF(-90.3, -40.7) << 9.0;
        QTest::newRow("hairline outlines") << 0.5 << QPointF(0.5, 0.5) << 1.0;
    }
    void hiddenShapesLeaveThePictureAsItIs()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, pan);
        QFETCH(double, strokeWidth);
        QList<DesignElement> list;
        QRandomGenerator rng(11);
        for (int i = 0; i < 300; ++i) {
            const char* types[] = {"rect", "ellipse", "rect", "line"};
            DesignElement e = shape(types[i % 4], rng.bounded(300.0) - 20, rng.bounded(200.0) - 20,
                                    20 + rng.bounded(70.0), 20 + rng.bounded(50.0));
            // A colour of its own, so that any shape wrongly left out shows.
            e.fillColorValue = (i % 5 == 0 ? 0x80000000 : 0xFF000000) | (rng.generate() & 0xFFFFFF);
            e.strokeColorValue = i % 7 == 0 ? 0x80FF0000 : 0xFF1A1A1A;
            e.strokeWidth = strokeWidth;
            e.cornerRadius = i % 4 == 2 ? 6 + i % 9 : 0;
            e.opacity = i % 11 == 0 ? 0.5 : 1;
            list << e;
        }
        const DesignViewport view{pan, zoom};
        const QRectF area(0, 0, 300, 200);
        QImage culled(300, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&culled);
            DesignPainter painter;
            painter.paintScene(p, area, AppTheme::light(), list, 0, view);
        }
        QImage each(300, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&each);
            DesignPainter one;
            one.paintBackground(p, area, AppTheme::light(), view);
            p.setRenderHint(QPainter::Antialiasing);
            for (const DesignElement& e : std::as_const(list))
                one.paintElement(p, area, e, view, false);
        }
        int changed = 0;
        for (int y = 0; y < each.height(); ++y)
            for (int x = 0; x < each.width(); ++x)
                changed += each.pixel(x, y) != culled.pixel(x, y) ? 1 : 0;
        QCOMPARE(changed, 0);
    }

    // Shapes that cover the view many times over: the first frame is a stand-in while the full
    // picture is painted off the UI thread, and once it is done the frame shows it, as a picture
    // painted directly looks. A painter that goes while it paints aside leaves nothing behind.
    void densePictureIsPaintedAside()
    {
        QList<DesignElement> list;
        for (int i = 0; i < 400; ++i) {
            DesignElement e = shape(i % 2 ? "rect" : "ellipse", (i * 37) % 200, (i * 53) % 120, 120, 90);
            e.fillColorValue = i % 3 ? 0xFF2F80ED : 0xFFE3F5E1;
            e.cornerRadius = i % 4 == 0 ? 8 : 0;
            list << e;
        }
        DesignElement note = DesignElement::create(QStringLiteral("text"), 20, 90, 160, 40, 0xFF1A1A1A, 0, 0);
        note.text = QStringLiteral("메모 note");
        list << note;
        auto paint = [&list](DesignPainter& painter, DesignFrame frame) {
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            frame.elements = &list;
            painter.paint(p, image.size(), 1, AppTheme::light(), frame);
            return image;
        };
        DesignFrame frame;
        DesignPainter painter;
        paint(painter, frame);
        QVERIFY(painter.lastFrameWasInterim());
        QVERIFY(painter.paintingAside());
        QTRY_VERIFY(!painter.paintingAside());
        const QImage full = paint(painter, frame);
        QVERIFY(!painter.lastFrameWasInterim());
        QImage direct(300, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&direct);
            DesignPainter here;
            here.paintScene(p, QRectF(0, 0, 300, 200), AppTheme::light(), list, 0, frame.view);
        }
        int off = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (qAbs(qGray(full.pixel(x, y)) - qGray(direct.pixel(x, y))) > 3)
                    ++off;
        QVERIFY2(off < 40, qPrintable(QString::number(off)));
        // What lies wholly under opaque shapes is left out, and the picture is the same as with every
        // element painted in turn.
        QImage each(300, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&each);
            DesignPainter one;
            one.paintBackground(p, QRectF(0, 0, 300, 200), AppTheme::light(), frame.view);
            p.setRenderHint(QPainter::Antialiasing);
            for (const DesignElement& e : std::as_const(list))
                one.paintElement(p, QRectF(0, 0, 300, 200), e, frame.view, false);
        }
        int changed = 0;
        for (int y = 0; y < each.height(); ++y)
            for (int x = 0; x < each.width(); ++x)
                changed += each.pixel(x, y) != direct.pixel(x, y) ? 1 : 0;
        QCOMPARE(changed, 0);

        // A wheel step: the full picture scaled stands in, and the new one follows.
        frame.view.wheelStep(QPointF(150, 100), 120);
        paint(painter, frame);
        QVERIFY(painter.lastFrameWasInterim());
        QTRY_VERIFY(!painter.paintingAside());
        paint(painter, frame);
        QVERIFY(!painter.lastFrameWasInterim());

        {
            // Gone at once, whether or not its picture is done yet: nothing of it may be left
            // running (the sanitizers watch what the pool does after this).
            DesignPainter gone;
            paint(gone, frame);
        }
    }
};

QTEST_MAIN(TestDesign)
#include "test_design.moc"
