/*
 * Qt Test cases for the two canvas document kinds, the entity-relationship diagram document and
 * the design drawing document, and for the search text taken from each canvas's stored JSON. Most
 * cases build a document from the shared kDiagram text or from element() shapes, change it through
 * the document's methods, then encode it and parse that encoding with the plain data readers,
 * comparing the result with the document's in-memory data. Several cases call encode() once before
 * editing, so each later encode comes after earlier output exists and must still show every
 * change. Data-driven cases pair a _data method that fills rows with a body that fetches them.
 */
#include "core/design/design_document.h"
#include "core/erd/erd_document.h"
#include "core/search/canvas_search_text.h"

#include <QtTest>

using namespace ondrel;

namespace {

// users, posts and tags; posts belongs to users (1:N), tags to posts (N:N), users to tags (1:1).
const char* const kDiagram =
    R"j({"entities":[)j"
    R"j({"id":"e1","name":"users","x":10.0,"y":20.0,"fields":[{"id":"f1","name":"id","type":"INT","isPrimary":true,"isNullable":false},)j"
    R"j({"id":"f2","name":"email","type":"VARCHAR(255)","isNullable":true}],"headerColorIndex":2},)j"
    R"j({"id":"e2","name":"posts","x":400.0,"y":20.0,"fields":[{"id":"f3","name":"user_id","type":"INT","isForeignKey":true}]},)j"
    R"j({"id":"e3","name":"tags","x":400.0,"y":300.0,"fields":[]}],)j"
    R"j("relations":[{"id":"r1","fromEntityId":"e1","toEntityId":"e2","relationType":"oneToMany"},)j"
    R"j({"id":"r2","fromEntityId":"e2","toEntityId":"e3","relationType":"manyToMany"},)j"
    R"j({"id":"r3","fromEntityId":"e3","toEntityId":"e1","relationType":"oneToOne"}]})j";

// Parses kDiagram into a fresh document for each case. A parse failure aborts the whole run
// through qFatal with the reader's message, since no case can proceed without the diagram. The
// optional is moved out so the caller owns the document.
ErdDocument diagram()
{
    QString error;
    auto d = ErdDocument::read(QString::fromUtf8(kDiagram), &error);
    if (!d)
        qFatal("%s", qPrintable(error));
    return std::move(*d);
}

// Collects relation ids in the document's own order, so comparisons also check that surviving
// relations keep their order.
QStringList relationIds(const ErdDocument& d)
{
    QStringList ids;
    for (const ErdRelation& r : d.relations())
        ids << r.id;
    return ids;
}

// Every element gets the same geometry and colours from create(), and the generated id is
// overwritten with a fixed one. Tests can then address elements by short names such as "a", and
// only id and type tell elements apart.
DesignElement element(const char* id, const char* type = "rect")
{
    DesignElement e = DesignElement::create(QString::fromUtf8(type), 10, 20, 30, 40, 0xFFFFFFFF, 0xFF000000, 1);
    e.id = QString::fromUtf8(id);
    return e;
}

// Lists element ids in the document's order, which the layering cases treat as the drawing order.
QStringList order(const DesignDocument& d)
{
    QStringList ids;
    for (const DesignElement& e : d.elements())
        ids << e.id;
    return ids;
}

// What a fresh reading of the document's encoding holds.
ErdCanvasData reread(ErdDocument& d)
{
    // Parses the encoding with the plain data reader, so a mismatch with data() means the encoding
    // lost a change or kept stale content.
    return ErdCanvasData::fromJsonString(d.encode());
}

} // namespace

