/*
 * Exercises the ERD page end to end, first as pure geometry without widgets (relation anchors, end
 * marks, the view transform, card hit-testing) and then as the canvas widget inside a running
 * editor window. ErdFixture builds a workspace with one ERD page, encodes it into the fixture's
 * fake state, starts the app and navigates to the page. Tests then send mouse, wheel, key and
 * input-method events to canvas points converted to viewport pixels through the view's current
 * transform. Most checks read the stored block text back through stored(), which also asserts that
 * it equals the serialisation of the diagram the view holds, so each change is checked both on
 * screen and in storage. Dialogs and menus are reached by object name, through the overlay host's
 * top modal and the view's open menu.
 */
#include "common/ime_line_edit.h"
#include "core/erd/sql_generator.h"
#include "core/operations/canvas_operations.h"
#include "erd/entity_card_item.h"
#include "erd/erd_canvas_view.h"
#include "erd/erd_colors.h"
#include "erd/erd_content_widget.h"
#include "erd/erd_dialogs.h"
#include "erd/erd_geometry.h"
#include "erd/relation_items.h"
#include "erd/sql_warning_list.h"
#include "overlay/overlay_host.h"
#include "screens/editor_screen.h"
#include "theme/app_theme.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidgetAction>

using namespace ondrel;
using Part = EntityCardItem::Part;

namespace {

// Sends one input-method event straight to w: preedit is the uncommitted composition shown in
// place, and commit, when given, is text the widget should insert. A null commit leaves the commit
// string unset, so a call with only a preedit just updates the composition, as
// compositionIsCommittedOnce does with two successive preedits.
void compose(QWidget* w, const QString& preedit, const QString& commit = QString())
{
    QInputMethodEvent e(preedit, {});
    if (!commit.isNull())
        e.setCommitString(commit);
    QApplication::sendEvent(w, &e);
}

// Builds an entity through ErdEntity::create so every other member keeps its default, then sets id
// and name to the same string so tests can name entities, relations and stored JSON with one
// label. color is the header colour index; passing std::nullopt leaves it unset.
ErdEntity entity(const QString& id, double x, double y, QList<ErdField> fields = {}, std::optional<int> color = 0)
{
    ErdEntity e = ErdEntity::create(x, y, color);
    e.id = id;
    e.name = id;
    e.fields = std::move(fields);
    return e;
}

// A column of type INT with all three flags set explicitly; by default it is nullable and neither
// key nor foreign, and twoEntities overrides nullable to false for its key columns.
ErdField field(const QString& name, bool primary = false, bool foreignKey = false, bool nullable = true)
{
    ErdField f = ErdField::create(name, QStringLiteral("INT"));
    f.isPrimary = primary;
    f.isForeignKey = foreignKey;
    f.isNullable = nullable;
    return f;
}

// Harness for one ERD page. openDiagram must run first: it sets pageId and starts the window, and
// every other helper reaches the page through erd(), which is null until the editor shows an
// ErdContentWidget. The click helpers take viewport pixels derived from canvas points through the
// view's current transform, so they stay correct after panning or zooming.
struct ErdFixture : UiFixture
{
    // Id of the page openDiagram created; storedText() uses it to find the canvas block in the
    // provider's store.
    QString pageId;

    // Casts whatever the editor currently shows, so it returns null while another page type is
    // shown or before navigation finishes, which is why openDiagram polls it with QTRY_VERIFY.
    ErdContentWidget* erd() const
    {
        return qobject_cast<ErdContentWidget*>(window->mainScreen()->editor()->pageView());
    }
    QGraphicsView* canvas() const { return erd()->canvas(); }
    QWidget* viewport() const { return canvas()->viewport(); }

    // A workspace whose one ERD page holds `text` in its canvas block (or has no canvas block at all),
    // shown.
    void openDiagram(const std::optional<QString>& text, const QString& theme = QString())
    {
        // The workspace is assembled in memory and encoded into the fake state before start() is
        // called, so the app starts with it already in storage.
        WorkspaceStore s = StorageService::createDefault();
        if (!theme.isEmpty())
            s.settings.theme = theme;
        PageModel page = PageModel::create(QStringLiteral("ERD"), PageType::erd);
        // With std::nullopt the page has no canvas block at all; with an empty string it has a
        // block whose text is empty, the separate case anEmptyDiagramConverts covers.
        if (text) {
            BlockModel b = BlockModel::create(page.id, BlockType::erdCanvas);
            b.text = *text;
            page.blockIds << b.id;
            s.blocks.insertOrAssign(b.id, b.toJson());
        }
        // Prepended so the new page comes first among the default workspace's root pages.
        s.rootPageIds.prepend(page.id);
        s.pages.insertOrAssign(page.id, page);
        pageId = page.id;
        state->values[kWorkspaceKey] = encodeWorkspace(s);
        start();
        provider->navigateToPage(pageId);
        // Navigation does not show the view at once, so it is polled for rather than expected
        // immediately after navigateToPage.
        QTRY_VERIFY(erd());
        flush();
    }
    void openDiagram(const ErdCanvasData& data, const QString& theme = QString())
    {
        openDiagram(std::optional<QString>(data.toJsonString()), theme);
    }
    std::optional<QString> storedText() const
    {
        // Null when the page has no canvas block, and an empty string when the block exists with
        // no text, so callers can tell the two apart.
        const auto b = getErdCanvasBlock(provider->store(), pageId);
        return b ? std::optional(b->text) : std::nullopt;
    }
    // The stored diagram; it is always the whole of the diagram on screen, written as the model writes it.
    ErdCanvasData stored() const
    {
        // QCOMPARE returns from the function it sits in when it fails, which only compiles where
        // the return type is void; the immediately invoked lambda supplies such a function inside
        // this value-returning helper. The comparison is skipped for an unreadable diagram or
        // empty text, where the stored text and the view's serialisation are not expected to
        // match.
        const QString text = storedText().value_or(QString());
        if (erd() && !erd()->isUnreadable() && !text.isEmpty())
            [&] { QCOMPARE(text, erd()->data().toJsonString()); }();
        return ErdCanvasData::fromJsonString(text);
    }

    // The point of the view over a canvas point.
    QPoint at(QPointF canvasPoint) const { return erd()->viewTransform().toScreen(canvasPoint).toPoint(); }
    // The middle of a part of the card of entity `index`.
    QPoint partOf(int index, Part part, int row = 0) const
    {
        // Part rectangles are relative to the entity's top-left corner and depend on how many
        // fields it has, so the canvas point is the entity's origin plus the part's centre, which
        // is then mapped to the screen.
        const ErdEntity& e = erd()->data().entities[index];
        return at(QPointF(e.x, e.y) + EntityCardItem::partRect(part, row, e.fields.size()).center());
    }
    // Moves the pointer first so hover state updates as it would for a real pointer, then clicks
    // and flushes so whatever the click writes or opens is in place when the caller checks.
    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseMove(viewport(), p);
        QTest::mouseClick(viewport(), button, Qt::NoModifier, p);
        flush();
    }
    void clickPart(int index, Part part, int row = 0) const { clickAt(partOf(index, part, row)); }
    // Shows the header's buttons, as the pointer over it does.
    void hoverHeader(int index) const
    {
        // Moves to 10 px below the header's centre; this sets the card's header-hovered state, and
        // only then do the remove and palette parts take clicks, as geometryConstants shows
        // through hitAt's last argument.
        QTest::mouseMove(viewport(), partOf(index, Part::header) + QPoint(0, 10));
        flush();
    }
    // Null when no modal is open, which lets QTRY_VERIFY and QVERIFY(!f.modal()) test for a dialog
    // opening or closing.
    QWidget* modal() const { return OverlayHost::of(window.get())->topModal(); }
    // Looks a control up by object name inside the top modal, returning null instead of failing
    // when no modal is up, so it can be polled while a dialog is still appearing.
    template <typename T = QAbstractButton> T* inModal(const QString& name) const
    {
        return modal() ? modal()->findChild<T*>(name) : nullptr;
    }
    // The menu the ERD view currently has open, or null; right clicks open it, and trigger and the
    // tests read it from here.
    QMenu* menu() const { return erd()->openMenu(); }
    void trigger(const QString& actionName) const
    {
        // Fails the test when no menu is open or when the menu lacks an action with that object
        // name, and QVERIFY2 prints the missing name. The menu is closed after triggering so the
        // next right click opens a fresh one.
        QVERIFY(menu());
        QAction* a = menu()->findChild<QAction*>(actionName);
        QVERIFY2(a, qPrintable(actionName));
        a->trigger();
        menu()->close();
        flush();
    }
    // A point of the canvas with nothing on it.
    QPoint emptySpot() const { return QPoint(viewport()->width() - 40, 60); }
};

// Entity A at (100, 100) with header colour 0 and entity B at (500, 150) with colour 1, each
// holding one non-null key column named id; with withRelation a one-to-many relation runs from A
// to B. Index 0 is A and index 1 is B in data().entities and cards().
ErdCanvasData twoEntities(bool withRelation = false)
{
    ErdCanvasData d;
    d.entities << entity(QStringLiteral("A"), 100, 100, {field(QStringLiteral("id"), true, false, false)})
               << entity(QStringLiteral("B"), 500, 150, {field(QStringLiteral("id"), true, false, false)}, 1);
    if (withRelation)
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToMany, QStringLiteral("B"));
    return d;
}

} // namespace

// Each private slot is a test. A slot ending in _data fills rows, and its namesake runs once for
// each row; init runs before every test.
class TestErd : public QObject
{
    Q_OBJECT

private slots:
    // The clipboard is shared between tests, so clearing it means each copy check sees only text
    // copied by its own test.
    void init() { QGuiApplication::clipboard()->clear(); }

    // ---- geometry, without widgets ----

    void anchorsFollowWhichEntityIsLeft_data()
    {
        // Each row gives two card rectangles plus the expected side and anchors: a card's anchor
        // is the middle of the edge that faces the other card.
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<bool>("aIsLeft");
        QTest::addColumn<QPointF>("anchorA");
        QTest::addColumn<QPointF>("anchorB");
        const double h1 = erd::cardHeight(1);
        // A's centre x is 130 and B's is 530, so A is left: A's anchor is its right edge at x 260
        // and B's is its left edge at x 400, each at half its own card's height.
        QTest::newRow("A left of B") << QRectF(0, 0, 260, h1) << QRectF(400, 100, 260, h1) << true
                                     << QPointF(260, h1 / 2) << QPointF(400, 100 + h1 / 2);
        QTest::newRow("A right of B") << QRectF(500, 0, 260, h1) << QRectF(0, 0, 260, erd::cardHeight(3)) << false
                                      << QPointF(500, h1 / 2) << QPointF(260, erd::cardHeight(3) / 2);
        // Both centres are at x 230; the tie goes to A, so A's anchor is its right edge at 100 +
        // 260 = 360.
        QTest::newRow("equal centres: A counts as left") << QRectF(100, 0, 260, h1) << QRectF(100, 300, 260, h1) << true
                                                         << QPointF(360, h1 / 2) << QPointF(100, 300 + h1 / 2);
        // B's centre x is 229.5 against A's 230, so half a unit is enough to make B the left card
        // and move A's anchor to its left edge at x 100.
        QTest::newRow("B a hair further left") << QRectF(100, 0, 260, h1) << QRectF(99.5, 300, 260, h1) << false
                                               << QPointF(100, h1 / 2) << QPointF(359.5, 300 + h1 / 2);
    }
    void anchorsFollowWhichEntityIsLeft()
    {
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        // between(a, b) depends only on the two rectangles, so no widget is needed.
        const RelationGeometry g = RelationGeometry::between(a, b);
        QTEST(g.aIsLeft, "aIsLeft");
        QTEST(g.anchorA, "anchorA");
        QTEST(g.anchorB, "anchorB");
        // The curve runs from anchor to anchor, its control points on the mean x.
        const QPainterPath path = g.curve();
        // A cubic from anchorA to anchorB: element 1, the first control point, is level with
        // anchorA at the mean x, and element 2 is level with anchorB, so the curve leaves and
        // enters each card horizontally.
        QCOMPARE(path.elementAt(0).x, g.anchorA.x());
        QCOMPARE(path.elementAt(1).x, (g.anchorA.x() + g.anchorB.x()) / 2);
        QCOMPARE(path.elementAt(1).y, g.anchorA.y());
        QCOMPARE(path.elementAt(2).y, g.anchorB.y());
        QCOMPARE(path.currentPosition(), g.anchorB);
        // The badge is centred between the anchors.
        QCOMPARE(g.badgeCenter(), (g.anchorA + g.anchorB) / 2);
        // The badge is a 24 by 24 square centred on the midpoint of the two anchors.
        QCOMPARE(g.badgeRect().size(), QSizeF(24, 24));
        QCOMPARE(g.badgeRect().center(), g.badgeCenter());
    }

