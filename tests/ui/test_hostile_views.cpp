// Every hostile document the reader accepts, opened in every view that can show it: the note page,
// the board and its card modals, the ERD and design canvases, the calendar, the sidebar, the
// breadcrumb and the search panel. None may crash, throw into the event loop, or change the document.
#include "board/board_column.h"
#include "board/board_content_widget.h"
#include "board/card_modal.h"
#include "common/unreadable_notice.h"
#include "core/operations/canvas_operations.h"
#include "erd/erd_content_widget.h"
#include "guarded_application.h"
#include "hostile_documents.h"
#include "screens/editor_screen.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace ondrel;

namespace {

std::string document(const char* name)
{
    for (const hostile::Document& d : hostile::documents())
        if (QByteArray(d.name) == name)
            return d.text;
    qFatal("no hostile document named %s", name);
}

struct HostileFixture : UiFixture
{
    QStringList caught; // what reached the last guard
    QMetaObject::Connection guard;

    void open(const std::string& text)
    {
        auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        guard = QObject::connect(app, &GuardedApplication::exceptionCaught, app,
                                 [this](const QString& details) { caught << details; });
        state->values[kWorkspaceKey] = text;
        start();
    }
    ~HostileFixture() { QObject::disconnect(guard); }

    EditorScreen* editor() const { return window->mainScreen()->editor(); }
    template <typename T> T* view() const { return qobject_cast<T*>(editor()->pageView()); }
    void show(const QString& pageId)
    {
        provider->navigateToPage(pageId);
        flush();
        window->grab(); // paints what is shown
    }
    CardModal* modal() const
    {
        OverlayHost* host = OverlayHost::of(window.get());
        return host ? qobject_cast<CardModal*>(host->topModal()) : nullptr;
    }
};

// Throws out of its event handler, as a view that met a block it cannot read once did.
class Thrower final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw DocumentError(QStringLiteral("Block \"<b>b</b>\" has no createdAt"));
        return QWidget::event(e);
    }
};

// The document as it was read, with what opening pages may change set back: the time each page
// was last visited, and the time of the last save.
WorkspaceStore withoutVisits(WorkspaceStore store, const WorkspaceStore& before)
{
    for (auto& [id, page] : store.pages)
        if (const PageModel* old = before.pages.find(id))
            page.lastVisitedAt = old->lastVisitedAt;
    store.lastSyncedAt = before.lastSyncedAt;
    return store;
}

} // namespace