class TestCanvasDocuments : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each case. Qt's test mode points the standard locations at test directories, so
    // no case touches the user's real ones.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // Deleting an entity takes every relation it is at either end of, and nothing else.
    void deletingAnEntityTakesItsRelations()
    {
        ErdDocument d = diagram();
        // Deleting e3 must remove r2 (e2 to e3) and r3 (e3 to e1), leaving r1 alone.
        QVERIFY(d.deleteEntity(QStringLiteral("e3")));
        QCOMPARE(d.entities().size(), 2);
        QCOMPARE(relationIds(d), QStringList{QStringLiteral("r1")});
        QCOMPARE(reread(d), d.data());
        // A second delete of the same id matches nothing and reports false.
        QVERIFY(!d.deleteEntity(QStringLiteral("e3")));

        ErdDocument other = diagram();
        // e1 is the from end of r1 and the to end of r3, so both go and r2 remains.
        QVERIFY(other.deleteEntity(QStringLiteral("e1")));
        QCOMPARE(relationIds(other), QStringList{QStringLiteral("r2")});
        // The id passed may be a field of the record that goes.
        QVERIFY(other.deleteEntity(other.entities().first().id));
        // After e1 is gone the first entity is posts. Deleting it takes r2, its last relation,
        // leaving only tags and no relations.
        QCOMPARE(other.entities().size(), 1);
        QVERIFY(other.relations().isEmpty());
    }

    void movingAndEditingAnEntityIsEncoded()
    {
        ErdDocument d = diagram();
        (void)d.encode(); // each entity's text is kept from here; the changed one must be written anew
        // Moving adds offsets to the position: posts at 400,20 moved by 15.5,-4 reads back as
        // 415.5,16.
        d.moveEntity(1, 15.5, -4);
        d.renameEntity(0, QStringLiteral("회원"));
        d.renameField(0, QStringLiteral("f2"), QStringLiteral("이메일"));
        d.setFieldType(0, QStringLiteral("f2"), QStringLiteral("TEXT"));
        d.togglePrimary(1, 0);  // a foreign key becomes the key
        d.toggleNullable(0, 1); // nullable → NOT NULL
        // tags stored no headerColorIndex, so setting 5 must make the index appear in the
        // encoding.
        d.setHeaderColor(2, 5);
        const ErdCanvasData read = reread(d);
        QCOMPARE(read.entities[1].x, 415.5);
        QCOMPARE(read.entities[1].y, 16.0);
        QCOMPARE(read.entities[0].name, QStringLiteral("회원"));
        QCOMPARE(read.entities[0].fields[1].name, QStringLiteral("이메일"));
        QCOMPARE(read.entities[0].fields[1].type, QStringLiteral("TEXT"));
        QVERIFY(!read.entities[0].fields[1].isNullable);
        QVERIFY(read.entities[1].fields[0].isPrimary);
        QVERIFY(!read.entities[1].fields[0].isForeignKey);
        QCOMPARE(read.entities[2].headerColorIndex, std::optional<int>(5));
        // The whole re-read must also equal the live data, so no field other than those edited
        // changed in the encoding.
        QCOMPARE(read, d.data());

        d.togglePrimary(1, 0); // and back: the foreign key mark stays gone
        QVERIFY(!d.entities()[1].fields[0].isPrimary && !d.entities()[1].fields[0].isForeignKey);
    }

    void addingAndDeletingColumns()
    {
        ErdDocument d = diagram();
        (void)d.encode();
        // tags (index 2) starts with no fields, so the added column is its only one.
        d.addField(2);
        QCOMPARE(d.entities()[2].fields.size(), 1);
        const ErdField added = d.entities()[2].fields.first();
        QCOMPARE(added.name, QStringLiteral("NEW_COLUMN"));
        QCOMPARE(added.type, QStringLiteral("VARCHAR2(100)"));
        QVERIFY(added.isNullable && !added.isPrimary);
        // Compares the whole field, including its generated id, so the encoded column is the one
        // held in memory.
        QCOMPARE(reread(d).entities[2].fields, QList<ErdField>{added});
        // Fields are deleted by id, not index. Removing f1 leaves email as the sole field of
        // users.
        d.deleteField(0, QStringLiteral("f1"));
        QCOMPARE(reread(d).entities[0].fields.size(), 1);
        QCOMPARE(reread(d).entities[0].fields[0].name, QStringLiteral("email"));
        // Out of range: nothing happens.
        d.addField(7);
        // users now has one field, so field index 5 is out of range as well.
        d.togglePrimary(0, 5);
        QCOMPARE(reread(d), d.data());
    }

    void newEntityHasAKeyAndTheNextColour()
    {
        // A default-constructed document starts with no entities, so addEntity's returned index
        // counts up from 0.
        ErdDocument d;
        for (int i = 0; i < 9; ++i)
            QCOMPARE(d.addEntity(100 + i, 50), i);
        const ErdEntity& first = d.entities().first();
        QCOMPARE(first.name, QStringLiteral("새 엔티티"));
        QCOMPARE(first.x, 100.0);
        QCOMPARE(first.fields.size(), 1);
        QCOMPARE(first.fields[0].name, QStringLiteral("id"));
        QCOMPARE(first.fields[0].type, QStringLiteral("INT"));
        QVERIFY(first.fields[0].isPrimary && !first.fields[0].isNullable);
        // The header colour follows creation order: the fourth entity gets 3.
        QCOMPARE(d.entities()[3].headerColorIndex, std::optional<int>(3));
        QCOMPARE(d.entities()[8].headerColorIndex, std::optional<int>(0)); // eight colours, then again
        QCOMPARE(reread(d), d.data());
    }

    void eachRelationKind_data()
    {
        // Each row pairs an enum value with the exact string the encoding stores for it.
        QTest::addColumn<ErdRelationType>("type");
        QTest::addColumn<QString>("stored");
        QTest::newRow("1:1") << ErdRelationType::oneToOne << QStringLiteral("oneToOne");
        QTest::newRow("1:N") << ErdRelationType::oneToMany << QStringLiteral("oneToMany");
        QTest::newRow("N:1") << ErdRelationType::manyToOne << QStringLiteral("manyToOne");
        QTest::newRow("N:N") << ErdRelationType::manyToMany << QStringLiteral("manyToMany");
    }

    void eachRelationKind()
    {
        QFETCH(ErdRelationType, type);
        QFETCH(QString, stored);
        ErdDocument d;
        // Entity ids are taken from the index addEntity returns, so the test assumes nothing about
        // their format.
        const QString a = d.entities()[d.addEntity(0, 0)].id;
        const QString b = d.entities()[d.addEntity(300, 0)].id;
        // relate returns an optional relation id that is empty when the join is refused.
        const auto id = d.relate(a, type, b);
        QVERIFY(id);
        const QString text = d.encode();
        // Checks the exact key order and spelling in the encoded text, not only the parsed value.
        QVERIFY2(text.contains(QStringLiteral("\"fromEntityId\":\"%1\",\"toEntityId\":\"%2\",\"relationType\":\"%3\"")
                                   .arg(a, b, stored)),
                 qPrintable(text));
        QCOMPARE(ErdCanvasData::fromJsonString(text).relations.first().relationType, type);
        // The same pair is not joined twice, in either direction, nor an entity with itself or a
        // missing one.
        QVERIFY(!d.relate(b, type, a));
        QVERIFY(!d.relate(a, type, a));
        QVERIFY(!d.relate(a, type, QStringLiteral("e-missing")));
        QCOMPARE(d.relations().size(), 1);
        QVERIFY(d.deleteRelation(*id));
        QVERIFY(d.relations().isEmpty());
        QVERIFY(!d.deleteRelation(*id));
        // Once the relation is deleted, the reversed pair joins. This shows the earlier refusal
        // came from the existing relation.
        QVERIFY(d.relate(b, type, a));
    }

    // A hand-edited diagram may repeat an entity id: relations are drawn to the last one with it.
    void entityIdsResolveToTheLast()
    {
        // Starts from explicitly empty data rather than the default constructor.
        ErdDocument d(ErdCanvasData{});
        d.addEntity(0, 0);
        d.addEntity(10, 0);
        ErdCanvasData data = d.data();
        // Copies the first id onto the second entity. The new document built from that data must
        // resolve the shared id to index 1, the later entity.
        data.entities[1].id = data.entities[0].id;
        ErdDocument twice(data);
        QCOMPARE(twice.indexOf(data.entities[0].id), 1);
        // An id held by no entity gives -1.
        QCOMPARE(twice.indexOf(QStringLiteral("nobody")), -1);
    }

    void erdStoredTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("worked") << QString::fromUtf8(kDiagram);
        QTest::newRow("empty diagram") << QStringLiteral(R"j({"entities":[],"relations":[]})j");
        // A colour index far out of range is written back as it was stored.
        QTest::newRow("huge colour") << QStringLiteral(
            R"j({"entities":[{"id":"e1","name":"a","x":1.0,"y":2.0,"fields":[],"headerColorIndex":1e12}],"relations":[]})j");
        // Relations whose ends name no entity must still read, and encode exactly as the plain
        // data writer does.
        QTest::newRow("relation to nobody") << QStringLiteral(
            R"j({"entities":[],"relations":[{"id":"r1","fromEntityId":"x","toEntityId":"y","relationType":"manyToOne"}]})j");
    }

    void erdStoredTextRoundTrip()
    {
        QFETCH(QString, text);
        QString error;
        auto d = ErdDocument::read(text, &error);
        QVERIFY2(d, qPrintable(error));
        const QString encoded = d->encode();
        // The document's encoding must equal what the plain reader and writer make of the same
        // text.
        QCOMPARE(encoded, ErdCanvasData::fromJsonString(text).toJsonString());
        // A second read-encode cycle must be stable, producing the same text.
        QCOMPARE(ErdDocument::read(encoded, nullptr)->encode(), encoded);
    }

    void unreadableTextsSayWhy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << QStringLiteral("{nope");
        QTest::newRow("entities not a list") << QStringLiteral(R"j({"entities":5})j");
        QTest::newRow("elements not a list") << QStringLiteral(R"j({"elements":"x"})j");
    }

    void unreadableTextsSayWhy()
    {
        QFETCH(QString, text);
        QString erdError, designError;
        // Each text is fed to both readers, since a text may be refused by one kind only.
        const bool erd = ErdDocument::read(text, &erdError).has_value();
        const bool design = DesignDocument::read(text, &designError).has_value();
        // Each kind refuses what it cannot read, saying why; a text empty of either reads as empty.
        if (!erd)
            QVERIFY(!erdError.isEmpty());
        if (!design)
            QVERIFY(!designError.isEmpty());
        // Every row is unreadable to at least one kind.
        QVERIFY(!erd || !design);
        QVERIFY(ErdDocument::read(QString(), nullptr)->entities().isEmpty());
        QVERIFY(DesignDocument::read(QString(), nullptr)->elements().isEmpty());
    }

    void addingAndRemovingDesignElements()
    {
        DesignDocument d;
        d.add(element("a"));
        d.add(element("b", "ellipse"));
        d.add(element("c", "text"));
        QCOMPARE(order(d), (QStringList{"a", "b", "c"}));
        // remove reports true only the first time for an id.
        QVERIFY(d.remove(QStringLiteral("b")));
        QVERIFY(!d.remove(QStringLiteral("b")));
        QCOMPARE(order(d), (QStringList{"a", "c"}));
        // The parsed encoding holds the same elements in the same order as the document.
        QCOMPARE(DesignCanvasData::fromJsonString(d.encode()).elements, d.elements());
        // find gives a null result for an id that was removed.
        QVERIFY(!d.find(QStringLiteral("b")));
        QCOMPARE(d.find(QStringLiteral("c"))->type, QStringLiteral("text"));
    }

    void reorderingLayers_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("changed");
        // same is the starting order, expected whenever the operation changes nothing.
        const QStringList same{"a", "b", "c", "d"};
        // moveToLayer takes the target index in the final order: a moved to 3 ends last.
        QTest::newRow("to top") << "to"
                                << "a" << 3 << QStringList{"b", "c", "d", "a"} << true;
        // An index past the end puts the element on top instead of failing.
        QTest::newRow("past the top") << "to"
                                      << "b" << 99 << QStringList{"a", "c", "d", "b"} << true;
        QTest::newRow("to bottom") << "to"
                                   << "d" << 0 << QStringList{"d", "a", "b", "c"} << true;
        QTest::newRow("to the middle") << "to"
                                       << "a" << 2 << QStringList{"b", "c", "a", "d"} << true;
        QTest::newRow("where it is") << "to"
                                     << "c" << 2 << same << false;
        // raise moves one step up: b at 1 swaps with c to sit at 2.
        QTest::newRow("raise") << "raise"
                               << "b" << 0 << QStringList{"a", "c", "b", "d"} << true;
        QTest::newRow("raise the top") << "raise"
                                       << "d" << 0 << same << false;
        // lower moves one step down: c at 2 swaps with b to sit at 1.
        QTest::newRow("lower") << "lower"
                               << "c" << 0 << QStringList{"a", "c", "b", "d"} << true;
        QTest::newRow("lower the bottom") << "lower"
                                          << "a" << 0 << same << false;
        // An unknown id changes nothing and reports false.
        QTest::newRow("missing") << "raise"
                                 << "zz" << 0 << same << false;
    }

    void reorderingLayers()
    {
        QFETCH(QString, op);
        QFETCH(QString, id);
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        QFETCH(bool, changed);
        DesignDocument d;
        for (const char* e : {"a", "b", "c", "d"})
            d.add(element(e));
        (void)d.encode();
        // op picks the method. For raise and lower the row's index value is not used.
        const bool done = op == "to" ? d.moveToLayer(id, index) : op == "raise" ? d.raise(id) : d.lower(id);
        QCOMPARE(done, changed);
        QCOMPARE(order(d), expected);
        // The stored order is the drawing order.
        QStringList stored;
        for (const DesignElement& e : DesignCanvasData::fromJsonString(d.encode()).elements)
            stored << e.id;
        // Checking the re-read order confirms the encode after the earlier one reflects the move.
        QCOMPARE(stored, expected);
    }

    void propertyEdits()
    {
        DesignDocument d;
        d.add(element("a"));
        d.add(element("t", "text"));
        (void)d.encode();
        const QString a = QStringLiteral("a"), t = QStringLiteral("t");
        QVERIFY(d.setName(a, QStringLiteral("배경")));
        QVERIFY(d.setOpacity(a, 0.35));
        QVERIFY(d.setVisible(a, false));
        QVERIFY(d.setFillColor(a, 0x802F80ED));
        QVERIFY(d.setStrokeColor(a, 0xFF112233));
        // The setters report true even when they clamp the value, as the following lines show.
        QVERIFY(d.setStrokeWidth(a, 25));  // at most 20
        QVERIFY(d.setCornerRadius(a, -3)); // at least 0
        QVERIFY(d.setX(a, -5));
        QVERIFY(d.setY(a, 7.5));
        QVERIFY(d.setWidth(a, 2)); // at least 4
        QVERIFY(d.setHeight(a, 300));
        // setX -5 then moveBy 10,10 gives x 5. setY 7.5 plus 10 gives y 17.5.
        QVERIFY(d.moveBy(a, 10, 10));
        QVERIFY(d.setText(t, QStringLiteral("안녕\n하세요")));
        QVERIFY(d.setFontSize(t, 3)); // at least 6
        // The text element starts visible after create(), so one toggle leaves it hidden.
        QVERIFY(d.toggleVisible(t));
        // An id no element has makes the setter report false.
        QVERIFY(!d.setName(QStringLiteral("gone"), QStringLiteral("x")));
        const QList<DesignElement> read = DesignCanvasData::fromJsonString(d.encode()).elements;
        QCOMPARE(read, d.elements());
        const DesignElement& e = read[0];
        QCOMPARE(e.name, QStringLiteral("배경"));
        QCOMPARE(e.opacity, 0.35);
        QVERIFY(!e.visible);
        QCOMPARE(e.fillColorValue, 0x802F80EDu);
        QCOMPARE(e.strokeColorValue, 0xFF112233u);
        QCOMPARE(e.strokeWidth, 20.0);
        QCOMPARE(e.cornerRadius, 0.0);
        QCOMPARE(QRectF(e.x, e.y, e.width, e.height), QRectF(5, 17.5, 4, 300));
        QCOMPARE(read[1].text, QStringLiteral("안녕\n하세요"));
        QCOMPARE(read[1].fontSize, 6.0);
        QVERIFY(!read[1].visible);
        // An opacity above 1 is accepted but held at 1.0.
        QVERIFY(d.setOpacity(a, 7));
        QCOMPARE(d.find(a)->opacity, 1.0);
    }

    // An element changed in place (a drag) is encoded anew, though the cache holds its old text.
    void inPlaceChangesAreEncoded()
    {
        DesignDocument d;
        d.add(element("a"));
        d.add(element("b"));
        const QString before = d.encode();
        // edit hands back a mutable element. Changing it directly skips the setters, so encode
        // must notice the change by itself.
        d.edit(QStringLiteral("b"))->x = 999;
        const QString after = d.encode();
        QVERIFY(after != before);
        QCOMPARE(DesignCanvasData::fromJsonString(after).elements[1].x, 999.0);
        // The encoding must equal a full fresh serialization of the current elements.
        QCOMPARE(after, DesignCanvasData{d.elements()}.toJsonString());
    }

    void designStoredTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty drawing") << QStringLiteral(R"j({"elements":[]})j");
        QTest::newRow("shapes") << QStringLiteral(
            R"j({"elements":[{"id":"el_1_1","type":"line","x":200.0,"y":50.0,"width":-120.0,"height":30.0,)j"
            R"j("fillColorValue":4281303277,"strokeColorValue":4278190080,"strokeWidth":2.0,"opacity":0.5,)j"
            R"j("cornerRadius":0.0,"text":"","fontSize":16.0,"name":"line","visible":false,"locked":true},)j"
            R"j({"id":"el_2_2","type":"text","x":0,"y":0,"width":10,"height":10,"text":"텍스트","name":"텍스트 1"}]})j");
        // A colour stored beyond 32 bits is written back as it was stored.
        QTest::newRow("wide colour") << QStringLiteral(
            R"j({"elements":[{"id":"el_1_1","type":"rect","fillColorValue":99999999999,"strokeColorValue":1}]})j");
    }

    void designStoredTextRoundTrip()
    {
        QFETCH(QString, text);
        QString error;
        auto d = DesignDocument::read(text, &error);
        QVERIFY2(d, qPrintable(error));
        const QString encoded = d->encode();
        QCOMPARE(encoded, DesignCanvasData::fromJsonString(text).toJsonString());
        QCOMPARE(DesignDocument::read(encoded, nullptr)->encode(), encoded);
        // Only the wide colour row holds this number, and its full value must appear unchanged in
        // the encoding.
        if (text.contains(QStringLiteral("99999999999")))
            QVERIFY(encoded.contains(QStringLiteral("\"fillColorValue\":99999999999")));
    }

    // Two elements with one id (a hand-edited file) read as two elements with ids of their own.
    void repeatedElementIdsAreMadeDistinct()
    {
        auto d = DesignDocument::read(
            QStringLiteral(R"j({"elements":[{"id":"x","type":"rect"},{"id":"x","type":"ellipse"}]})j"), nullptr);
        QVERIFY(d);
        QCOMPARE(d->elements().size(), 2);
        QCOMPARE(d->elements()[0].id, QStringLiteral("x"));
        // The second element keeps its type but gets an id of its own.
        QVERIFY(d->elements()[1].id != QStringLiteral("x"));
        // Removing x takes only the first element, leaving the ellipse.
        QVERIFY(d->remove(QStringLiteral("x")));
        QCOMPARE(d->elements().size(), 1);
        QCOMPARE(d->elements()[0].type, QStringLiteral("ellipse"));
    }

    // A long stored text read again (a page opened again) is the same drawing, down to the ids given
    // to repeated ones; a text that differs, even by one character, is read afresh.
    void longTextReadAgainIsTheSameDrawing()
    {
        DesignElement a = DesignElement::create(QStringLiteral("text"), 0, 0, 100, 40, 0xFF000000, 0, 0);
        // 200,000 copies of one Hangul character make the stored text long.
        a.text = QString(200'000, QChar(0xAC00));
        DesignElement b = a;
        // Both elements share a's id, so the reader must replace one of them.
        const QString stored = DesignCanvasData{{a, b}}.toJsonString();
        const auto first = DesignDocument::read(stored, nullptr);
        const auto again = DesignDocument::read(stored, nullptr);
        QVERIFY(first && again);
        QCOMPARE(first->elements().size(), 2);
        // The repeated id is replaced on read.
        QVERIFY(first->elements()[1].id != a.id);
        // A second read of the identical text gives identical elements, including the replacement
        // id.
        QCOMPARE(again->elements(), first->elements());
        QString changed = stored;
        changed.replace(QChar(0xAC00), QChar(0xAC01)); // a copy of its own, another text
        const auto other = DesignDocument::read(changed, nullptr);
        QVERIFY(other);
        QCOMPARE(other->elements()[0].text, QString(200'000, QChar(0xAC01)));
        // The replacement id given for the changed text differs from the one given in the first
        // reading.
        QVERIFY(other->elements()[1].id != first->elements()[1].id);
    }

    // Long texts copied out of the canvas's QString read as the plain reading reads them: beside
    // escaped texts, long names, ids and types (a missing name takes the type), a repeated key and
    // texts past U+FFFF before and after others.
    void longTextsReadAsPlainReadingDoes_data()
    {
        QTest::addColumn<QString>("text");
        const QString emoji = QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈").repeated(6'000);
        const QString hangul = QString(70'000, QChar(0xD55C));
        const QString latin = QString(70'000, QLatin1Char('a'));
        // Serializes a string through Json's dump() so escapes and characters past U+FFFF are
        // written as that library writes them.
        auto quoted = [](const QString& s) { return QString::fromStdString(Json(s.toStdString()).dump()); };
        // Every element starts with an x of 1 ahead of the given fields.
        auto element = [&](const QString& fields) { return QStringLiteral("{\"x\":1,%1}").arg(fields); };
        auto canvas = [](const QStringList& elements) {
            return QStringLiteral("{\"elements\":[%1]}").arg(elements.join(QLatin1Char(',')));
        };
        QTest::newRow("one long text") << canvas(
            {element(QStringLiteral("\"type\":\"text\",\"text\":") + quoted(emoji))});
        QTest::newRow("texts around an escaped one") << canvas(
            {element(QStringLiteral("\"id\":\"a\",\"text\":") + quoted(emoji)),
             element(QStringLiteral("\"id\":\"b\",\"text\":") + quoted(hangul + QStringLiteral("\"\n") + emoji)),
             element(QStringLiteral("\"id\":\"c\",\"text\":") + quoted(hangul))});
        QTest::newRow("long name, id and type")
            << canvas({element(QStringLiteral("\"id\":%1,\"type\":%2,\"name\":%3,\"text\":%4")
                                   .arg(quoted(latin), quoted(hangul), quoted(emoji), quoted(latin)))});
        QTest::newRow("a long type names the element")
            << canvas({element(QStringLiteral("\"type\":") + quoted(hangul))});
        // The element holds the text key twice, so both readers must choose the same value.
        QTest::newRow("repeated text key")
            << canvas({element(QStringLiteral("\"text\":\"short\",\"text\":") + quoted(emoji))});
        QTest::newRow("long text under another key") << canvas(
            {element(QStringLiteral("\"note\":") + quoted(emoji) + QStringLiteral(",\"text\":") + quoted(hangul))});
        QTest::newRow("long texts outside the elements")
            << QStringLiteral("{\"extra\":%1,\"elements\":[%2]}")
                   .arg(quoted(emoji), element(QStringLiteral("\"text\":") + quoted(latin)));
        // The last three rows put a long string where a number, an element object or the element
        // list belongs. Both readers must fail or succeed alike.
        QTest::newRow("a long text for a number") << canvas({element(QStringLiteral("\"width\":") + quoted(latin))});
        QTest::newRow("a long text for an element") << canvas({quoted(hangul)});
        QTest::newRow("a long text for the elements") << QStringLiteral("{\"elements\":%1}").arg(quoted(emoji));
    }
    void longTextsReadAsPlainReadingDoes()
    {
        QFETCH(QString, text);
        // The UTF-8 form is passed to both readers, and the QString form only to the copying one.
        const std::string utf8 = text.toStdString();
        QString plainError;
        QString error;
        const auto plain = DesignCanvasData::tryFromJsonString(utf8, &plainError);
        // Result and error text from tryFromValidUtf8 must match tryFromJsonString exactly,
        // whichever way the reading goes.
        const auto copied = DesignCanvasData::tryFromValidUtf8(utf8, &error, &text);
        QCOMPARE(copied.has_value(), plain.has_value());
        QCOMPARE(error, plainError);
        if (plain) {
            QCOMPARE(copied->elements.size(), plain->elements.size());
            for (qsizetype i = 0; i < plain->elements.size(); ++i)
                QVERIFY(copied->elements[i] == plain->elements[i]);
            // Search text from the raw input must equal search text from the plain result
            // serialized again.
            QVERIFY(canvasSearchText(BlockType::designCanvas, text) ==
                    canvasSearchText(BlockType::designCanvas, DesignCanvasData{plain->elements}.toJsonString()));
        }
        // The document reader, given both forms of the text, must succeed exactly when the plain
        // reader does.
        const auto read = DesignDocument::read(text, utf8, nullptr);
        QCOMPARE(read.has_value(), plain.has_value());
    }

    // What search reads of each canvas: one line per named thing.
    void canvasSearchTexts()
    {
        // Each entity gives its name, then one entity.field line per field. Relations add no
        // lines.
        QCOMPARE(canvasSearchText(BlockType::erdCanvas, QString::fromUtf8(kDiagram)),
                 QStringLiteral("users\nusers.id\nusers.email\nposts\nposts.user_id\ntags"));
        DesignDocument d;
        d.add(element("a"));
        d.setName(QStringLiteral("a"), QStringLiteral("배경"));
        d.add(element("t", "text"));
        d.setName(QStringLiteral("t"), QStringLiteral("텍스트 1"));
        d.setText(QStringLiteral("t"), QStringLiteral("안녕\n하세요"));
        // The rect gives its name alone. The text element gives its name, a colon and its text,
        // with the newline turned into a space.
        QCOMPARE(canvasSearchText(BlockType::designCanvas, d.encode()), QStringLiteral("배경\n텍스트 1: 안녕 하세요"));
        // Text that cannot be read as JSON gives an empty search text.
        QCOMPARE(canvasSearchText(BlockType::designCanvas, QStringLiteral("{nope")), QString());
    }
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestCanvasDocuments)
#include "test_canvas_documents.moc"