    void endMarksPerKind_data()
    {
        // kind is cast to ErdRelationType; values 0 to 3 are the rows labelled 1:1, 1:N, N:1 and
        // N:N, and manyA and manyB say which ends get the three-line fan instead of a single bar.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("aIsLeft");
        QTest::addColumn<bool>("manyA");
        QTest::addColumn<bool>("manyB");
        // Each kind is tried with A on both sides, so the direction of the marks is checked
        // whichever way the line runs.
        for (const bool left : {true, false}) {
            const char* side = left ? "A left" : "A right";
            QTest::addRow("1:1, %s", side) << 0 << left << false << false;
            QTest::addRow("1:N, %s", side) << 1 << left << false << true;
            QTest::addRow("N:1, %s", side) << 2 << left << true << false;
            QTest::addRow("N:N, %s", side) << 3 << left << true << true;
        }
    }
    void endMarksPerKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, aIsLeft);
        QFETCH(bool, manyA);
        QFETCH(bool, manyB);
        // Two fixed cards whose centres differ in x, so the order passed to between() alone
        // decides aIsLeft.
        const QRectF left(0, 0, 260, 104), right(600, 200, 260, 134);
        const RelationGeometry g =
            aIsLeft ? RelationGeometry::between(left, right) : RelationGeometry::between(right, left);
        QCOMPARE(g.aIsLeft, aIsLeft);
        const QList<QLineF> marks = g.endMarks(static_cast<ErdRelationType>(kind));
        // Marks point away from their card, toward the other entity.
        auto check = [&](QPointF anchor, double d, bool many, QList<QLineF> lines) {
            if (many) {
                QCOMPARE(lines.size(), 3);
                for (int i = 0; i < 3; ++i) {
                    QCOMPARE(lines[i].p1(), anchor);
                    QCOMPARE(lines[i].p2(), QPointF(anchor.x() + 12 * d, anchor.y() + (i - 1) * 7));
                }
            } else {
                QCOMPARE(lines.size(), 1);
                QCOMPARE(lines[0], QLineF(anchor.x() + 10 * d, anchor.y() - 6, anchor.x() + 10 * d, anchor.y() + 6));
            }
        };
        // endMarks lists A's lines first, so A's count decides where B's begin: with N:1, A has
        // three lines and B's single bar is element 3.
        const int countA = manyA ? 3 : 1;
        // A's marks point right when A is the left card, because its anchor is then its right
        // edge; B's always point the other way.
        const double dA = aIsLeft ? 1 : -1;
        check(g.anchorA, dA, manyA, marks.mid(0, countA));
        check(g.anchorB, -dA, manyB, marks.mid(countA));
    }

    void viewTransformZoomsAndPlaces_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("translation");
        QTest::newRow("identity") << 1.0 << QPointF(0, 0);
        QTest::newRow("zoomed in and panned") << 2.0 << QPointF(-300, 120);
        QTest::newRow("zoomed far out") << 0.15 << QPointF(40, -40);
    }
    void viewTransformZoomsAndPlaces()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, translation);
        // Brace order is scale, then the x and y translation, the same order
        // panningAndZoomingTheCanvas reads back as {1, -60, 45}.
        const ErdViewTransform t{scale, translation.x(), translation.y()};
        const QSizeF window(1400, 900); // of the canvas view
        // Added entities land near the view's centre, 24 units apart.
        const QPointF first = t.newEntityPosition(window, 0);
        // The first new entity is placed so the point 130 and 80 units into it lands on the centre
        // of the 1400 by 900 view, (700, 450), whatever the scale or pan.
        QCOMPARE(t.toScreen(first + QPointF(130, 80)), QPointF(700, 450));
        // Each further entity steps 24 units right and down, so index 8 is 8 × 24 = 192 units from
        // the first on both axes.
        QCOMPARE(t.newEntityPosition(window, 8), first + QPointF(192, 192));
        // A pointer drag is the same distance on screen whatever the zoom.
        QCOMPARE(t.canvasDelta(QPointF(100, -40)), QPointF(100 / scale, -40 / scale));
        // Zooming keeps the canvas point under the pointer there, within 0.15 to 3.
        const QPointF pointer(333, 222);
        // Factors inside and far outside the allowed range; even when the scale is clamped, the
        // pointer's canvas point stays under the pointer within floating-point error.
        for (const double factor : {1.25, 0.5, 40.0, 0.01}) {
            const ErdViewTransform z = t.zoomedAbout(pointer, factor);
            QVERIFY(z.scale >= 0.15 && z.scale <= 3.0);
            const QPointF back = z.toScreen(t.toCanvas(pointer));
            QVERIFY(std::abs(back.x() - pointer.x()) < 1e-9 && std::abs(back.y() - pointer.y()) < 1e-9);
        }
        // Extreme factors show the clamp: the scale goes no higher than 3 and no lower than 0.15.
        QCOMPARE(t.zoomedAbout(pointer, 1e6).scale, 3.0);
        QCOMPARE(t.zoomedAbout(pointer, 1e-6).scale, 0.15);
    }

    void geometryConstants()
    {
        // Identity transform on a 1000 by 700 view: 500 - 130 = 370 and 350 - 80 = 270.
        QCOMPARE(ErdViewTransform().newEntityPosition(QSizeF(1000, 700), 0), QPointF(370, 270));
        QCOMPARE((ErdViewTransform{2, 0, 0}.canvasDelta(QPointF(100, 0))), QPointF(50, 0));
        // A card's height is a 44-unit header, 30 units per column and a 32-unit footer: 76 with
        // no columns and 166 with three.
        QCOMPARE(erd::cardHeight(0), 76.0);
        QCOMPARE(erd::cardHeight(3), 44.0 + 90 + 32);
        // The header colour index wraps into eight palette slots: unset reads as 0, 9 as 1 and -1
        // as 7.
        QCOMPARE(erd::headerPaletteIndex(std::nullopt), 0);
        QCOMPARE(erd::headerPaletteIndex(9), 1);
        QCOMPARE(erd::headerPaletteIndex(-1), 7);
        // Every part of a row is inside the row, and none overlaps the next.
        for (const Part p : {Part::key, Part::fieldName, Part::fieldType, Part::nullMark, Part::removeField}) {
            const QRectF r = EntityCardItem::partRect(p, 1, 3);
            // Row 1 of three spans 44 + 30 = 74 to 104. A hit at each part's centre reports that
            // part and that row, so partRect and hitAt agree.
            QVERIFY(r.top() >= 74 && r.bottom() <= 104);
            QCOMPARE(EntityCardItem::hitAt(r.center(), 3, false).part, p);
            QCOMPARE(EntityCardItem::hitAt(r.center(), 3, false).row, 1);
        }
        // y = 44 + 90 + 10 lies in the footer below the three rows, where the add-field control
        // sits.
        QCOMPARE(EntityCardItem::hitAt(QPointF(130, 44 + 90 + 10), 3, false).part, Part::addField);
        // With the header not hovered, the palette button's area counts as plain header; only a
        // hovered header exposes it, which is why tests call hoverHeader before clicking it.
        QCOMPARE(EntityCardItem::hitAt(EntityCardItem::partRect(Part::palette, 0, 3).center(), 3, false).part,
                 Part::header);
        QCOMPARE(EntityCardItem::hitAt(EntityCardItem::partRect(Part::palette, 0, 3).center(), 3, true).part,
                 Part::palette);
    }

    // ---- the view ----

    void viewFillsThePane()
    {
        // Two cards, one line and its badge are built from the stored diagram; the widget must
        // then fill the editor below the title.
        ErdFixture f;
        f.openDiagram(twoEntities(true));
        ErdContentWidget* erd = f.erd();
        QCOMPARE(erd->cards().size(), 2);
        QCOMPARE(erd->relationItems().size(), 1);
        QCOMPARE(erd->badges().first()->label(), QStringLiteral("1:N"));
        // Below the title, reaching the editor's right and bottom edges.
        const QWidget* editor = f.window->mainScreen()->editor();
        const QRect inEditor(erd->mapTo(editor, QPoint(0, 0)), erd->size());
        // QRect::right() and bottom() are the last pixel, one less than width or height, so these
        // checks mean the view reaches both edges.
        QCOMPARE(inEditor.right(), editor->width() - 1);
        QCOMPARE(inEditor.bottom(), editor->height() - 1);
        QVERIFY(erd->height() > editor->height() / 2);
        QCOMPARE(f.canvas()->size(), erd->size());
        // The toolbar 20 px from the bottom-right corner.
        QCOMPARE(erd->toolbar()->geometry().right(), erd->width() - 21);
        // geometry().right() is x + width - 1, so right() == width - 21 and bottom() == height -
        // 21 leave exactly 20 px of view beside and below the toolbar.
        QCOMPARE(erd->toolbar()->geometry().bottom(), erd->height() - 21);
        keepScreenshot(*f.window, QStringLiteral("erd_two_entities"));
        // A change of theme reaches the cards, which keep pictures of themselves.
        const QPoint row = f.partOf(0, Part::body) + QPoint(60, 0);
        auto colourAt = [&](QPoint p) { return f.viewport()->grab().toImage().pixelColor(p); };
        // The point 60 px right of A's body centre falls on the body background, which is white in
        // the light theme.
        QCOMPARE(colourAt(row), QColor(0xFFFFFFFF));
        f.provider->setTheme(QStringLiteral("dark"));
        f.flush();
        // Polled because the cards keep cached pictures; it passes only once they are redrawn with
        // the dark theme's body colour.
        QTRY_COMPARE(colourAt(row), QColor(0xFF252525));
        keepScreenshot(*f.window, QStringLiteral("erd_two_entities_dark"));
    }

    void addingEntitiesPlacesThemAndStoresThem()
    {
        ErdFixture f;
        f.openDiagram(ErdCanvasData());
        auto* add = f.erd()->findChild<QAbstractButton*>(QStringLiteral("erdAddEntity"));
        // Nine clicks on the toolbar's add button, one more than the eight palette slots, so the
        // wrap of the colour cycle is covered.
        for (int i = 0; i < 9; ++i)
            f.moveAndClick(add);
        const QSizeF window(f.viewport()->size()); // the canvas as shown
        const ErdCanvasData d = f.stored();
        QCOMPARE(d.entities.size(), 9);
        // At the default identity transform, the first entity's top-left is 130 units left of and
        // 80 above the view's centre.
        QCOMPARE(QPointF(d.entities[0].x, d.entities[0].y),
                 QPointF(window.width() / 2 - 130, window.height() / 2 - 80));
        QCOMPARE(QPointF(d.entities[8].x, d.entities[8].y), QPointF(d.entities[0].x + 192, d.entities[0].y + 192));
        // Colours are handed out in turn as i % 8, so the ninth entity reuses slot 0.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(d.entities[i].headerColorIndex, std::optional<int>(i % 8));
        // A new entity: "새 엔티티" with one key column "id" INT, not null.
        QCOMPARE(d.entities[0].name, QStringLiteral("새 엔티티"));
        QCOMPARE(d.entities[0].fields.size(), 1);
        const ErdField& id = d.entities[0].fields[0];
        QCOMPARE(id.name, QStringLiteral("id"));
        QCOMPARE(id.type, QStringLiteral("INT"));
        QVERIFY(id.isPrimary && !id.isNullable && !id.isForeignKey);
        // The canvas menu adds one the same way.
        f.clickAt(f.emptySpot(), Qt::RightButton);
        QVERIFY(f.menu());
        QStringList texts;
        // Separators are recorded as "-", so the comparison also fixes where they fall between the
        // groups of actions.
        for (QAction* a : f.menu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, QStringList({"실행 취소", "다시 실행", "-", "엔티티 추가", "관계 연결", "-", "뷰 초기화", "-",
                                     "SQL 변환"}));
        // Triggered by object name, independent of the label text checked above.
        f.trigger(QStringLiteral("erdMenuAddEntity"));
        QCOMPARE(f.stored().entities.size(), 10);
        QCOMPARE(f.erd()->cards().size(), 10);
    }

    void aPageWithoutCanvasBlockKeepsTheDiagram()
    {
        ErdFixture f;
        // No canvas block at all: the diagram must still open as empty and readable, not as
        // unreadable text.
        f.openDiagram(std::nullopt);
        QVERIFY(!f.storedText());
        QVERIFY(!f.erd()->isUnreadable());
        f.moveAndClick(f.erd()->findChild<QAbstractButton*>(QStringLiteral("erdAddEntity")));
        // The first edit creates the canvas block, so storedText is no longer null.
        QVERIFY(f.storedText());
        QCOMPARE(f.stored().entities.size(), 1);
        // It survives a save and a fresh start.
        f.provider->saveNow();
        QTRY_VERIFY(!f.provider->isSaving());
        // A second provider reading the same fake state loads only what saveNow wrote, which is
        // how the test checks that the block persisted.
        WorkspaceProvider again(fakeStorage(f.state));
        QSignalSpy loaded(&again, &WorkspaceProvider::loaded);
        again.initialize();
        QVERIFY(loaded.wait(5000));
        const auto block = getErdCanvasBlock(again.store(), f.pageId);
        QVERIFY(block);
        QCOMPARE(ErdCanvasData::fromJsonString(block->text).entities.size(), 1);
    }

    void draggingAHeaderMovesByTheZoomAndSavesOnce_data()
    {
        // byName grabs the card by its name text instead of the drag handle; both must move the
        // card, and the name must not open its editor.
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("byName");
        QTest::newRow("scale 1, by the handle") << 1.0 << false;
        QTest::newRow("scale 2, by the handle") << 2.0 << false;
        QTest::newRow("scale 2, by the name") << 2.0 << true;
        QTest::newRow("scale 0.5") << 0.5 << false;
    }
    void draggingAHeaderMovesByTheZoomAndSavesOnce()
    {
        QFETCH(double, scale);
        QFETCH(bool, byName);
        ErdFixture f;
        f.openDiagram(twoEntities(true));
        // Scale and a 10-unit pan are set directly, so screen and canvas distances differ for
        // every row except scale 1.
        f.erd()->setViewTransform({scale, 10, 10});
        const QString before = *f.storedText();
        const QPointF anchorBefore = f.erd()->relationItems().first()->relationGeometry().anchorA;
        const QPoint grab = f.partOf(0, byName ? Part::name : Part::dragHandle);
        QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, grab);
        // Ten moves of (10, 4) px add up to (100, 40) px on screen; at scale 2 that is (50, 20)
        // canvas units, so A's x goes from 100 to 150.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(f.viewport(), grab + QPoint(10 * step, 4 * step));
        f.flush();
        // Moved on screen, lines following, nothing stored yet.
        QCOMPARE(f.erd()->data().entities[0].x, 100 + 100 / scale);
        QCOMPARE(f.erd()->data().entities[0].y, 100 + 40 / scale);
        QCOMPARE(f.erd()->relationItems().first()->relationGeometry().anchorA, anchorBefore + QPointF(100, 40) / scale);
        // Until release only the in-memory diagram moves; the stored text still equals the copy
        // taken before the press.
        QCOMPARE(*f.storedText(), before);
        // Release is what writes the new position to the store.
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(100, 40));
        f.flush();
        QCOMPARE(f.stored().entities[0].x, 100 + 100 / scale);
        QVERIFY(!f.erd()->isEditing()); // a drag by the name does not start editing it
    }

    void panningAndZoomingTheCanvas()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        // A press and drag on empty canvas pans the view; a drag of (-60, 45) px at scale 1 leaves
        // the translation at (-60, 45).
        const QPoint from = f.emptySpot();
        QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(f.viewport(), from + QPoint(-30, 20));
        QTest::mouseMove(f.viewport(), from + QPoint(-60, 45));
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(-60, 45));
        QCOMPARE(f.erd()->viewTransform(), (ErdViewTransform{1, -60, 45}));
        // The wheel zooms about the pointer.
        const QPointF pointer(200, 150);
        const QPointF canvasPoint = f.erd()->viewTransform().toCanvas(pointer);
        // Forty notches of 120 each are far more than needed to reach the 3.0 ceiling, so the
        // clamp sets the final scale, and the canvas point recorded before still has to end under
        // the pointer.
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(pointer, f.viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.viewport(), &wheel);
        }
        QCOMPARE(f.erd()->viewTransform().scale, 3.0);
        const QPointF back = f.erd()->viewTransform().toScreen(canvasPoint);
        QVERIFY(std::abs(back.x() - pointer.x()) < 1e-6 && std::abs(back.y() - pointer.y()) < 1e-6);
        f.moveAndClick(f.erd()->findChild<QAbstractButton*>(QStringLiteral("erdResetView")));
        QCOMPARE(f.erd()->viewTransform(), ErdViewTransform());
    }

    // While the wheel turns, the frame from before it stands in, scaled about the pointer; once the
    // wheel rests, or the pointer presses, the diagram is drawn anew at the new zoom.
    void wheelZoomShowsTheLastFrameScaledUntilItRests()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        // isZooming belongs to ErdCanvasView, so the canvas must be one; the test fails here
        // otherwise.
        auto* canvas = dynamic_cast<ErdCanvasView*>(f.canvas());
        QVERIFY(canvas);
        const ErdColors& colours = ErdColors::of(AppTheme::of(f.erd()));
        const QPointF pointer(200, 150);
        auto wheel = [&] {
            QWheelEvent e(pointer, f.viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.viewport(), &e);
        };
        // A's header and the middle of its name, where the text is drawn.
        const QPointF headerPoint(100 + 200, 100 + 8);
        // Two notches take the scale above 1.3, far enough for the header to move on screen.
        wheel();
        wheel();
        QVERIFY(canvas->isZooming());
        QVERIFY(f.erd()->viewTransform().scale > 1.3);
        // Grabbed while isZooming() still holds, so this is the old frame scaled rather than a
        // fresh drawing.
        const QImage interim = f.viewport()->grab().toImage();
        const QColor header = colours.headerColors[0];
        // Allows a difference under 40 per channel, since a scaled image need not reproduce the
        // header colour exactly.
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
        };
        // The header where the new zoom puts it, in the picture scaled from the old one.
        QVERIFY(near(interim.pixelColor(f.at(headerPoint)), header));
        // The zoom state ends by itself once the wheel stops, so it is polled.
        QTRY_VERIFY(!canvas->isZooming());
        const QImage settled = f.viewport()->grab().toImage();
        QVERIFY(near(settled.pixelColor(f.at(headerPoint)), header));
        // The picture drawn anew is not the scaled one (its text and edges are sharp).
        QVERIFY(settled != interim);

        // A press ends the stand-in at once.
        wheel();
        QVERIFY(canvas->isZooming());
        // A press on empty canvas ends the zoom state immediately, without waiting for the wheel
        // to rest.
        QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.emptySpot());
        QVERIFY(!canvas->isZooming());
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.emptySpot());
    }

    // Each kind of the dialog, read differently in each direction except 1:1 and N:N: what is stored
    // (from the first entity tapped to the second) and the badge drawn on the line.
    void eachRelationKindFromTheDialog_data()
    {
        // row is the index of the kind's button in the dialog (erdRelationType0 to 3); storedType
        // is the JSON value and badge the label drawn on the line.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("badge");
        QTest::newRow("일대일") << 0 << QStringLiteral("oneToOne") << QStringLiteral("1:1");
        QTest::newRow("일대다") << 1 << QStringLiteral("oneToMany") << QStringLiteral("1:N");
        QTest::newRow("다대일") << 2 << QStringLiteral("manyToOne") << QStringLiteral("N:1");
        QTest::newRow("다대다") << 3 << QStringLiteral("manyToMany") << QStringLiteral("N:N");
    }

    void eachRelationKindFromTheDialog()
    {
        QFETCH(int, row);
        QFETCH(QString, storedType);
        QFETCH(QString, badge);
        ErdFixture f;
        f.openDiagram(twoEntities());
        ErdContentWidget* erd = f.erd();
        f.moveAndClick(erd->findChild<QAbstractButton*>(QStringLiteral("erdRelate")));
        // B first, then A: the relation runs from B to A.
        f.clickPart(1, Part::header);
        f.clickPart(0, Part::header);
        // The kind dialog opens after the second tap, so its button is polled for.
        QTRY_VERIFY(f.inModal(QStringLiteral("erdRelationType%1").arg(row)));
        f.click(f.inModal(QStringLiteral("erdRelationType%1").arg(row)));
        QVERIFY(!f.modal());
        // Checked as a substring of the stored JSON, so it also fixes the key order fromEntityId,
        // toEntityId, relationType.
        QVERIFY2(
            f.storedText()->contains(
                QStringLiteral("\"fromEntityId\":\"B\",\"toEntityId\":\"A\",\"relationType\":\"%1\"").arg(storedType)),
            qPrintable(*f.storedText()));
        QCOMPARE(erd->badges().size(), 1);
        RelationBadgeItem* shown = erd->badges().first();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->label(), badge);
        // The badge sits on the line between the two cards.
        const RelationGeometry& g = erd->relationItems().first()->relationGeometry();
        // The centre of the badge's shape is mapped into its parent's coordinates, the space the
        // test compares with RelationGeometry's badgeCenter.
        QCOMPARE(shown->mapToItem(shown->parentItem(), shown->shape().boundingRect().center()), g.badgeCenter());
    }

    void relatingTwoEntities()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        ErdContentWidget* erd = f.erd();
        auto* relate = erd->findChild<QAbstractButton*>(QStringLiteral("erdRelate"));
        f.moveAndClick(relate);
        // The toolbar button enters relate mode, shows the banner and switches its tooltip to the
        // cancel text.
        QVERIFY(erd->relateMode());
        QVERIFY(erd->banner()->isVisible());
        QCOMPARE(erd->banner()->text(), QStringLiteral("연결할 첫 번째 엔티티를 클릭하세요  ✕"));
        QCOMPARE(relate->toolTip(), QStringLiteral("관계 연결 취소 (Esc)"));
        // A tap anywhere on the card picks it, even on its controls, which do not react.
        f.clickPart(0, Part::key);
        // The tap on A's key marker picks A and does not toggle the key, which stays primary.
        QCOMPARE(erd->firstEntityId(), QStringLiteral("A"));
        QVERIFY(erd->data().entities[0].fields[0].isPrimary);
        QCOMPARE(erd->banner()->text(), QStringLiteral("두 번째 엔티티를 클릭하세요  ✕"));
        keepScreenshot(*f.window, QStringLiteral("erd_relate_mode"));
        // The first entity again: nothing changes.
        f.clickPart(0, Part::header);
        QVERIFY(erd->relateMode());
        QCOMPARE(erd->firstEntityId(), QStringLiteral("A"));
        // The second: relate mode ends, then the dialog asks for the kind.
        f.clickPart(1, Part::fieldName);
        QVERIFY(!erd->relateMode());
        QVERIFY(!erd->banner()->isVisible());
        // Relate mode has already ended by the time the dialog opens; the last of the four buttons
        // is polled for so that all four are present.
        QTRY_VERIFY(f.inModal(QStringLiteral("erdRelationType3")));
        QStringList rows;
        for (int i = 0; i < 4; ++i)
            rows << f.inModal(QStringLiteral("erdRelationType%1").arg(i))->text();
        QCOMPARE(rows, QStringList({"일대일", "일대다", "다대일", "다대다"}));
        f.click(f.inModal(QStringLiteral("erdRelationType3")));
        QVERIFY(!f.modal());
        ErdCanvasData d = f.stored();
        QCOMPARE(d.relations.size(), 1);
        QCOMPARE(d.relations[0].fromEntityId, QStringLiteral("A"));
        QCOMPARE(d.relations[0].toEntityId, QStringLiteral("B"));
        QCOMPARE(d.relations[0].relationType, ErdRelationType::manyToMany);
        QCOMPARE(erd->badges().first()->label(), QStringLiteral("N:N"));

        // B to A now: nothing is added and no dialog opens.
        f.moveAndClick(relate);
        // A to B already exists, so picking B then A matches the same pair despite the reversed
        // direction: relate mode ends and no dialog opens.
        f.clickPart(1, Part::header);
        f.clickPart(0, Part::header);
        QVERIFY(!erd->relateMode());
        QVERIFY(!f.modal());
        QCOMPARE(f.stored().relations.size(), 1);

        // The card's menu starts relate mode with its entity; cancelling the dialog adds nothing.
        ErdCanvasData three = f.stored();
        // A right click on B's type column opens the card menu for B, whose relate action makes B
        // the first entity.
        f.clickAt(f.partOf(1, Part::fieldType), Qt::RightButton);
        f.trigger(QStringLiteral("erdCardRelate"));
        QCOMPARE(erd->firstEntityId(), QStringLiteral("B"));
        f.moveAndClick(f.erd()->findChild<QAbstractButton*>(QStringLiteral("erdAddEntity"))); // not in relate mode
        QCOMPARE(f.stored().entities.size(), 3);
        // Adding an entity leaves relate mode on with B picked; the new card is index 2 and is
        // then tapped as the second entity.
        QVERIFY(erd->relateMode());
        f.clickPart(2, Part::header);
        // Cancel in the kind dialog closes it and stores no relation, leaving only the one made
        // earlier.
        QTRY_VERIFY(f.inModal(QStringLiteral("erdDialogCancel")));
        f.click(f.inModal(QStringLiteral("erdDialogCancel")));
        QCOMPARE(f.stored().relations.size(), 1);
    }

    void relateModeEnds_data()
    {
        // Three ways out of relate mode once a first entity is picked: Escape, a click on the
        // banner, and the toolbar button pressed again.
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the banner") << "banner";
        QTest::newRow("the toolbar again") << "toolbar";
    }
    void relateModeEnds()
    {
        QFETCH(QString, how);
        ErdFixture f;
        f.openDiagram(twoEntities());
        // Relate mode starts from the canvas menu this time, not from the toolbar.
        f.clickAt(f.emptySpot(), Qt::RightButton);
        f.trigger(QStringLiteral("erdMenuRelate"));
        QVERIFY(f.erd()->relateMode());
        f.clickPart(0, Part::header);
        QCOMPARE(f.erd()->firstEntityId(), QStringLiteral("A"));
        if (how == "escape")
            f.key(Qt::Key_Escape);
        else if (how == "banner")
            f.moveAndClick(f.erd()->banner());
        else
            f.moveAndClick(f.erd()->findChild<QAbstractButton*>(QStringLiteral("erdRelate")));
        QVERIFY(!f.erd()->relateMode());
        QVERIFY(f.erd()->firstEntityId().isEmpty());
        QVERIFY(!f.erd()->banner()->isVisible());
        // The cards take their own taps again.
        f.clickPart(0, Part::nullMark);
        // A's id column starts not-null, so a tap on its null marker that reaches the card makes
        // it nullable, showing the card reacts again.
        QVERIFY(f.stored().entities[0].fields[0].isNullable);
    }

    void deletingRelationsAndEntities()
    {
        ErdFixture f;
        ErdCanvasData d = twoEntities(true);
        d.entities << entity(QStringLiteral("C"), 100, 500, {field(QStringLiteral("id"), true)});
        // The relations are A to B (1:N), C to A (1:1), B to C (N:1) and one to a missing entity,
        // which is kept in storage but gets no line.
        d.relations << ErdRelation::create(QStringLiteral("C"), ErdRelationType::oneToOne, QStringLiteral("A"));
        d.relations << ErdRelation::create(QStringLiteral("B"), ErdRelationType::manyToOne, QStringLiteral("C"));
        // A relation to an entity that is not there: not drawn, but kept.
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToOne, QStringLiteral("gone"));
        f.openDiagram(d);
        ErdContentWidget* erd = f.erd();
        // Three of the four relations have both ends present, so there are three lines and three
        // badges.
        QCOMPARE(erd->relationItems().size(), 3);
        QCOMPARE(erd->badges().size(), 3);
        // A tap on a badge deletes its relation.
        QCOMPARE(erd->badges()[2]->label(), QStringLiteral("N:1"));
        // badges()[2] is B to C; its centre is mapped from the scene to viewport pixels so the
        // click lands on it.
        f.clickAt(f.canvas()->mapFromScene(erd->badges()[2]->sceneBoundingRect().center()));
        // Four stored relations less the one tapped leaves three.
        QCOMPARE(f.stored().relations.size(), 3);
        QCOMPARE(erd->badges().size(), 2);
        // The delete icon of A's header takes A and the relations that touch it, at once.
        f.hoverHeader(0);
        QVERIFY(erd->cards()[0]->headerHovered());
        f.clickPart(0, Part::remove);
        // Deleting A takes A to B, C to A and A to gone, leaving B and C with no relation; the
        // count is polled rather than read at once.
        QTRY_COMPARE(f.stored().entities.size(), 2);
        QCOMPARE(erd->cards().size(), 2);
        QCOMPARE(erd->relationItems().size(), 0);
        QCOMPARE(erd->badges().size(), 0);
        QCOMPARE(f.stored().relations.size(), 0); // the one to "gone" went with A as well
        // The card menu's "엔티티 삭제".
        f.clickAt(f.partOf(0, Part::addField), Qt::RightButton);
        QVERIFY(f.menu());
        // The delete item is a QWidgetAction whose default widget is a push button, so the test
        // clicks that button instead of triggering the action.
        auto* remove =
            qobject_cast<QWidgetAction*>(f.menu()->findChild<QAction*>(QStringLiteral("erdCardDeleteEntity")));
        QVERIFY(remove);
        QCOMPARE(remove->text(), QStringLiteral("엔티티 삭제"));
        // Index 0 is now B, so deleting it leaves C alone.
        f.click(qobject_cast<QPushButton*>(remove->defaultWidget()));
        QTRY_COMPARE(f.stored().entities.size(), 1);
        QCOMPARE(f.stored().entities[0].id, QStringLiteral("C"));
    }

    // A badge stays over the cards, so a relation whose middle lies under a card can still be tapped
    // away; an entity related to itself loops outside its card, badge and all.
    void badgesStayOverCards()
    {
        ErdFixture f;
        ErdCanvasData d;
        // With three columns each card is 166 units tall; A's right edge is at 300 and B's left at
        // 700, so the A to B badge sits near x 500, y 183, inside Cover's 380 to 640 by 60 to 226.
        const QList<ErdField> rows{field(QStringLiteral("id"), true), field(QStringLiteral("a")),
                                   field(QStringLiteral("b"))};
        d.entities << entity(QStringLiteral("A"), 40, 100, rows) << entity(QStringLiteral("B"), 700, 100, rows)
                   << entity(QStringLiteral("Cover"), 380, 60, rows) << entity(QStringLiteral("Self"), 40, 320, rows);
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToMany, QStringLiteral("B"))
                    << ErdRelation::create(QStringLiteral("Self"), ErdRelationType::manyToOne, QStringLiteral("Self"));
        f.openDiagram(d);
        ErdContentWidget* erd = f.erd();
        QCOMPARE(erd->badges().size(), 2);
        // Self relates to itself: neither its badge nor the loop's midpoint may fall on its own
        // card.
        const QRectF selfCard = erd::cardRect(erd->data().entities[3]);
        const QRectF selfBadge =
            erd->badges()[1]->mapRectToItem(erd->badges()[1]->parentItem(), erd->badges()[1]->shape().boundingRect());
        QVERIFY2(!selfCard.intersects(selfBadge), "the badge of a self relation lies on its card");
        const RelationGeometry& loop = erd->relationItems()[1]->relationGeometry();
        QVERIFY(!selfCard.contains(loop.curve().pointAtPercent(0.5)));
        // Both ends of the loop carry marks right of Self's card, so the loop leaves and returns
        // on that side.
        for (const QLineF& mark : loop.endMarks(ErdRelationType::manyToOne))
            QVERIFY(mark.p2().x() >= selfCard.right() && mark.p1().x() >= selfCard.right());
        // The badge under "Cover", then the loop's.
        for (int left : {1, 0}) {
            // Both rounds tap badges()[0]: first A to B under Cover, leaving one relation, then
            // the loop's badge, which is index 0 by then, leaving none.
            f.clickAt(f.canvas()->mapFromScene(erd->badges()[0]->sceneBoundingRect().center()));
            QCOMPARE(f.stored().relations.size(), left);
        }
    }

    // Below a quarter of the size a card is a plain rectangle: its header one colour with no text or
    // icon on it, one bar per column on the card's own background. Relations are hairlines, and a
    // badge is a dot of the line's colour drawn over any card under it, still tapped away.
    void farOutDiagramIsPlainAndStillWorks_data()
    {
        // Run once per theme so the plain far-out drawing is checked in each theme's colours.
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void farOutDiagramIsPlainAndStillWorks()
    {
        QFETCH(QString, theme);
        ErdFixture f;
        ErdCanvasData d;
        const QList<ErdField> rows{field(QStringLiteral("id"), true), field(QStringLiteral("name")),
                                   field(QStringLiteral("email"))};
        // A and B side by side with "Cover" over the middle of their relation; C far to the right of
        // B on the same level, so the relation B-C runs straight across open canvas.
        d.entities << entity(QStringLiteral("A"), 40, 100, rows) << entity(QStringLiteral("B"), 700, 100, rows, 1)
                   << entity(QStringLiteral("Cover"), 380, 60, rows, 2)
                   << entity(QStringLiteral("C"), 1700, 100, rows, 3);
        // C at x 1700 is level with B, so the B to C line runs straight at the cards' middle
        // height.
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToMany, QStringLiteral("B"))
                    << ErdRelation::create(QStringLiteral("B"), ErdRelationType::oneToOne, QStringLiteral("C"));
        f.openDiagram(d, theme);
        ErdContentWidget* erd = f.erd();
        const double scale = 0.2;
        // 0.2 is under the quarter-size threshold, so cards draw in their plain form; the
        // translation (30, 80) keeps the diagram in view.
        erd->setViewTransform({scale, 30, 80});
        f.flush();
        const ErdColors& colours = ErdColors::of(AppTheme::of(erd));
        const QImage shot = f.viewport()->grab().toImage();
        auto colourAt = [&](QPointF canvasPoint) { return shot.pixelColor(f.at(canvasPoint)); };

        // The header of A, all in its colour but a pixel at the edges: no name, icon or handle.
        const QColor header = colours.headerColors[0];
        // A's header on screen, inset 2 px on each side to skip antialiased edges; every pixel
        // inside must be exactly the header colour, so any text or icon would fail the scan.
        const QRect headerOnScreen =
            QRect(f.at(QPointF(40, 100)), f.at(QPointF(40 + erd::kCardWidth, 100 + erd::kHeaderHeight)))
                .adjusted(2, 2, -2, -2);
        // The inset rectangle must still be wider than 40 and taller than 4 px, so the scan covers
        // a real area at this scale.
        QVERIFY(headerOnScreen.width() > 40 && headerOnScreen.height() > 4);
        for (int y = headerOnScreen.top(); y <= headerOnScreen.bottom(); ++y)
            for (int x = headerOnScreen.left(); x <= headerOnScreen.right(); ++x)
                QVERIFY2(shot.pixelColor(x, y) == header, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        // Each column a bar on the card's background, with the background between two bars.
        for (int row = 0; row < 3; ++row) {
            // Each column's bar is sought 3 units above its row's centre; the scan covers the two
            // screen pixels from there and needs at least one in the border colour.
            const QRectF bar = EntityCardItem::partRect(Part::fieldName, row, 3).translated(40, 100);
            const double top = erd->viewTransform().toScreen(QPointF(0, bar.center().y() - 3)).y();
            const int x = f.at(QPointF(140, 0)).x();
            int barRows = 0;
            for (int y = static_cast<int>(std::floor(top)); y < top + 2; ++y)
                barRows += shot.pixelColor(x, y) == colours.cardBorder ? 1 : 0;
            QVERIFY2(barRows >= 1, qPrintable(QString::number(row)));
            // 11 units above a row's centre lies between that row's bar and the previous one,
            // where the card background must show.
            QCOMPARE(colourAt(QPointF(140, bar.center().y() - 11)), colours.cardBg);
        }

        // B-C, a quarter of the way from B (its badge is in the middle): one or two pixels of the
        // line's hue, nothing above or below.
        const QPoint across = f.at(QPointF(700 + erd::kCardWidth + (1700 - 700 - erd::kCardWidth) / 4.0, 0));
        // lineY is the middle height of the three-column cards, where the level B to C line runs;
        // across is a quarter of the way along the gap, away from the badge at the middle.
        const int lineY = f.at(QPointF(0, 100 + erd::cardHeight(3) / 2)).y();
        int tinted = 0;
        for (int y = lineY - 8; y <= lineY + 8; ++y) {
            const QColor c = shot.pixelColor(across.x(), y);
            // A pixel counts as the line when its blue exceeds its green by more than 15; only one
            // or two such pixels may appear in the 17 scanned, all within 2 px of lineY.
            if (c.blue() - c.green() > 15) {
                ++tinted;
                QVERIFY2(qAbs(y - lineY) <= 2, qPrintable(QString::number(y - lineY)));
            }
        }
        QVERIFY2(tinted >= 1 && tinted <= 2, qPrintable(QString::number(tinted)));

        // A-B's badge lies over Cover: its middle is the line's colour over the card, not the card.
        RelationBadgeItem* badge = erd->badges()[0];
        // The badge's centre in scene coordinates; the next check confirms that it lies inside
        // Cover's card rectangle.
        const QPointF badgeMiddle = badge->mapToScene(badge->shape().boundingRect().center());
        QVERIFY(erd::cardRect(erd->data().entities[2]).contains(erd->viewTransform().toCanvas(badgeMiddle)));
        const QPoint dot = f.canvas()->mapFromScene(badgeMiddle);
        const QColor overCard = shot.pixelColor(dot);
        // The dot's pixel must carry the line's blue tint and be neither card background nor card
        // border, so it is drawn over Cover.
        QVERIFY2(overCard.blue() - overCard.green() > 30, qPrintable(overCard.name()));
        QVERIFY(overCard != colours.cardBg && overCard != colours.cardBorder);
        // And a tap on the dot deletes that relation.
        f.clickAt(dot);
        QCOMPARE(f.stored().relations.size(), 1);
        QCOMPARE(f.stored().relations[0].fromEntityId, QStringLiteral("B"));
        keepScreenshot(*f.window, QStringLiteral("erd_far_out_") + theme);
    }

    // A relation 8,000 units long is dashed all along; one to an entity at x = 1e30 is drawn from its
    // near card toward it.
    void longAndFarRelationsAreDrawn_data()
    {
        // farX places B, panX shifts the view so the sampled stretch is on screen, and minRuns is
        // how many separate runs of line colour the 400 px sample must hold.
        QTest::addColumn<double>("farX");
        QTest::addColumn<double>("panX");
        QTest::addColumn<int>("minRuns");
        // At x 8300 the relation is about 8000 units long; a dashed line gives many runs, so at
        // least 20 are required.
        QTest::newRow("8,000 units, dashed") << 8300.0 << -3800.0 << 20;
        // At x 1e30 a single run is enough: the line only has to be drawn leaving A's card.
        QTest::newRow("x = 1e30, leaves its card") << 1e30 << 0.0 << 1;
    }
    void longAndFarRelationsAreDrawn()
    {
        QFETCH(double, farX);
        QFETCH(double, panX);
        QFETCH(int, minRuns);
        ErdFixture f;
        ErdCanvasData d;
        d.entities << entity(QStringLiteral("A"), 40, 100, {field(QStringLiteral("id"), true)})
                   << entity(QStringLiteral("B"), farX, 100, {field(QStringLiteral("id"), true)}, 1);
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToOne, QStringLiteral("B"));
        f.openDiagram(d);
        // Scale 1, with the view shifted by panX along x only.
        f.erd()->setViewTransform({1, panX, 0});
        f.flush();
        const QImage shot = f.viewport()->grab().toImage();
        const int y = f.at(QPointF(0, 100 + erd::cardHeight(1) / 2)).y();
        // From past A's end mark to 400 px on, the runs of the line's colour.
        const int from = std::max(0, f.at(QPointF(300 + 16, 0)).x());
        // The line colour is taken from the theme in use.
        const QColor line = ErdColors::of(AppTheme::of(f.erd())).line;
        int runs = 0;
        bool inRun = false;
        for (int x = from; x < std::min(shot.width(), from + 400); ++x) {
            const QColor c(shot.pixel(x, y));
            // Near the line colour in red and blue and not too light, so background pixels and
            // pale fringes are not counted.
            const bool on = qAbs(c.red() - line.red()) < 60 && qAbs(c.blue() - line.blue()) < 60 && c.lightness() < 200;
            // A run is counted at each change from off to on.
            runs += on && !inRun ? 1 : 0;
            inRun = on;
        }
        QVERIFY2(runs >= minRuns, qPrintable(QString::number(runs)));
    }

    // A long relation crossing the view, panned by a step that is no whole number of dashes: where
    // the two frames overlap they are the same, so no dash in view is left out at either place.
    void aLongRelationLooksTheSameWhereverItIsCut()
    {
        ErdFixture f;
        ErdCanvasData d;
        d.entities << entity(QStringLiteral("A"), 40, 100, {field(QStringLiteral("id"), true)})
                   << entity(QStringLiteral("B"), 8300, 400, {field(QStringLiteral("id"), true)}, 1);
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToOne, QStringLiteral("B"));
        f.openDiagram(d);
        const int shift = 301;
        // The viewport must be wider than 401 px so the two frames share a strip at least 100 px
        // wide.
        QVERIFY(f.viewport()->width() > shift + 100);
        for (const double scale : {1.0, 0.5}) {
            // At each scale the translation is scaled too, so the same canvas stretch is shown
            // before the view moves 301 px further left.
            f.erd()->setViewTransform({scale, -3800 * scale, 0});
            f.flush();
            const QImage before = f.viewport()->grab().toImage();
            f.erd()->setViewTransform({scale, -3800 * scale - shift, 0});
            f.flush();
            const QImage after = f.viewport()->grab().toImage();
            // before's columns from 301 on must equal after's columns from 0: the same canvas
            // pixels at the same screen offset.
            const int width = before.width() - shift;
            QCOMPARE(before.copy(shift, 0, width, before.height()), after.copy(0, 0, width, after.height()));
        }
    }

    // Close up the cards keep their pictures, far out they are drawn each frame; this follows the
    // zoom both ways across the threshold.
    void cardsKeepTheirPicturesOnlyCloseUp()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        // Collects the distinct cache modes, so a one-element set means every card has the same
        // mode.
        const auto modes = [&] {
            QSet<int> m;
            for (const EntityCardItem* c : f.erd()->cards())
                m.insert(c->cacheMode());
            return m;
        };
        QCOMPARE(modes(), QSet<int>{QGraphicsItem::DeviceCoordinateCache});
        for (int round = 0; round < 2; ++round) {
            // Two rounds cross the threshold down and up twice, so the mode has to follow every
            // change, not just the first.
            f.erd()->setViewTransform({0.2, 0, 0});
            QCOMPARE(modes(), QSet<int>{QGraphicsItem::NoCache});
            f.erd()->setViewTransform({0.5, 0, 0});
            QCOMPARE(modes(), QSet<int>{QGraphicsItem::DeviceCoordinateCache});
        }
    }

    // The card being dragged is drawn over the cards listed after it, and stays over them once
    // dropped; the stored order of the entities does not change.
    void aDraggedCardGoesOverTheOthers()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        ErdContentWidget* erd = f.erd();
        const QPoint grab = f.partOf(0, Part::dragHandle);
        QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, grab);
        // A's header onto B's body.
        const QPoint target = grab + (f.at(QPointF(520, 200)) - f.at(QPointF(110, 122)));
        // The pointer moves by the screen vector of canvas (410, 78), carrying A from (100, 100)
        // to about (510, 178), onto B at (500, 150).
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(f.viewport(), grab + (target - grab) * step / 10);
        f.flush();
        const QPoint overlap = f.partOf(1, Part::addField);
        // B's add-field row must lie inside A's moved card, so the two cards overlap at that
        // point.
        QVERIFY(erd::cardRect(erd->data().entities[0]).contains(erd->viewTransform().toCanvas(overlap)));
        // items() at a point lists the topmost item first, so the first card found is the one
        // drawn on top.
        auto topCard = [&] {
            for (QGraphicsItem* item : f.canvas()->items(overlap))
                if (auto* card = dynamic_cast<EntityCardItem*>(item))
                    return card->entity().id;
            return QString();
        };
        QCOMPARE(topCard(), QStringLiteral("A"));
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, target);
        f.flush();
        QCOMPARE(topCard(), QStringLiteral("A"));
        // Raising A changes only the drawing order; A stays first in the stored entity list.
        QCOMPARE(f.stored().entities[0].id, QStringLiteral("A"));
    }

    // Ctrl+Z brings back a relation tapped away and an entity deleted with its relations; a name typed
    // in the field is one step, and in the field Ctrl+Z is the field's own.
    void undoBringsBackWhatWasDeleted()
    {
        ErdFixture f;
        ErdCanvasData d = twoEntities(true);
        d.entities << entity(QStringLiteral("C"), 100, 500, {field(QStringLiteral("id"), true)});
        d.relations << ErdRelation::create(QStringLiteral("B"), ErdRelationType::manyToOne, QStringLiteral("C"));
        f.openDiagram(d);
        ErdContentWidget* erd = f.erd();
        const QString original = *f.storedText();
        QCOMPARE(erd->badges().size(), 2);
        // badges()[1] is B to C, the relation tapped away here.
        f.clickAt(f.canvas()->mapFromScene(erd->badges()[1]->sceneBoundingRect().center()));
        QCOMPARE(erd->badges().size(), 1);
        // Ctrl+Z on the canvas restores it, and the stored text equals the original exactly.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(erd->badges().size(), 2);
        QCOMPARE(*f.storedText(), original);
        QCOMPARE(f.toast(), QStringLiteral("관계 삭제를 취소했습니다"));

        // Deleting A takes A to B with it, leaving two cards; one Ctrl+Z brings back both A and
        // its relation.
        f.hoverHeader(0);
        f.clickPart(0, Part::remove);
        QTRY_COMPARE(erd->cards().size(), 2);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(erd->cards().size(), 3);
        QCOMPARE(erd->badges().size(), 2);
        QCOMPARE(*f.storedText(), original);
        // Ctrl+Shift+Z redoes the deletion.
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(erd->cards().size(), 2);
        // Panned far away: the entity that comes back is brought into view.
        erd->setViewTransform(erd->viewTransform().panned(QPointF(-5000, -3000)));
        // After panning 5000 units away, undo must also move the view so that the restored card
        // lies within the viewport.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(erd->cards().size(), 3);
        const QRectF back = erd->cards()[0]->sceneBoundingRect();
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(f.viewport()->size()))
                    .contains(f.canvas()->mapFromScene(back).boundingRect()));

        // Edits B's name; B is index 1 again now that A is back in first place.
        f.clickPart(1, Part::name);
        QVERIFY(erd->isEditing());
        ImeLineEdit* editor = erd->editor();
        QTest::keyClick(editor, Qt::Key_End);
        // Each keystroke is stored, so the stored name is B_log before the field loses focus.
        typeText(editor, QStringLiteral("_log"));
        QCOMPARE(f.stored().entities[1].name, QStringLiteral("B_log"));
        // Inside the editor Ctrl+Z reverts the field's own text and leaves the canvas alone: the
        // card count does not change.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor->text().size() < 5);
        QCOMPARE(erd->cards().size(), 3);
        QTest::keyClick(editor, Qt::Key_Escape);
        f.flush();
        // Once Escape has closed the field, one canvas Ctrl+Z reverts the whole typed name at
        // once, bringing the stored text back to the original.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.stored().entities[1].name, QStringLiteral("B"));
        QCOMPARE(*f.storedText(), original);
        QCOMPARE(erd->cards()[1]->entity().name, QStringLiteral("B"));
    }

    void aRelationToAMissingEntityStaysStored()
    {
        ErdFixture f;
        ErdCanvasData d = twoEntities();
        // A relation to an id that no entity has, so it gets no line.
        d.relations << ErdRelation::create(QStringLiteral("A"), ErdRelationType::oneToMany, QStringLiteral("nowhere"));
        f.openDiagram(d);
        QCOMPARE(f.erd()->relationItems().size(), 0);
        QCOMPARE(f.erd()->badges().size(), 0);
        // Any edit rewrites the stored diagram; the dangling relation must survive that rewrite.
        f.clickPart(1, Part::nullMark);
        QCOMPARE(f.stored().relations.size(), 1);
        QCOMPARE(f.stored().relations[0].toEntityId, QStringLiteral("nowhere"));
    }

    void rowMarkersToggle_data()
    {
        // Starting flags of the single column, the part tapped, and the flags expected after the
        // tap; the column always starts not-null.
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("foreignKey");
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("primaryAfter");
        QTest::addColumn<bool>("foreignKeyAfter");
        QTest::addColumn<bool>("nullableAfter");
        // From a new entity's "id" (🔑, NN).
        QTest::newRow("key off: ○, still NN") << true << false << int(Part::key) << false << false << false;
        // Turning the key on from a plain column.
        QTest::newRow("○ on: key") << false << false << int(Part::key) << true << false << false;
        // A foreign-key column tapped on its marker becomes a key and loses the foreign flag.
        QTest::newRow("🔗 on: key, not foreign") << false << true << int(Part::key) << true << false << false;
        // Turning the key off on a column that also has the foreign flag leaves that flag set.
        QTest::newRow("key off keeps the foreign mark") << true << true << int(Part::key) << false << true << false;
        // The null marker flips isNullable alone.
        QTest::newRow("NN to N") << true << false << int(Part::nullMark) << true << false << true;
    }
    void rowMarkersToggle()
    {
        QFETCH(bool, primary);
        QFETCH(bool, foreignKey);
        QFETCH(int, part);
        ErdFixture f;
        ErdCanvasData d;
        d.entities << entity(QStringLiteral("A"), 80, 80, {field(QStringLiteral("id"), primary, foreignKey, false)});
        f.openDiagram(d);
        // part is kept as an int in the data table and cast back to Part here.
        f.clickPart(0, static_cast<Part>(part));
        const ErdField stored = f.stored().entities[0].fields[0];
        QTEST(stored.isPrimary, "primaryAfter");
        QTEST(stored.isForeignKey, "foreignKeyAfter");
        QTEST(stored.isNullable, "nullableAfter");
        // A second tap puts the nullable flag back.
        if (static_cast<Part>(part) == Part::nullMark) {
            // A second tap on the null marker returns the column to not-null.
            f.clickPart(0, Part::nullMark);
            QVERIFY(!f.stored().entities[0].fields[0].isNullable);
        }
    }

    void addingAndDeletingColumns()
    {
        ErdFixture f;
        f.openDiagram(twoEntities(true));
        // A's anchor height before a column is added.
        const double anchorY = f.erd()->relationItems().first()->relationGeometry().anchorA.y();
        // The add-field footer appends a column with defaults: named NEW_COLUMN, typed
        // VARCHAR2(100), nullable, neither key nor foreign.
        f.clickPart(0, Part::addField);
        ErdField added = f.stored().entities[0].fields.last();
        QCOMPARE(f.stored().entities[0].fields.size(), 2);
        QCOMPARE(added.name, QStringLiteral("NEW_COLUMN"));
        QCOMPARE(added.type, QStringLiteral("VARCHAR2(100)"));
        QVERIFY(!added.isPrimary && !added.isForeignKey && added.isNullable);
        // The new row reads whole: its default type is not cut.
        QCOMPARE(f.erd()->cards()[0]->shownFieldText(Part::fieldName, 1), QStringLiteral("NEW_COLUMN"));
        QCOMPARE(f.erd()->cards()[0]->shownFieldText(Part::fieldType, 1), QStringLiteral("VARCHAR2(100)"));
        // The card grew, and the line's anchor moved to its new middle.
        QCOMPARE(f.erd()->relationItems().first()->relationGeometry().anchorA.y(), anchorY + 15);
        // The menu's "컬럼 추가" and its delete submenu, where an empty name shows as "(unnamed)".
        f.erd()->document().renameField(0, f.erd()->data().entities[0].fields[0].id, QString());
        // The id column was renamed to empty through the document directly, bypassing the card;
        // the right click on row 1 then opens the card menu.
        f.clickAt(f.partOf(0, Part::fieldName, 1), Qt::RightButton);
        f.trigger(QStringLiteral("erdCardAddColumn"));
        QCOMPARE(f.stored().entities[0].fields.size(), 3);
        f.clickAt(f.partOf(0, Part::header), Qt::RightButton);
        QVERIFY(f.menu());
        auto* columns = f.menu()->findChild<QMenu*>(QStringLiteral("erdDeleteColumnMenu"));
        QVERIFY(columns);
        QStringList names;
        for (QAction* a : columns->actions())
            names << a->text();
        QCOMPARE(names, QStringList({"(unnamed)", "NEW_COLUMN", "NEW_COLUMN"}));
        // The first action is the renamed id column, so triggering it leaves the two NEW_COLUMN
        // rows.
        columns->actions()[0]->trigger();
        f.menu()->close();
        f.flush();
        QCOMPARE(f.stored().entities[0].fields.size(), 2);
        // The row's × deletes its column at once.
        f.clickPart(0, Part::removeField, 1);
        // Row 1 goes first, so row 0 still names a column; after both taps the entity has none.
        f.clickPart(0, Part::removeField, 0);
        QCOMPARE(f.stored().entities[0].fields.size(), 0);
        // Without columns the submenu has nothing to offer.
        f.clickAt(f.partOf(0, Part::header), Qt::RightButton);
        // The submenu stays in the card menu but is disabled when there are no columns.
        QVERIFY(!f.menu()->findChild<QMenu*>(QStringLiteral("erdDeleteColumnMenu"))->isEnabled());
        f.menu()->close();
    }

    void headerColour()
    {
        ErdFixture f;
        ErdCanvasData d = twoEntities();
        // Index 9 wraps to palette slot 1, so the header must show slot 1's colour.
        d.entities[0].headerColorIndex = 9;
        f.openDiagram(d);
        const QPoint spot = f.partOf(0, Part::header) + QPoint(0, 18); // below the name, left of the buttons
        auto colourAt = [&](QPoint p) { return f.canvas()->viewport()->grab().toImage().pixelColor(p); };
        // The pixel below the name is header fill, expected here in the colour for index 9.
        QCOMPARE(colourAt(spot), QColor(0xFF4050C8));
        f.hoverHeader(0);
        // The palette part only takes the click while the header is hovered.
        f.clickPart(0, Part::palette);
        QTRY_VERIFY(f.inModal(QStringLiteral("erdColor7")));
        keepScreenshot(*f.window, QStringLiteral("erd_color_picker"));
        // With 9 stored, no swatch is marked; the second opening shows that the swatch is marked
        // once the stored index equals it.
        for (int i = 0; i < 8; ++i)
            QVERIFY(!f.inModal(QStringLiteral("erdColor%1").arg(i))->property("marked").toBool());
        // Picking swatch 4 stores index 4 and closes the dialog.
        f.click(f.inModal(QStringLiteral("erdColor4")));
        QVERIFY(!f.modal());
        QCOMPARE(f.stored().entities[0].headerColorIndex, std::optional<int>(4));
        QCOMPARE(colourAt(spot), QColor(0xFFFF8C00));
        // The stored index is marked next time; dismissing changes nothing.
        f.hoverHeader(0);
        f.clickPart(0, Part::palette);
        QTRY_VERIFY(f.inModal(QStringLiteral("erdColor4")));
        QVERIFY(f.inModal(QStringLiteral("erdColor4"))->property("marked").toBool());
        // Escape dismisses the picker without storing anything.
        f.key(Qt::Key_Escape);
        QVERIFY(!f.modal());
        QCOMPARE(f.stored().entities[0].headerColorIndex, std::optional<int>(4));
    }

    void typingNamesAndTypes()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        ErdContentWidget* erd = f.erd();
        // Clicking the name opens the line editor over it, holding the current text.
        f.clickPart(0, Part::name);
        QVERIFY(erd->isEditing());
        ImeLineEdit* editor = erd->editor();
        QCOMPARE(editor->text(), QStringLiteral("A"));
        // Ctrl+A selects all, so the typed text replaces the old name.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(editor, QStringLiteral("users"));
        // Each keystroke is stored, and the SQL follows at once.
        QCOMPARE(f.stored().entities[0].name, QStringLiteral("users"));
        // generateSqlFromErd reads the live data, so the new name is in the SQL before editing
        // ends.
        QVERIFY(
            generateSqlFromErd(erd->data(), SqlDbType::postgresql).contains(QStringLiteral("CREATE TABLE \"users\"")));
        // Korean text is appended after the Latin name and stored the same way.
        typeText(editor, QStringLiteral("_회원"));
        QCOMPARE(f.stored().entities[0].name, QStringLiteral("users_회원"));
        // Return commits the name and closes the editor.
        QTest::keyClick(editor, Qt::Key_Return);
        f.flush();
        QVERIFY(!erd->isEditing());
        // A column's name, then its type.
        f.clickPart(1, Part::fieldName);
        // The same editor widget is reused for B's column name.
        QCOMPARE(editor->text(), QStringLiteral("id"));
        QTest::keyClick(editor, Qt::Key_End);
        typeText(editor, QStringLiteral("_no"));
        f.clickPart(1, Part::fieldType); // moves the editor; the name is kept
        QCOMPARE(editor->text(), QStringLiteral("INT"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(editor, QStringLiteral("BIGINT"));
        // Escape closes the editor without reverting, since both edits were already stored as they
        // were typed.
        QTest::keyClick(editor, Qt::Key_Escape);
        f.flush();
        QVERIFY(!erd->isEditing());
        const ErdField stored = f.stored().entities[1].fields[0];
        QCOMPARE(stored.name, QStringLiteral("id_no"));
        QCOMPARE(stored.type, QStringLiteral("BIGINT"));
        // A right click on a field being edited opens the card's menu.
        f.clickPart(1, Part::fieldName);
        // Emitting the editor's context-menu signal, as a right click on it would, must open the
        // card menu, named erdCardMenu.
        emit editor->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(f.menu());
        QCOMPARE(f.menu()->objectName(), QStringLiteral("erdCardMenu"));
        f.menu()->close();
    }

    void compositionIsCommittedOnce_data()
    {
        // Five ways the editor can be interrupted while a composition is still pending.
        QTest::addColumn<QString>("interruption");
        QTest::newRow("the card is dragged") << "drag";
        QTest::newRow("the view is zoomed") << "zoom";
        QTest::newRow("relate mode is switched on") << "relate";
        QTest::newRow("a click elsewhere on the canvas") << "click";
        QTest::newRow("the card menu opens") << "menu";
    }
    void compositionIsCommittedOnce()
    {
        QFETCH(QString, interruption);
        ErdFixture f;
        f.openDiagram(twoEntities());
        ErdContentWidget* erd = f.erd();
        f.clickPart(0, Part::name);
        ImeLineEdit* editor = erd->editor();
        QTest::keyClick(editor, Qt::Key_End);
        // Two preedits build one syllable; nothing has been committed yet, so only the editor
        // shows it.
        compose(editor, QStringLiteral("하"));
        compose(editor, QStringLiteral("한"));
        QCOMPARE(editor->preedit(), QStringLiteral("한"));
        // A 40 px drag by A's handle.
        if (interruption == "drag") {
            const QPoint grab = f.partOf(0, Part::dragHandle);
            QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, grab);
            QTest::mouseMove(f.viewport(), grab + QPoint(20, 0));
            QTest::mouseMove(f.viewport(), grab + QPoint(40, 0));
            QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 0));
        } else if (interruption == "zoom") {
            // zoomAbout is called on the view directly, not through the wheel.
            erd->zoomAbout(QPointF(100, 100), 1.5);
        } else if (interruption == "relate") {
            f.moveAndClick(erd->findChild<QAbstractButton*>(QStringLiteral("erdRelate")));
        } else if (interruption == "click") {
            f.clickAt(f.emptySpot());
        } else {
            f.clickAt(f.partOf(0, Part::addField), Qt::RightButton);
        }
        f.flush();
        // The pending syllable is committed exactly once into both the view and storage, and the
        // editor holds no preedit afterwards.
        QCOMPARE(erd->data().entities[0].name, QStringLiteral("A한"));
        QCOMPARE(f.stored().entities[0].name, QStringLiteral("A한"));
        QVERIFY(editor->preedit().isEmpty());
        // Nothing doubles when the field is left afterwards.
        erd->closeEditor();
        f.flush();
        QCOMPARE(f.stored().entities[0].name, QStringLiteral("A한"));
        // The card-menu case leaves its menu open; it is closed here so no menu stays open after
        // the test.
        if (f.menu())
            f.menu()->close();
    }

    void sqlConversion()
    {
        ErdFixture f;
        ErdCanvasData d = twoEntities(true);
        f.openDiagram(d);
        // Cancelling the database dialog shows nothing more.
        f.clickAt(f.emptySpot(), Qt::RightButton);
        // The SQL action first opens a dialog for choosing the database.
        f.trigger(QStringLiteral("erdMenuSql"));
        QTRY_VERIFY(f.modal());
        QCOMPARE(f.modal()->objectName(), QStringLiteral("erdSqlDbDialog"));
        QStringList labels;
        // Five database choices, erdSqlDb0 to erdSqlDb4, in a fixed order.
        for (int i = 0; i < 5; ++i)
            labels << f.inModal(QStringLiteral("erdSqlDb%1").arg(i))->text();
        QCOMPARE(labels, QStringList({"MySQL", "PostgreSQL", "SQLite", "Oracle", "SQL Server"}));
        keepScreenshot(*f.window, QStringLiteral("erd_sql_select"));
        // Cancel closes that dialog, and no output dialog follows.
        f.click(f.inModal(QStringLiteral("erdDialogCancel")));
        f.flush();
        QVERIFY(!f.modal());
        // PostgreSQL.
        f.clickAt(f.emptySpot(), Qt::RightButton);
        f.trigger(QStringLiteral("erdMenuSql"));
        QTRY_VERIFY(f.inModal(QStringLiteral("erdSqlDb1")));
        // erdSqlDb1 is the second option; the output title below names it.
        f.click(f.inModal(QStringLiteral("erdSqlDb1")));
        QTRY_VERIFY(f.modal() && f.modal()->objectName() == QStringLiteral("erdSqlOutput"));
        // The cast to SqlOutputDialog is what gives access to the text view, buttons and timer.
        auto* out = qobject_cast<SqlOutputDialog*>(f.modal());
        QCOMPARE(out->findChild<QLabel*>(QStringLiteral("erdSqlTitle"))->text(),
                 QStringLiteral("SQL 변환 결과 — PostgreSQL"));
        // Both tables have a not-null primary key column id, and the one-to-many relation appears
        // only as a comment line at the end, not as a constraint.
        const QString sql = QStringLiteral("-- Generated by Ondrel ERD\n"
                                           "-- Database: PostgreSQL\n"
                                           "-- Tables: 2\n"
                                           "\n"
                                           "CREATE TABLE \"A\" (\n"
                                           "  \"id\" INT NOT NULL,\n"
                                           "  PRIMARY KEY (\"id\")\n"
                                           ");\n"
                                           "\n"
                                           "CREATE TABLE \"B\" (\n"
                                           "  \"id\" INT NOT NULL,\n"
                                           "  PRIMARY KEY (\"id\")\n"
                                           ");\n"
                                           "\n"
                                           "-- 관계 (FK 컬럼을 직접 정의한 경우 참고하세요)\n"
                                           "-- A 1:N B\n");
        QCOMPARE(out->textView()->toPlainText(), sql);
        QVERIFY(out->textView()->isReadOnly());
        // The text view is read-only and always shows its vertical scroll bar.
        QCOMPARE(out->textView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The dialog is between 480 and 720 px wide and no taller than 600.
        QVERIFY(out->width() >= 480 && out->width() <= 720 && out->height() <= 600);
        QVERIFY(!out->warningList()); // nothing to warn about: no list at all
        keepScreenshot(*f.window, QStringLiteral("erd_sql_output"));
        // Copy: "복사됨" for 2 s, then "SQL 복사" again.
        QCOMPARE(out->copyButton()->text(), QStringLiteral("SQL 복사"));
        // Copy puts exactly the shown SQL on the clipboard and relabels the button.
        f.click(out->copyButton());
        QCOMPARE(QGuiApplication::clipboard()->text(), sql);
        QCOMPARE(out->copyButton()->text(), QStringLiteral("복사됨"));
        // A QPointer to the timer, so its deletion along with the dialog can be detected later.
        QPointer<QTimer> mark(out->copiedTimer());
        // The mark lasts a single shot of 2000 ms.
        QVERIFY(mark->isActive() && mark->isSingleShot());
        QCOMPARE(mark->interval(), 2000);
        // The dialog's clock made short: the mark goes by itself, and the button reads as before.
        out->setCopiedMarkDuration(20);
        // With a 20 ms duration the label reverts within QTRY's polling, and the timer is inactive
        // afterwards.
        f.click(out->copyButton());
        QCOMPARE(out->copyButton()->text(), QStringLiteral("복사됨"));
        QTRY_COMPARE(out->copyButton()->text(), QStringLiteral("SQL 복사"));
        QVERIFY(!mark->isActive());
        // Closing while the mark shows: the timer goes with the dialog.
        out->setCopiedMarkDuration(2000);
        // A QPointer to the dialog, cleared once the dialog is deleted after Close.
        QPointer<SqlOutputDialog> alive(out);
        f.click(out->copyButton());
        QVERIFY(mark->isActive());
        f.click(out->findChild<QPushButton*>(QStringLiteral("erdSqlClose")));
        QTRY_VERIFY(!alive);
        // The timer, restarted by the last copy, is destroyed with the dialog rather than left to
        // fire later.
        QVERIFY(!mark);
        QVERIFY(!f.modal());
    }

    // What MySQL would refuse is listed above the SQL, each warning naming its table and column; the
    // SQL itself is as generated.
    void sqlWarningsAboveTheText_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void sqlWarningsAboveTheText()
    {
        QFETCH(QString, theme);
        ErdFixture f;
        ErdCanvasData d;
        // A column typed VARCHAR2(100), the type the card gives new columns.
        ErdField oracleType = field(QStringLiteral("NEW_COLUMN"));
        oracleType.type = QStringLiteral("VARCHAR2(100)");
        d.entities << entity(QStringLiteral("Users"), 80, 80, {field(QStringLiteral("id"), true), oracleType});
        // users differs from Users only in letter case.
        d.entities << entity(QStringLiteral("users"), 420, 80, {field(QStringLiteral("id"), true)}, 2);
        // An entity with no columns at all.
        d.entities << entity(QStringLiteral("empty"), 80, 320, {}, 3);
        // orders has one unnamed column and one with a 70-letter name.
        d.entities << entity(QStringLiteral("orders"), 420, 320,
                             {field(QStringLiteral("id"), true), field(QString()), field(QString(70, u'q'))}, 4);
        d.relations << ErdRelation::create(QStringLiteral("users"), ErdRelationType::manyToMany,
                                           QStringLiteral("orders"));
        // A name far wider than the dialog.
        d.entities << entity(QString(300, u'w'), 800, 80, {field(QStringLiteral("id"), true)}, 5);
        f.openDiagram(d, theme);
        f.clickAt(f.emptySpot(), Qt::RightButton);
        f.trigger(QStringLiteral("erdMenuSql"));
        QTRY_VERIFY(f.inModal(QStringLiteral("erdSqlDb0")));
        // erdSqlDb0 is the first database option, the one the warnings refer to.
        f.click(f.inModal(QStringLiteral("erdSqlDb0")));
        QTRY_VERIFY(qobject_cast<SqlOutputDialog*>(f.modal()));
        auto* out = qobject_cast<SqlOutputDialog*>(f.modal());
        f.flush();

        // Every table closes with this suffix; the expected SQL is built from pieces so the long
        // generated names stay manageable.
        const QString engine = QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n");
        const QString expected =
            QStringLiteral("-- Generated by Ondrel ERD\n-- Database: MySQL\n-- Tables: 5\n\n") +
            QStringLiteral("CREATE TABLE `Users` (\n  `id` INT,\n  `NEW_COLUMN` VARCHAR2(100),\n"
                           "  PRIMARY KEY (`id`)\n") +
            engine + QStringLiteral("\nCREATE TABLE `users` (\n  `id` INT,\n  PRIMARY KEY (`id`)\n") + engine +
            QStringLiteral("\nCREATE TABLE `empty` (\n\n") + engine +
            QStringLiteral("\nCREATE TABLE `orders` (\n  `id` INT,\n  `` INT,\n  `") + QString(70, u'q') +
            QStringLiteral("` INT,\n  PRIMARY KEY (`id`)\n") + engine + QStringLiteral("\nCREATE TABLE `") +
            QString(300, u'w') + QStringLiteral("` (\n  `id` INT,\n  PRIMARY KEY (`id`)\n") + engine +
            QStringLiteral("\n-- N:N 중간 테이블: users <-> orders\n"
                           "CREATE TABLE `users_orders` (\n"
                           "  `users_id` INT NOT NULL,\n"
                           "  `orders_id` INT NOT NULL,\n"
                           "  PRIMARY KEY (`users_id`, `orders_id`),\n"
                           "  FOREIGN KEY (`users_id`) REFERENCES `users`(`id`),\n"
                           "  FOREIGN KEY (`orders_id`) REFERENCES `orders`(`id`)\n"
                           ");\n");
        // Key columns lack NOT NULL here because field() leaves them nullable, and the N:N
        // relation adds a join table at the end.
        QCOMPARE(out->textView()->toPlainText(), expected);
        QWidget* list = out->warningList();
        QVERIFY(list && list->isVisible());
        // Six warnings, one for each place listed below.
        QCOMPARE(list->findChild<QLabel*>(QStringLiteral("erdSqlWarningsHeading"))->text(), QStringLiteral("경고 6개"));
        auto* rowsView = list->findChild<SqlWarningList*>(QStringLiteral("erdSqlWarningList"));
        QVERIFY(rowsView);
        QAbstractItemModel* model = rowsView->model();
        QStringList rows;
        // placeRole gives each warning's place as a table or table.column label.
        for (int i = 0; i < model->rowCount(); ++i)
            rows << model->index(i, 0).data(SqlWarningModel::placeRole).toString();
        QCOMPARE(rows, (QStringList{"Users.NEW_COLUMN", "users", "empty", "orders.(이름 없음)",
                                    "orders." + QString(70, u'q'), QString(300, u'w')}));
        // Row 1 is the warning placed on users, the second table; its message ends with the fixed
        // sentence checked here.
        QVERIFY(
            model->index(1, 0).data().toString().endsWith(QStringLiteral("MySQL은(는) 이 둘을 같은 이름으로 봅니다.")));
        // Above the text, which keeps room of its own.
        QVERIFY(list->mapTo(out, QPoint(0, list->height())).y() <= out->textView()->mapTo(out, QPoint()).y());
        // The list lies above the text view, which keeps at least 120 px for itself.
        QVERIFY(out->textView()->height() >= 120);
        QVERIFY(out->height() <= 600 && out->width() <= 720);
        QVERIFY(list->width() <= out->width());
        // Several warnings show at once; a long name wraps inside the list instead of being cut.
        QVERIFY(rowsView->visualRect(model->index(2, 0)).bottom() < rowsView->viewport()->height());
        // The row for the 300-letter name fits the viewport's width and is over 1.5 times a normal
        // row's height, so it must have wrapped.
        const QRect longName = rowsView->visualRect(model->index(5, 0));
        QVERIFY(longName.width() <= rowsView->viewport()->width());
        QVERIFY2(longName.height() > 3 * rowsView->visualRect(model->index(1, 0)).height() / 2,
                 "the 300-letter name is on one cut line");

        // Six rows do not fit: the list scrolls, and the last row can be brought into view.
        QVERIFY(rowsView->verticalScrollBar()->maximum() > 0);
        // Scrolling to the last row brings it into view; the scroll is then reset to the top for
        // the screenshot.
        rowsView->scrollTo(model->index(5, 0));
        f.flush();
        QVERIFY(rowsView->viewport()->rect().intersects(rowsView->visualRect(model->index(5, 0))));
        rowsView->verticalScrollBar()->setValue(0);
        f.flush();

        // In the theme's colours.
        const AppTheme& colours = AppTheme::of(out);
        // The warning background follows the theme: the dark theme's value when dark, the light
        // theme's otherwise.
        QCOMPARE(ErdColors::of(colours).sqlWarnBg, theme == "dark" ? ErdColors::of(AppTheme::darkTheme()).sqlWarnBg
                                                                   : ErdColors::of(AppTheme::light()).sqlWarnBg);
        auto* heading = list->findChild<QLabel*>(QStringLiteral("erdSqlWarningsHeading"));
        // The heading is coloured through its palette's window-text role.
        QCOMPARE(heading->palette().color(QPalette::WindowText), ErdColors::of(colours).sqlWarnHeading);
        // The message's words in the theme's text colour.
        const QImage rowsShot = rowsView->viewport()->grab().toImage();
        // At least one pixel of the rows must be exactly the warning text colour.
        bool messageInk = false;
        for (int y = 0; y < rowsShot.height() && !messageInk; ++y)
            for (int x = 0; x < rowsShot.width() && !messageInk; ++x)
                messageInk = rowsShot.pixelColor(x, y) == ErdColors::of(colours).sqlWarnText;
        QVERIFY(messageInk);
        // 4 px in from the left and halfway down, the list shows the warning background.
        QCOMPARE(list->grab().toImage().pixelColor(4, list->height() / 2), ErdColors::of(colours).sqlWarnBg);
        keepScreenshot(*f.window, QStringLiteral("erd_sql_warnings_") + theme);
    }

    void anEmptyDiagramConverts()
    {
        ErdFixture f;
        // A canvas block with empty text, which must open as readable with no entities.
        f.openDiagram(std::optional<QString>(QString()));
        f.clickAt(f.emptySpot(), Qt::RightButton);
        f.trigger(QStringLiteral("erdMenuSql"));
        QTRY_VERIFY(f.inModal(QStringLiteral("erdSqlDb0")));
        f.click(f.inModal(QStringLiteral("erdSqlDb0")));
        QTRY_VERIFY(qobject_cast<SqlOutputDialog*>(f.modal()));
        // With no entities the output is a single comment line instead of tables.
        QCOMPARE(qobject_cast<SqlOutputDialog*>(f.modal())->textView()->toPlainText(),
                 QStringLiteral("-- 엔티티가 없습니다."));
        // Nothing was stored by looking.
        QCOMPARE(*f.storedText(), QString());
    }

    void unreadableTextIsKeptUntilStartingOver_data()
    {
        QTest::addColumn<QString>("text");
        // Why, said in Korean and naming the field.
        QTest::addColumn<QString>("reason");
        // Truncated JSON: the reason begins with the parse message and then the position.
        QTest::newRow("not JSON") << "{\"entities\": ["
                                  << "저장된 텍스트가 올바른 JSON이 아닙니다 (1행";
        // x given as a string, in an entity that has an id.
        QTest::newRow("a text in x") << "{\"entities\":[{\"id\":\"e1\",\"x\":\"10\"}],\"relations\":[]}"
                                     << "엔터티 \"e1\"의 \"x\" 값은 숫자여야 합니다.";
        // y given as a string in an entity without an id, so the reason names no id.
        QTest::newRow("a text in y, no id") << "{\"entities\":[{\"y\":\"10\"}],\"relations\":[]}"
                                            << "엔터티의 \"y\" 값은 숫자여야 합니다.";
        // Valid JSON, but with an array instead of an object at the top.
        QTest::newRow("an array at the top") << "[1,2]"
                                             << "다이어그램의 형식이 JSON 객체가 아닙니다.";
    }
    void unreadableTextIsKeptUntilStartingOver()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        ErdFixture f;
        f.openDiagram(std::optional(text));
        ErdContentWidget* erd = f.erd();
        QVERIFY(erd->isUnreadable());
        QVERIFY(erd->unreadableNotice() && erd->unreadableNotice()->isVisible());
        const auto* shownReason = erd->unreadableNotice()->findChild<QLabel*>(QStringLiteral("erdUnreadableReason"));
        QVERIFY2(shownReason->text().startsWith(reason), qPrintable(shownReason->text()));
        // The notice takes the toolbar's place while the text is unreadable.
        QVERIFY(!erd->toolbar()->isVisible());
        keepScreenshot(*f.window, QStringLiteral("erd_unreadable"));
        // Nothing reaches the stored text: no menu, no entity.
        f.clickAt(f.emptySpot(), Qt::RightButton);
        // A right click opens no menu.
        QVERIFY(!f.menu());
        // A direct addEntity call must not change the stored text either.
        erd->addEntity();
        QCOMPARE(*f.storedText(), text);
        // The text can be copied out as it is.
        f.click(erd->unreadableNotice()->findChild<QPushButton*>(QStringLiteral("erdCopyUnreadable")));
        // Copy puts the stored text on the clipboard unchanged.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Starting over asks first; cancelling keeps everything.
        f.click(erd->unreadableNotice()->findChild<QPushButton*>(QStringLiteral("erdStartOver")));
        // Start over asks for confirmation in a modal before doing anything.
        QTRY_VERIFY(f.inModal(QStringLiteral("confirmCancel")));
        f.click(f.inModal(QStringLiteral("confirmCancel")));
        QVERIFY(erd->isUnreadable());
        QCOMPARE(*f.storedText(), text);
        f.click(erd->unreadableNotice()->findChild<QPushButton*>(QStringLiteral("erdStartOver")));
        QTRY_VERIFY(f.inModal(QStringLiteral("confirmAccept")));
        f.click(f.inModal(QStringLiteral("confirmAccept")));
        // Accepting replaces the stored text with an empty diagram and removes the notice.
        QVERIFY(!erd->isUnreadable());
        QTRY_VERIFY(!erd->unreadableNotice());
        QVERIFY(erd->toolbar()->isVisible());
        // The empty diagram is written as exactly these two keys holding empty arrays.
        QCOMPARE(*f.storedText(), QStringLiteral("{\"entities\":[],\"relations\":[]}"));
        f.moveAndClick(erd->findChild<QAbstractButton*>(QStringLiteral("erdAddEntity")));
        QCOMPARE(f.stored().entities.size(), 1);
    }

    void importWhileOpenShowsTheNewDiagram()
    {
        ErdFixture f;
        f.openDiagram(twoEntities());
        // An editor is left open on A's name, so the import has to deal with it.
        f.clickPart(0, Part::name); // an edit in progress
        QVERIFY(f.erd()->isEditing());
        // The same page arrives with another diagram.
        WorkspaceStore incoming = f.provider->store();
        // The incoming store is a copy of the current one with only this page's canvas block text
        // replaced.
        ErdCanvasData other;
        other.entities << entity(QStringLiteral("X"), 300, 300, {field(QStringLiteral("code"), true)});
        const QString blockId = getErdCanvasBlock(f.provider->store(), f.pageId)->id;
        BlockModel b = *getErdCanvasBlock(f.provider->store(), f.pageId);
        b.text = other.toJsonString();
        incoming.blocks.insertOrAssign(blockId, b.toJson());
        // A QPointer to the current view, since the import may replace it.
        QPointer<ErdContentWidget> view(f.erd());
        // The import brings in a store holding the same page id with another diagram.
        f.import(incoming);
        QTRY_VERIFY(f.erd());
        QCOMPARE(f.erd()->data().entities.size(), 1);
        QCOMPARE(f.erd()->cards().size(), 1);
        // The rebuilt view starts with no edit open.
        QVERIFY(!f.erd()->isEditing());
        // Changes now go on top of the imported diagram, never the one shown before.
        f.clickPart(0, Part::addField);
        // Adding a column is written onto the imported X, keeping X as the only entity with its
        // id.
        const ErdCanvasData d = f.stored();
        QCOMPARE(d.entities.size(), 1);
        QCOMPARE(d.entities[0].id, QStringLiteral("X"));
        QCOMPARE(d.entities[0].fields.size(), 2);
        // A document where the page is gone: the view writes nothing any more.
        WorkspaceStore without = StorageService::createDefault();
        // The default store has no page with pageId.
        f.import(without);
        // The old view may already be deleted; if it still exists, an addEntity call on it must
        // not bring the page back.
        if (view)
            view->addEntity();
        QVERIFY(!f.provider->store().pages.find(f.pageId));
    }
};

// QTEST_MAIN creates the application object and runs TestErd's private slots as tests; the moc
// include supplies the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestErd)
#include "test_erd.moc"