class TestHostileViews : public QObject
{
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // An exception that leaves an event handler is reported over the window, which stays usable.
    void lastGuardKeepsTheWindow()
    {
        HostileFixture f;
        f.open(encodeWorkspace(StorageService::createDefault()));
        auto* thrower = new Thrower(f.window.get());
        QEvent sent(QEvent::User);
        QApplication::sendEvent(thrower, &sent);
        QCOMPARE(f.caught.size(), 1);
        QVERIFY(f.caught.first().contains(QStringLiteral("createdAt")));
        QTRY_VERIFY(f.toast().contains(QStringLiteral("예기치 않은 오류")));
        // A posted event is caught the same way, and the window goes on.
        QCoreApplication::postEvent(thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(f.caught.size(), 2);
        QVERIFY(f.window->isVisible());
        QApplication::sendEvent(thrower, &sent);
        QCOMPARE(f.caught.size(), 3);
    }

    void boardShowsWhatItCanRead_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("unreadable");
        QTest::newRow("column without createdAt") << QByteArray("column without createdAt") << 1 << 1;
        QTest::newRow("card without createdAt") << QByteArray("card without createdAt") << 1 << 1;
        QTest::newRow("column children text") << QByteArray("board column children text") << 1 << 1;
        // Listed by the page and by the column: counted each time it is met.
        QTest::newRow("a number") << QByteArray("block is a number on every kind of page") << 1 << 2;
    }
    void boardShowsWhatItCanRead()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, columns);
        QFETCH(int, unreadable);
        HostileFixture f;
        f.open(document(name.constData()));
        f.show(QStringLiteral("b"));
        auto* board = f.view<BoardContentWidget>();
        QVERIFY(board);
        QCOMPARE(board->columnIds().size(), columns);
        BoardColumn* column = board->column(QStringLiteral("col"));
        QVERIFY(column);
        QCOMPARE(column->cardIds(), QStringList{QStringLiteral("ok")});
        UnreadableNotice* notice = board->unreadableNotice();
        QVERIFY(notice && notice->isVisible());
        auto* body = notice->findChild<QLabel*>(QStringLiteral("boardUnreadableText"));
        QVERIFY(body && body->text().contains(QString::number(unreadable) + QStringLiteral("개")));
        QVERIFY(!notice->copyButton()->isVisible() && !notice->startOverButton()->isVisible());
        // The board still works around what it cannot read.
        f.click(board->addColumnButton());
        QTRY_COMPARE(board->columnIds().size(), columns + 1);
        QVERIFY(f.caught.isEmpty());
    }

    void erdShowsWhatItCanRead()
    {
        {
            // Another block of the page that cannot be read does not hide the diagram, and edits save.
            HostileFixture f;
            f.open(document("block is a number on every kind of page"));
            f.show(QStringLiteral("e"));
            auto* erd = f.view<ErdContentWidget>();
            QVERIFY(erd);
            QVERIFY(!erd->isUnreadable());
            QCOMPARE(erd->cards().size(), 1);
            erd->addEntity();
            QCOMPARE(ErdCanvasData::fromJsonString(getErdCanvasBlock(f.provider->store(), QStringLiteral("e"))->text)
                         .entities.size(),
                     2);
        }
        {
            // The canvas block itself cannot be read: said so, and nothing is offered that would write it.
            HostileFixture f;
            f.open(document("erdCanvas block without createdAt"));
            f.show(QStringLiteral("e"));
            auto* erd = f.view<ErdContentWidget>();
            QVERIFY(erd && erd->isUnreadable());
            auto* notice = qobject_cast<UnreadableNotice*>(erd->unreadableNotice());
            QVERIFY(notice && notice->isVisible());
            QVERIFY(!notice->startOverButton()->isVisible());
            QVERIFY(!erd->toolbar()->isVisible());
            QVERIFY(f.caught.isEmpty());
        }
    }

    // A card of a hand-edited file whose page is a canvas: its text is not offered as a paragraph.
    void cardModalShowsOnlyNotePages()
    {
        HostileFixture f;
        f.open(document("card linked to a design page"));
        f.show(QStringLiteral("b"));
        auto* board = f.view<BoardContentWidget>();
        QVERIFY(board && board->card(QStringLiteral("card")));
        board->card(QStringLiteral("card"))->click();
        UiFixture::flush();
        CardModal* modal = f.modal();
        QVERIFY(modal);
        QVERIFY(!modal->blocks());
        auto* notice = modal->findChild<QLabel*>(QStringLiteral("cardContentNotNote"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(),
                 QStringLiteral("이 카드의 내용 페이지는 노트 페이지가 아니어서 여기서 편집할 수 없습니다."));
        for (QTextEdit* edit : modal->findChildren<QTextEdit*>())
            QVERIFY(!edit->toPlainText().contains(QStringLiteral("elements")));
    }

    // Entities that shared an id in the file are deleted one at a time.
    void sharedEntityIdsDeleteAlone()
    {
        HostileFixture f;
        f.open(document("entities sharing an id"));
        f.show(QStringLiteral("e"));
        auto* erd = f.view<ErdContentWidget>();
        QVERIFY(erd);
        QCOMPARE(erd->cards().size(), 2);
        QCOMPARE(erd->relationItems().size(), 1);
        erd->deleteEntity(erd->data().entities[1].id);
        QCOMPARE(erd->data().entities.size(), 1);
        QCOMPARE(erd->data().entities[0].id, QStringLiteral("e1"));
        QCOMPARE(erd->data().relations.size(), 1); // it names the first, which stays
    }

    void everyViewOpensWhatWasAccepted_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const hostile::Document& d : hostile::documents())
            if (d.accepted)
                QTest::newRow(d.name) << QByteArray::fromStdString(d.text);
    }
    void everyViewOpensWhatWasAccepted()
    {
        QFETCH(QByteArray, text);
        const std::string doc = text.toStdString();
        const WorkspaceStore read = decodeWorkspace(doc);
        HostileFixture f;
        f.open(doc);
        // The start page opened and nothing was written: opening is no change.
        QCOMPARE(f.state->writeCount(), std::size_t(0));
        QVERIFY(!f.provider->hasPendingAutoSave());
        f.window->grab();

        QStringList pages;
        for (const auto& [id, page] : f.provider->store().pages)
            pages << id;
        for (const QString& id : pages) {
            f.show(id);
            (void)f.editor()->breadcrumb();
            if (auto* board = f.view<BoardContentWidget>()) {
                for (const QString& columnId : board->columnIds()) {
                    BoardColumn* column = board->column(columnId);
                    QVERIFY(column);
                    for (const QString& cardId : column->cardIds()) {
                        CardItem* card = column->card(cardId);
                        if (!card)
                            continue;
                        card->click();
                        UiFixture::flush();
                        if (CardModal* modal = f.modal()) {
                            f.window->grab();
                            modal->close();
                            UiFixture::flush();
                        }
                    }
                }
            }
        }
        f.provider->navigateToCalendar();
        UiFixture::flush();
        f.window->grab();

        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* field = f.find<QLineEdit>(QStringLiteral("searchField"));
        QVERIFY(field);
        for (const char* query : {"x", "<img", "ok", "ㄱ"}) {
            field->selectAll();
            typeText(field, QString::fromUtf8(query));
            UiFixture::flush();
            f.window->grab();
        }
        f.key(Qt::Key_Escape);

        QVERIFY2(f.caught.isEmpty(), qPrintable(f.caught.join(QLatin1Char('\n'))));
        QVERIFY(f.window->isVisible());
        // No view changed the document: the history holds nothing, and what would be saved is what
        // was read.
        QVERIFY(!f.provider->canUndo());
        QCOMPARE(encodeWorkspace(withoutVisits(f.provider->store(), read)), encodeWorkspace(read));
    }
};

// The window's own application object, so the last guard is the one under test.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestHostileViews test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_hostile_views.moc"
