#include "common/icon_picker.h"
#include "common/ime_line_edit.h"
#include "core/operations/block_operations.h"
#include "core/operations/page_operations.h"
#include "note/block_editor_widget.h"
#include "note/block_rows.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "note/slash_menu_widget.h"
#include "overlay/overlay_host.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "shell/search_widget.h"
#include "shell/sidebar_delegate.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_tree_view.h"
#include "ui_fixture.h"
#include "utils/keyed_widgets.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

using namespace ondrel;

namespace {

struct EditorFixture : UiFixture
{
    EditorScreen* editor() const { return window->mainScreen()->editor(); }
    BlockEditorWidget* blocks() const { return editor()->blockEditor(); }
    // A new note page with the given block texts, open in the editor.
    QString notePage(const QStringList& texts)
    {
        const QString page = createPage(*provider, PageType::note).id;
        QString after;
        for (const QString& t : texts) {
            after = createBlock(*provider, page, after).id;
            updateBlockText(*provider, after, t);
        }
        provider->navigateToPage(page);
        const bool shown = QTest::qWaitFor([&] { return blocks()->shownIds() == provider->currentPage()->blockIds; });
        QTest::qVerify(shown, "blocks()->shownIds() == blockIds", "the editor shows the new page", __FILE__, __LINE__);
        flush(); // and the layout the new rows asked for
        return page;
    }
    // The field of the block at `index`, its row made (and scrolled to) first if it is far.
    BlockTextEdit* field(int index) const
    {
        const QString id = blocks()->shownIds().value(index);
        BlockItem* item = blocks()->item(id) ? blocks()->item(id) : blocks()->revealBlock(id);
        auto* view = item ? qobject_cast<BlockView*>(item->view()) : nullptr;
        return view ? view->field() : nullptr;
    }
    // The last of the rows made from the top of the page on.
    int lastRowMade() const
    {
        const QStringList ids = blocks()->shownIds();
        int last = 0;
        while (last + 1 < ids.size() && blocks()->item(ids[last + 1]))
            ++last;
        return last;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const QString& id : provider->currentPage()->blockIds)
            out << findBlock(provider->store(), id)->text;
        return out;
    }
    QList<BlockType> types() const
    {
        QList<BlockType> out;
        for (const QString& id : provider->currentPage()->blockIds)
            out << findBlock(provider->store(), id)->type;
        return out;
    }
    void type(QWidget* w, const QString& text) const
    {
        typeText(w, text);
        flush();
    }
};

// `count` texts, each `pattern` with its index.
QStringList numbered(int count, const QString& pattern)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pattern.arg(i);
    return out;
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    // Widgets kept by key: the same widget (and its focus) while the key stays, one per repeated
    // key, the focus kept by the owner when its widget goes, and new ones made a batch at a time.
    void keyedWidgetsKeepWhatStays()
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* header = new QLabel(QStringLiteral("header"), &host);
        layout->addWidget(header);
        KeyedWidgets<QLineEdit> rows(layout, 1);
        int made = 0;
        auto make = [&](const QString& key) {
            ++made;
            auto* w = new QLineEdit(key, &host);
            w->setObjectName(key);
            return w;
        };
        QStringList updated;
        auto update = [&](QLineEdit*, const QString& key, bool) { updated << key; };
        auto order = [&] {
            QStringList out;
            for (int i = 1; i < layout->count(); ++i)
                out << layout->itemAt(i)->widget()->objectName();
            return out;
        };
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QVERIFY(rows.reconcile({"a", "b", "c"}, make, update));
        QLineEdit* b = rows.value(QStringLiteral("b"));
        b->setFocus();
        b->setCursorPosition(1);
        QTRY_VERIFY(b->hasFocus());

        QVERIFY(rows.reconcile({"c", "b", "b", "d"}, make, update));
        QCOMPARE(order(), QStringList({"c", "b", "d"}));
        QCOMPARE(made, 4);
        QCOMPARE(rows.value(QStringLiteral("b")), b);
        QVERIFY(b->hasFocus());
        QCOMPARE(b->cursorPosition(), 1);
        QCOMPARE(rows.value(QStringLiteral("a")), nullptr);
        QCOMPARE(layout->itemAt(0)->widget(), header);

        // The focused row goes: the keyboard stays with the owner, not with a hidden widget.
        QVERIFY(rows.reconcile({"d", "c"}, make, update));
        QCOMPARE(order(), QStringList({"d", "c"}));
        QCOMPARE(QApplication::focusWidget(), &host);

        // Many new keys: a batch per call, in order, until all are there.
        QStringList many;
        for (int i = 0; i < 10; ++i)
            many << QStringLiteral("n%1").arg(i);
        QCOMPARE(rows.missing(many + many), 10);
        QVERIFY(!rows.reconcile(many, make, update, 4));
        QCOMPARE(order(), many.mid(0, 4));
        QVERIFY(!rows.reconcile(many, make, update, 4));
        QVERIFY(rows.reconcile(many, make, update, 4));
        QCOMPARE(order(), many);
    }

    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void showsTheCurrentPage()
    {
        EditorFixture f;
        f.start();
        QCOMPARE(f.editor()->layoutShown(), EditorScreen::Layout::note);
        QCOMPARE(f.blocks()->shownIds().size(), 6);
        QCOMPARE(f.editor()->titleField()->toPlainText(), QStringLiteral("시작하기"));

        // A child page under 프로젝트 → 노트: the breadcrumb walks up; an earlier crumb navigates.
        const QString project = f.provider->store().rootPageIds[1];
        const QString note = f.provider->store().pages.find(project)->children[0];
        f.provider->navigateToPage(note);
        QTRY_COMPARE(f.editor()->breadcrumb(), (QStringList{"📁 프로젝트", "📝 노트"}));
        f.click(f.window->findChildren<QAbstractButton*>(QStringLiteral("crumb")).value(0));
        QCOMPARE(f.provider->currentPageId(), project);

        // A root page without icon and title; a page whose parent is gone.
        const QString bare = createPage(*f.provider, PageType::note).id;
        WorkspaceStore s = f.provider->store();
        s.pages.find(bare)->icon.reset();
        s.pages.find(bare)->title.clear();
        s.pages.find(note)->parentId = QStringLiteral("page_gone");
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        EditorFixture g;
        g.state = f.state;
        g.start();
        g.provider->navigateToPage(bare);
        QTRY_COMPARE(g.editor()->breadcrumb(), QStringList{" 제목 없음"});
        QVERIFY(!g.find(QStringLiteral("pageIconButton"))->isVisible());
        g.provider->navigateToPage(note);
        QTRY_COMPARE(g.editor()->breadcrumb(), QStringList{"📝 노트"});

        // Each kind gets its layout; the design layout has no title.
        for (const auto& [type, layout] : {std::pair{PageType::board, EditorScreen::Layout::pane},
                                           std::pair{PageType::erd, EditorScreen::Layout::pane},
                                           std::pair{PageType::design, EditorScreen::Layout::design}}) {
            createPage(*g.provider, type);
            g.flush(); // the refresh runs: board and ERD pages share a layout, so there is nothing new to await
            QCOMPARE(g.editor()->layoutShown(), layout);
            QCOMPARE(g.editor()->titleField()->isVisible(), layout != EditorScreen::Layout::design);
        }
        // Back on a note page after the others, the title still stands above the blocks.
        g.provider->navigateToPage(g.provider->store().rootPageIds[0]);
        QTRY_COMPARE(g.editor()->layoutShown(), EditorScreen::Layout::note);
        g.flush(); // the title's move into the note column is laid out
        QVERIFY(g.editor()->titleField()->mapTo(g.window.get(), QPoint()).y() <
                g.editor()->blockEditor()->mapTo(g.window.get(), QPoint()).y());
    }

    // A page thousands of levels deep shows its top page, "…" and its nearest ancestors; the rest are
    // one click away in the "…" menu.
    void deepPageFoldsItsBreadcrumb()
    {
        EditorFixture f;
        f.start();
        QStringList chain;
        QString parent;
        WorkspaceStore s = f.provider->store();
        for (int i = 0; i < 2000; ++i) {
            PageModel page;
            page.id = QStringLiteral("page_deep_%1").arg(i);
            page.title = QStringLiteral("층 %1 & 더").arg(i);
            page.createdAt = page.updatedAt = LocalDateTime::now();
            if (parent.isEmpty())
                s.rootPageIds << page.id;
            else {
                page.parentId = parent;
                s.pages.find(parent)->children << page.id;
            }
            parent = page.id;
            chain << page.id;
            s.pages.insertOrAssign(parent, std::move(page));
        }
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        EditorFixture g;
        g.state = f.state;
        g.start();
        g.provider->navigateToPage(chain.last());
        QTRY_COMPARE(g.editor()->breadcrumb(),
                     (QStringList{" 층 0 & 더", " 층 1996 & 더", " 층 1997 & 더", " 층 1998 & 더", " 층 1999 & 더"}));
        auto* more = g.window->findChild<QAbstractButton*>(QStringLiteral("crumbMore"));
        QVERIFY(more);
        QTRY_VERIFY(more->isVisible());
        g.click(more);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->actions().size(), 1995);
        // One column that scrolls within the screen, not columns of entries across the whole screen.
        QVERIFY(menu->width() < 500);
        QVERIFY(menu->height() <= menu->screen()->availableGeometry().height());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("층 1 && 더"));
        menu->actions()[4]->trigger();
        QCOMPARE(g.provider->currentPageId(), chain[5]);
        menu->close();
        // Up to five levels show whole.
        g.provider->navigateToPage(chain[4]);
        QTRY_COMPARE(g.editor()->breadcrumb(),
                     (QStringList{" 층 0 & 더", " 층 1 & 더", " 층 2 & 더", " 층 3 & 더", " 층 4 & 더"}));
        QVERIFY(!g.window->findChild<QAbstractButton*>(QStringLiteral("crumbMore")));
    }

    // A field's height at a width other than its own is measured once, and measured again after any
    // change of its text or font.
    void fieldHeightFollowsTextAndFont()
    {
        QWidget host;
        host.resize(600, 400);
        auto* field = new BlockTextEdit(BlockTextEdit::Keys::Block, &host);
        field->setGeometry(0, 0, 600, 40);
        host.show();
        field->setPlainText(QStringLiteral("짧은 글"));
        const int oneLine = field->heightForWidth(120);
        QCOMPARE(field->heightForWidth(120), oneLine);
        field->setPlainText(QString(40, QLatin1Char('w')) + QStringLiteral(" 더 긴 글 ").repeated(6));
        const int wrapped = field->heightForWidth(120);
        QVERIFY(wrapped > 2 * oneLine);
        QCOMPARE(field->heightForWidth(600) < wrapped, true);
        QFont big = field->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        field->setFont(big);
        QVERIFY(field->heightForWidth(120) > wrapped);
        field->setPlainText(QStringLiteral("짧은 글"));
        QVERIFY(field->heightForWidth(120) < wrapped);
    }

    // Ctrl+V with a clipboard that holds nothing at all (a fresh session) leaves the field as it was.
    void pasteFromEmptyClipboardKeepsField()
    {
        QWidget host;
        host.resize(600, 400);
        auto* field = new BlockTextEdit(BlockTextEdit::Keys::Block, &host);
        field->setGeometry(0, 0, 600, 40);
        host.show();
        field->setPlainText(QStringLiteral("그대로"));
        field->setFocus();
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->toPlainText(), QStringLiteral("그대로"));
    }

    void emptyStateAndNewPages()
    {
        EditorFixture f;
        f.start();
        for (const PageModel& p : rootPages(f.provider->store()))
            archivePage(*f.provider, p.id);
        QTRY_COMPARE(f.editor()->layoutShown(), EditorScreen::Layout::empty);
        QVERIFY(!f.find(QStringLiteral("favoriteButton"))->isVisible());
        keepScreenshot(*f.window, QStringLiteral("editor-empty-light"));
        f.click(f.find(QStringLiteral("emptyCreate")));
        QTRY_VERIFY(f.find(QStringLiteral("pageTypeDialog")));
        f.click(f.find(QStringLiteral("pageType_note")));
        const QString root = f.provider->currentPageId();
        QVERIFY(f.provider->store().rootPageIds.contains(root));
        QTRY_VERIFY(f.find(QStringLiteral("newChildButton"))->isVisible());
        // The top bar's plus makes a child of the current page; cancelling makes nothing.
        f.click(f.find(QStringLiteral("newChildButton")));
        QTRY_VERIFY(f.find(QStringLiteral("pageTypeDialog")));
        f.key(Qt::Key_Escape);
        QCOMPARE(f.provider->currentPageId(), root);
        f.click(f.find(QStringLiteral("newChildButton")));
        QTRY_VERIFY(f.find(QStringLiteral("pageType_board")));
        f.click(f.find(QStringLiteral("pageType_board")));
        QCOMPARE(f.provider->currentPage()->parentId, root);
        // The favourite star.
        QTRY_COMPARE(f.editor()->layoutShown(), EditorScreen::Layout::pane);
        f.click(f.find(QStringLiteral("favoriteButton")));
        QVERIFY(f.provider->currentPage()->isFavorite);
        QTRY_COMPARE(f.find(QStringLiteral("favoriteButton"))->toolTip(), QStringLiteral("즐겨찾기 해제"));
    }

    void titleTypingKeepsTheCaret()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({});
        BlockTextEdit* title = f.editor()->titleField();
        title->setFocus();
        title->selectAll();
        f.type(title, QStringLiteral("회의록"));
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("회의록"));
        QTextCursor c = title->textCursor();
        c.setPosition(1);
        title->setTextCursor(c);
        f.type(title, QStringLiteral("X"));
        QCOMPARE(title->toPlainText(), QStringLiteral("회X의록"));
        QCOMPARE(title->textCursor().position(), 2);
        QVERIFY(title->hasFocus());
        QCOMPARE(f.editor()->breadcrumb().last(), QStringLiteral("📄 회X의록"));
        Q_UNUSED(page);
    }

    void iconPicker()
    {
        EditorFixture f;
        f.start();
        QCOMPARE(iconPickerEmoji().size(), 30);
        QCOMPARE(iconPickerEmoji()[5], QStringLiteral("🗂️"));
        f.click(f.find(QStringLiteral("pageIconButton")));
        QTRY_VERIFY(f.find(QStringLiteral("iconPicker")));
        QCOMPARE(f.findAll(QStringLiteral("iconTile")).size(), 30);
        keepScreenshot(*f.window, QStringLiteral("icon-picker-light"));
        f.click(f.findAll(QStringLiteral("iconTile"))[16]);
        QCOMPARE(f.provider->currentPage()->icon->value, QStringLiteral("🚀"));
        QTRY_VERIFY(!f.find(QStringLiteral("iconPicker")));
    }

    // Keys typed right after Enter or Backspace, before the event loop turns, land in the block the
    // caret moved to.
    void keysRightAfterEnterLandInTheNewBlock()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("first")});
        f.field(0)->setFocus();
        f.field(0)->moveCursor(QTextCursor::End);
        for (const char* word : {"two", "three"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(word));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"first", "two", "three!"}));
    }

    void enterAndBackspace()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({QStringLiteral("첫째"), QStringLiteral("둘째")});
        BlockTextEdit* first = f.field(0);
        first->setFocus();
        QTextCursor c = first->textCursor();
        c.setPosition(1); // Enter mid-text does not split
        first->setTextCursor(c);
        QTest::keyClick(first, Qt::Key_Return);
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"첫째", "", "둘째"}));
        QTRY_VERIFY(f.field(1) && f.field(1)->hasFocus());

        // A held Enter makes one block; Shift+Enter is a line break.
        QTest::keyEvent(QTest::Press, f.field(1), Qt::Key_Return, Qt::NoModifier);
        f.flush();
        QCOMPARE(f.texts().size(), 4);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.field(2), &repeat);
        f.flush();
        QCOMPARE(f.texts().size(), 4);
        f.type(f.field(2), QStringLiteral("a"));
        QTest::keyClick(f.field(2), Qt::Key_Return, Qt::ShiftModifier);
        f.type(f.field(2), QStringLiteral("b"));
        QCOMPARE(f.texts()[2], QStringLiteral("a\nb"));

        // Backspace in an empty block deletes it and focuses the one above.
        QTest::keyClick(f.field(1), Qt::Key_Backspace);
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"첫째", "a\nb", "둘째"}));
        QTRY_VERIFY(f.field(0)->hasFocus());
        // In a non-empty block Backspace deletes a character only.
        QTest::keyClick(f.field(0), Qt::Key_End);
        QTest::keyClick(f.field(0), Qt::Key_Backspace);
        f.flush();
        QCOMPARE(f.texts()[0], QStringLiteral("첫"));
        // The only block of a page is never deleted this way.
        const QString lone = f.notePage({QString()});
        QTest::keyClick(f.field(0), Qt::Key_Backspace);
        f.flush();
        QCOMPARE(f.provider->store().pages.find(lone)->blockIds.size(), 1);
        Q_UNUSED(page);
    }

    void enterAtStartAndEndAndComposition()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("abc")});
        for (const auto move : {QTextCursor::Start, QTextCursor::End}) {
            BlockTextEdit* field = f.field(0);
            field->setFocus();
            field->moveCursor(move);
            QTest::keyClick(field, Qt::Key_Return);
            f.flush();
        }
        QCOMPARE(f.texts(), (QStringList{"abc", "", ""}));

        // Composing 가 in an empty block: Backspace and Enter finish the syllable and do nothing else.
        BlockTextEdit* empty = f.field(1);
        empty->setFocus();
        QInputMethodEvent composing(QStringLiteral("가"), {});
        QApplication::sendEvent(empty, &composing);
        QTest::keyClick(empty, Qt::Key_Backspace);
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"abc", "가", ""}));
        QInputMethodEvent composingAgain(QStringLiteral("나"), {});
        QApplication::sendEvent(empty, &composingAgain);
        QTest::keyClick(empty, Qt::Key_Return);
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"abc", "가나", ""}));
    }

    void typingSavesOnceAfterTheLastKeystroke()
    {
        EditorFixture f;
        f.start();
        f.notePage({QString()});
        QTRY_VERIFY_WITH_TIMEOUT(!f.provider->hasPendingAutoSave() && !f.provider->isSaving(), 3000);
        const std::size_t before = f.state->writeCount();
        BlockTextEdit* field = f.field(0);
        field->setFocus();
        // A key every 200 ms: the typing outlasts the save delay, which each keystroke starts again.
        const QString word = QStringLiteral("hello");
        int typed = 0;
        std::size_t writtenWhileTyping = 0;
        QTimer typist;
        typist.setInterval(200);
        connect(&typist, &QTimer::timeout, this, [&] {
            writtenWhileTyping += f.state->writeCount() - before;
            typeText(field, word.mid(typed, 1));
            if (++typed == word.size())
                typist.stop();
        });
        typist.start();
        QTRY_COMPARE(typed, word.size());
        QCOMPARE(writtenWhileTyping, std::size_t(0)); // still typing: nothing written
        QCOMPARE(f.state->writeCount(), before);
        QTRY_COMPARE_WITH_TIMEOUT(f.state->writeCount(), before + 1, 3000);
        // Nothing more is due: no save waits on the timer, none is under way.
        QTRY_VERIFY(!f.provider->hasPendingAutoSave() && !f.provider->isSaving());
        QCOMPARE(f.state->writeCount(), before + 1);
        QVERIFY(f.state->writes.back().find("\"text\":\"hello\"") != std::string::npos);
    }

    void slashMenuConvertsTheBlock()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("hello"), QString()});
        BlockTextEdit* empty = f.field(1);
        empty->setFocus();
        f.type(empty, QStringLiteral("/"));
        SlashMenuWidget* menu = f.blocks()->slashMenu();
        QVERIFY(menu);
        QVERIFY(menu->field()->hasFocus());
        QCOMPARE(menu->shownLabels().size(), 12);
        keepScreenshot(*f.window, QStringLiteral("slash-menu-light"));
        typeText(menu->field(), QStringLiteral("제목"));
        QCOMPARE(menu->shownLabels(), (QStringList{"제목 1", "제목 2", "제목 3"}));
        f.click(menu->findChild<QWidget*>(QStringLiteral("slashItem_heading1")));
        QTRY_VERIFY(!f.blocks()->slashMenu());
        QCOMPARE(f.types()[1], BlockType::heading1);
        QCOMPARE(f.texts()[1], QString());
        QTRY_VERIFY(f.field(1)->hasFocus());

        // A slash after other text opens nothing; a click outside closes the menu and keeps "/".
        f.type(f.field(0), QStringLiteral("/"));
        QVERIFY(!f.blocks()->slashMenu());
        f.field(1)->setFocus();
        f.type(f.field(1), QStringLiteral("/"));
        QVERIFY(f.blocks()->slashMenu());
        QTest::mouseClick(f.editor()->titleField()->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!f.blocks()->slashMenu());
        QCOMPARE(f.texts()[1], QStringLiteral("/"));
    }

    // A block holding a word of thousands of characters (a pasted hash, a hostile file) wraps it
    // anywhere, so the page opens; other blocks wrap at words, and the text is kept as it is.
    void longUnbrokenWordWrapsAnywhere()
    {
        EditorFixture f;
        f.start();
        const QString word(3000, QLatin1Char('x'));
        f.notePage({QStringLiteral("짧은 문장 하나"), QStringLiteral("앞 ") + word + QStringLiteral(" 뒤")});
        QCOMPARE(f.field(0)->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(f.field(1)->wordWrapMode(), QTextOption::WrapAnywhere);
        QVERIFY(f.field(1)->height() > 3 * f.field(0)->height());
        QCOMPARE(f.texts()[1], QStringLiteral("앞 ") + word + QStringLiteral(" 뒤"));
    }

    // A block far longer than a field lays out opens with its head in the field and says how much more
    // there is; typing into it keeps the rest as stored, and an undo puts the whole text back.
    void hugeBlockKeepsItsTail()
    {
        EditorFixture f;
        f.start();
        const QString sentence = QStringLiteral("회의록 정리 문장입니다. ");
        const QString huge = sentence.repeated(200'000 / sentence.size());
        const QString word = QString(120'000, QLatin1Char('x'));
        f.notePage({huge, word});
        BlockTextEdit* field = f.field(0);
        QVERIFY(field->toPlainText().size() <= BlockDocument::kHeldChars);
        QVERIFY(f.field(1)->toPlainText().size() <= BlockDocument::kHeldCharsOfLongRuns);
        QCOMPARE(f.texts(), (QStringList{huge, word}));

        f.click(field);
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
        f.type(field, QStringLiteral("앞"));
        QTRY_COMPARE(f.texts()[0], QStringLiteral("앞") + huge);
        QCOMPARE(f.texts()[1], word);
        // The whole text comes back with an undo made outside the field.
        f.provider->saveNow();
        f.window->setFocus();
        QVERIFY(f.provider->undo());
        QTRY_COMPARE(f.texts()[0], huge);
        QTRY_COMPARE(field->toPlainText() + static_cast<BlockDocument*>(field->document())->tail(), huge);

        // A long paste is held whole while it is edited, and cut again once the page is opened anew.
        const QString pasted = QStringLiteral("붙여 넣은 긴 문단. ").repeated(3000);
        const QString page = f.provider->currentPageId();
        const QString short1 = f.notePage({QStringLiteral("짧은 글")});
        f.click(f.field(0));
        f.field(0)->moveCursor(QTextCursor::End);
        f.field(0)->insertPlainText(pasted);
        QTRY_COMPARE(f.texts(), QStringList{QStringLiteral("짧은 글") + pasted});
        f.provider->navigateToPage(page);
        QTRY_COMPARE(f.blocks()->shownIds().size(), 2);
        f.provider->navigateToPage(short1);
        QTRY_VERIFY(f.field(0) && f.field(0)->toPlainText().size() <= BlockDocument::kHeldChars);
        QCOMPARE(f.texts(), QStringList{QStringLiteral("짧은 글") + pasted});
    }

    // Korean users click an entry while its query is still being composed: the input method
    // commits the syllable as the pointer is pressed (or the field does as it loses the focus), the
    // query changes under the click, and the entry clicked is still the one applied.
    void slashMenuClickWhileComposing_data()
    {
        QTest::addColumn<bool>("imeCommitsOnPress");
        QTest::newRow("the input method commits") << true;
        QTest::newRow("the field commits") << false;
    }
    void slashMenuClickWhileComposing()
    {
        QFETCH(bool, imeCommitsOnPress);
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("hello"), QString()});
        f.field(1)->setFocus();
        f.type(f.field(1), QStringLiteral("/"));
        SlashMenuWidget* menu = f.blocks()->slashMenu();
        QVERIFY(menu);
        typeText(menu->field(), QStringLiteral("제"));
        QInputMethodEvent composing(QStringLiteral("목"), {});
        QApplication::sendEvent(menu->field(), &composing);
        std::optional<CommitOnPress> ime;
        if (imeCommitsOnPress)
            ime.emplace(menu->field(), QStringLiteral("목"));
        clickThroughWindow(menu->findChild<QWidget*>(QStringLiteral("slashItem_heading1")));
        QTRY_VERIFY(!f.blocks()->slashMenu());
        QCOMPARE(f.types()[1], BlockType::heading1);
        QCOMPARE(f.texts()[1], QString());
        QVERIFY(!ime || ime->committed);
    }

    // The slash menu takes the keyboard without leaving a caret behind; Esc gives the caret back; a
    // list that fits shows no scroll bar, and "결과 없음" has room around it.
    void slashMenuCaretAndEsc()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("hello"), QString()});
        BlockTextEdit* block = f.field(1);
        block->setFocus();
        f.type(block, QStringLiteral("/"));
        QVERIFY(f.blocks()->slashMenu());
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.blocks()->slashMenu());
        QTRY_VERIFY(f.field(1)->hasFocus());
        QCOMPARE(f.texts()[1], QStringLiteral("/"));

        // Open it again and close it with a click elsewhere: only the focused field draws a caret.
        QTest::keyClick(f.field(1), Qt::Key_Backspace);
        f.type(f.field(1), QStringLiteral("/"));
        SlashMenuWidget* menu = f.blocks()->slashMenu();
        QVERIFY(menu);
        typeText(menu->field(), QStringLiteral("제목"));
        auto* bar = menu->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(!bar->isVisible());
        typeText(menu->field(), QStringLiteral("xyz"));
        QLabel* none = menu->findChild<QLabel*>(QStringLiteral("slashEmpty"));
        QVERIFY(none && none->isVisible());
        QVERIFY(!bar->isVisible());
        QVERIFY(QRect(none->mapTo(menu, QPoint()), none->size()).bottom() < menu->height());
        QTest::mouseClick(f.editor()->titleField()->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!f.blocks()->slashMenu());
        QVERIFY(!f.field(1)->hasFocus());
        const QImage shown = f.field(1)->grab().toImage();
        f.field(1)->setFocus();
        f.field(1)->clearFocus();
        f.flush();
        QCOMPARE(shown, f.field(1)->grab().toImage()); // the same field without any caret
    }

    // Body text takes 1.65 and code 1.6 times its font size per line; headings 1.3.
    void lineHeights()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("one\ntwo\nthree"), QStringLiteral("a\nb")});
        const QString code = f.provider->currentPage()->blockIds[1];
        convertBlockType(*f.provider, code, BlockType::code);
        QTRY_VERIFY(qobject_cast<BlockView*>(f.blocks()->item(code)->view())->type() == BlockType::code);
        QCOMPARE(qRound(f.field(0)->document()->size().height()), qRound(3 * 15 * 1.65));
        QCOMPARE(qRound(f.field(1)->document()->size().height()), qRound(2 * 13 * 1.6));
        // Typing a new paragraph keeps the spacing; the format is no step of the text's undo.
        QVERIFY(!f.field(0)->document()->isUndoAvailable());
    }

    // Emoji with a text form (❤️) show in colour as page icons; titles with line breaks show on one line.
    void iconsInColourAndTitlesOnOneLine()
    {
        EditorFixture f;
        f.start();
        const QString id = f.provider->currentPageId();
        updatePageIcon(*f.provider, id, QStringLiteral("❤️"));
        updatePageTitle(*f.provider, id, QStringLiteral("첫 줄\n둘째 줄\r\n셋째"));
        QTRY_COMPARE(f.editor()->breadcrumb(), QStringList{QStringLiteral("❤️ 첫 줄 둘째 줄  셋째")});
        const auto hasRed = [](QWidget* w, const QRect& part = QRect(QPoint(0, 0), QSize(-1, -1))) {
            const QImage img = w->grab(part).toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                        return true;
                }
            return false;
        };
        auto* tree = f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
        QTRY_VERIFY(!tree->sidebarModel().indexesOf(id).isEmpty());
        f.flush(); // the bar and the row are laid out with their new texts
        const QModelIndex row = tree->sidebarModel().indexesOf(id).first();
        QVERIFY(hasRed(tree->viewport(), tree->rowGeometry(row).icon()));
        QVERIFY(hasRed(f.find(QStringLiteral("pageIconButton"))));
        QVERIFY(hasRed(f.find(QStringLiteral("breadcrumb"))));
        const QString shown = SidebarDelegate::shownTitle(row, tree->rowGeometry(row).title().width());
        QVERIFY(shown.startsWith(QStringLiteral("첫 줄 둘째")));
        QWidget* crumbs = f.find(QStringLiteral("breadcrumb"));
        QVERIFY(f.find(QStringLiteral("crumb"))->height() <= 30);
        // A long title is cut to the bar, not wrapped.
        updatePageTitle(*f.provider, id, QString(300, QLatin1Char('x')));
        QTRY_COMPARE(f.editor()->breadcrumb(), QStringList{QStringLiteral("❤️ ") + QString(300, QLatin1Char('x'))});
        f.flush(); // the bar is laid out with it
        QVERIFY(crumbs->geometry().right() < f.find(QStringLiteral("favoriteButton"))->geometry().left());
        keepScreenshot(*f.window, QStringLiteral("icon-and-long-title"));
    }

    void slashMenuFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("목록") << "목록" << QStringList{"할 일", "글머리 기호", "번호 목록"};
        QTest::newRow("블록") << "블록" << QStringList{"토글", "코드", "인용문"};
        QTest::newRow("space") << " " << QStringList();
        QTest::newRow("xyz") << "xyz" << QStringList();
    }

    void slashMenuFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        QStringList got;
        for (const auto& item : SlashMenuWidget::filtered(query))
            got << item.label;
        if (query == QLatin1String(" "))
            QCOMPARE(got.size(), 12);
        else
            QCOMPARE(got, labels);
    }

    void blockViewsAndTodo()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                    QStringLiteral("e"), QString(), QStringLiteral("let x = 1;"), QStringLiteral("큰 제목"),
                    QStringLiteral("중간 제목"), QStringLiteral("작은 제목"), QStringLiteral("목록 항목"),
                    QStringLiteral("본문 텍스트"), QString(), QString()});
        const QStringList ids = f.provider->currentPage()->blockIds;
        const BlockType kinds[] = {BlockType::numbered, BlockType::numbered, BlockType::todo,   BlockType::quote,
                                   BlockType::callout,  BlockType::divider,  BlockType::code,   BlockType::heading1,
                                   BlockType::heading2, BlockType::heading3, BlockType::bullet, BlockType::text,
                                   BlockType::toggle,   BlockType::image};
        for (int i = 0; i < 14; ++i)
            convertBlockType(*f.provider, ids[i], kinds[i]);
        f.flush();
        const auto numbers = f.window->findChildren<QLabel*>(QStringLiteral("numberMarker"));
        QCOMPARE(numbers.size(), 2);
        for (QLabel* n : numbers)
            QCOMPARE(n->text(), QStringLiteral("1."));
        QVERIFY(!f.field(5)); // a divider has no field
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("calloutEmoji"))->text(), QStringLiteral("💡"));
        keepScreenshot(*f.window, QStringLiteral("blocks-light"));

        // The check box toggles; the text is struck through while checked.
        f.click(f.window->findChild<QWidget*>(QStringLiteral("todoCheck")));
        QVERIFY(findBlock(f.provider->store(), ids[2])->checked);
        QTRY_VERIFY(f.field(2)->document()->defaultFont().strikeOut());
        // Code: Enter is a line break, copy takes the text.
        QTest::keyClick(f.field(6), Qt::Key_End);
        QTest::keyClick(f.field(6), Qt::Key_Return);
        f.flush();
        QCOMPARE(f.provider->currentPage()->blockIds.size(), 14);
        QCOMPARE(f.field(12)->placeholderText(), QStringLiteral("토글 제목..."));
        QCOMPARE(f.field(13)->placeholderText(), QString());
        QCOMPARE(findBlock(f.provider->store(), ids[6])->text, QStringLiteral("let x = 1;\n"));
        QWidget* copy = nullptr;
        for (QWidget* w : f.window->findChildren<QWidget*>(QStringLiteral("codeCopy")))
            if (w->isVisible())
                copy = w;
        f.window->findChild<QScrollArea*>(QStringLiteral("noteScroll"))->ensureWidgetVisible(copy);
        f.flush();
        static_cast<QAbstractButton*>(copy)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("let x = 1;\n"));

        f.provider->setTheme(QStringLiteral("dark"));
        f.flush();
        keepScreenshot(*f.window, QStringLiteral("blocks-dark"));
    }

    void dragReordersAndContinueAppends()
    {
        EditorFixture f;
        f.start();
        const QString page =
            f.notePage({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        BlockItem* first = f.blocks()->item(f.blocks()->shownIds()[0]);
        BlockItem* third = f.blocks()->item(f.blocks()->shownIds()[2]);
        QWidget* handle = first->findChild<QWidget*>(QStringLiteral("dragHandle"));
        const QPoint below = f.blocks()->mapToGlobal(QPoint(100, third->geometry().bottom() - 2));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(below), below, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(below));
        f.flush();
        QCOMPARE(f.texts(), (QStringList{"2", "3", "1", "4"}));

        // The area below the blocks appends an empty block that takes the keyboard: what is typed right
        // after the click goes into it.
        f.click(f.find(QStringLiteral("continueWriting")));
        QTRY_COMPARE(QApplication::focusWidget(), f.field(4));
        f.type(QApplication::focusWidget(), QStringLiteral("hello block"));
        f.click(f.find(QStringLiteral("continueWriting")));
        QTRY_COMPARE(QApplication::focusWidget(), f.field(5));
        QCOMPARE(f.texts(), (QStringList{"2", "3", "1", "4", "hello block", ""}));
        Q_UNUSED(page);
    }

    void unreadableBlockDoesNotCrash()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({QStringLiteral("good"), QStringLiteral("bad")});
        WorkspaceStore s = f.provider->store();
        const QString bad = s.pages.find(page)->blockIds[1];
        s.blocks.find(bad)->editJson()["checked"] = "yes";
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        EditorFixture g;
        g.state = f.state;
        g.start();
        g.provider->navigateToPage(page);
        QTRY_COMPARE(g.blocks()->pageId(), page);
        QCOMPARE(g.blocks()->shownIds().size(), 1); // the unreadable block is not shown, nor lost
        QTest::keyClick(g.field(0), Qt::Key_Return);
        g.flush();
        QCOMPARE(g.provider->store().pages.find(page)->blockIds.size(), 3);
        QVERIFY(g.provider->store().blocks.contains(bad));
    }

    // A long page is read and edited by scrolling: no block is squeezed or drawn over another, the
    // page ends below the "continue" area, and the caret stays in view while typing and moving.
    void longPagesScroll()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1000, 500);
        const QStringList texts = numbered(300, QStringLiteral("줄 %1 of a long page"));
        f.notePage(texts);
        auto* scroll = f.find<QScrollArea>(QStringLiteral("noteScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 300 * 20);
        int bottom = -1;
        for (const QString& id : f.blocks()->shownIds()) {
            BlockItem* item = f.blocks()->revealBlock(id);
            auto* field = qobject_cast<BlockView*>(item->view())->field();
            QVERIFY2(item->y() >= bottom, qPrintable(id));
            QVERIFY2(
                field->height() >= field->heightForWidth(field->width()),
                qPrintable(QStringLiteral("%1 < %2").arg(field->height()).arg(field->heightForWidth(field->width()))));
            bottom = item->y() + item->height();
        }
        // The page is as tall as its content needs at the viewport's width.
        QTRY_COMPARE(scroll->widget()->height(), scroll->widget()->heightForWidth(scroll->viewport()->width()));
        QWidget* more = f.find(QStringLiteral("continueWriting"));
        QVERIFY(more->mapTo(scroll->widget(), QPoint()).y() >=
                f.blocks()->mapTo(scroll->widget(), QPoint(0, bottom)).y());
        QVERIFY(scroll->widget()->height() - more->mapTo(scroll->widget(), QPoint(0, more->height())).y() >= 120);

        const auto caretVisible = [&](QWidget* w) {
            const QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const QPoint at = w->mapTo(scroll->viewport(), caret.center());
            return scroll->viewport()->rect().contains(at);
        };
        // Typing at the end of the last block scrolls down to it.
        BlockTextEdit* last = f.field(299);
        last->setFocus();
        last->moveCursor(QTextCursor::End);
        f.type(last, QStringLiteral("!"));
        QTRY_VERIFY(caretVisible(last));
        QVERIFY(bar->value() > 0);
        keepScreenshot(*f.window, QStringLiteral("long-page-bottom"));
        // A long block of many lines: moving up with the arrow keys keeps the caret in view.
        BlockTextEdit* tall = f.field(5);
        tall->setFocus();
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("line %1").arg(i);
        tall->setPlainText(lines.join(QLatin1Char('\n')));
        tall->moveCursor(QTextCursor::End);
        QTRY_VERIFY(caretVisible(tall));
        for (int i = 0; i < 39; ++i)
            QTest::keyClick(tall, Qt::Key_Up);
        QTRY_VERIFY(caretVisible(tall));
        QCOMPARE(tall->textCursor().blockNumber(), 0);
        // Scrolled to the very end, the "continue" area is on screen.
        bar->setValue(bar->maximum());
        QVERIFY(scroll->viewport()->rect().intersects(QRect(more->mapTo(scroll->viewport(), QPoint()), more->size())));
    }

    // Rows a page has not made stand in by a guess from their text until measured; a measure replaces
    // the guess, a new width or a new text turns it back into one, and gaps and rows are found by y.
    void rowsGuessUntilMeasured()
    {
        BlockRows rows;
        rows.setStyle(BlockType::text, {30, 20, 48, 10});
        rows.setWidth(248); // 200 px of text: 20 narrow characters a line
        QList<BlockModel> blocks;
        for (const QString& text : {QString(), QString(100, QLatin1Char('a')), QStringLiteral("a\nb\nc")}) {
            BlockModel b = BlockModel::create(QStringLiteral("page"), BlockType::text);
            b.text = text;
            blocks << b;
        }
        rows.setBlocks(blocks);
        QCOMPARE(rows.height(0), 30);
        QVERIFY(rows.height(1) >= 30 + 4 * 20); // five lines or more
        QCOMPARE(rows.height(2), 30 + 2 * 20);
        const int guessed = rows.height(1);
        QVERIFY(rows.setMeasured(1, 77));
        QCOMPARE(rows.top(2), 30 + 77);
        QCOMPARE(rows.total(), 30 + 77 + 70);
        QCOMPARE(rows.rowAt(0), 0);
        QCOMPARE(rows.rowAt(30), 1);
        QCOMPARE(rows.rowAt(100000), 2);
        QCOMPARE(rows.gapAt(30 + 10), 1);
        QCOMPARE(rows.gapAt(30 + 70), 2);
        // The same blocks again keep the measure; a changed text or another width does not.
        rows.setBlocks(blocks);
        QCOMPARE(rows.height(1), 77);
        QCOMPARE(rows.totalAt(248), 30 + 77 + 70);
        QVERIFY(rows.totalAt(148) > 30 + guessed + 70); // half the width, more lines
        blocks[1].text = QStringLiteral("short");
        rows.setBlocks(blocks);
        QCOMPARE(rows.height(1), 30);
        QVERIFY(rows.setMeasured(1, 33));
        rows.setWidth(300);
        QVERIFY(!rows.isMeasured(1));
    }

    // A block longer than a field holds is guessed as its field shows it: the held head and the line
    // naming the rest, however long the rest is (lines or one run).
    void rowsGuessOnlyTheHeldHead_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("one run") << QStringLiteral("a");
        QTest::newRow("lines") << QStringLiteral("a\n");
        QTest::newRow("hangul words") << QStringLiteral("한글 ");
    }
    void rowsGuessOnlyTheHeldHead()
    {
        QFETCH(QString, unit);
        const qsizetype held = BlockDocument::kHeldChars;
        BlockRows rows;
        rows.setStyle(BlockType::text, {30, 20, 48, 10});
        rows.setWidth(248);
        QList<BlockModel> blocks;
        for (const qsizetype size : {held, held * 100}) {
            BlockModel b = BlockModel::create(QStringLiteral("page"), BlockType::text);
            b.text = unit.repeated(size).left(size); // the long one begins with the short one
            blocks << b;
        }
        rows.setBlocks(blocks);
        QCOMPARE(rows.height(1), rows.height(0) + 20);
        QVERIFY(rows.height(0) >= 30 + 20 * (held / 40 - 1)); // the head itself is still counted
    }

    // A page of 2,000 blocks makes rows only around the screen, and reads and edits like a short one:
    // the keyboard moves block by block (Tab, Shift+Tab, Enter, Backspace) across the rows not made
    // yet, what is typed lands in the block, and a syllable being composed survives scrolling away.
    // A long page scrolled to its end by the bar shows its last block, though the rows there were
    // only guessed at (too short) until shown; another page then opens at its top, not at that place.
    void longPageScrolledToItsEnd()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1000, 600);
        QStringList texts;
        const QString korean =
            QStringLiteral("대한민국의 겨울은 춥고 건조하며, 북서쪽에서 불어오는 계절풍 때문에 기온이 크게 "
                           "떨어진다. 사람들은 김장을 하고 온돌방에 모여 앉아 이야기를 나눈다. ");
        for (int i = 0; i < 800; ++i)
            texts << (i % 3 == 1 ? QStringLiteral("%1번째 문단: ").arg(i) + korean.repeated(1 + i % 4)
                                 : QStringLiteral("블록 %1").arg(i));
        f.notePage(texts);
        auto* scroll = f.find<QScrollArea>(QStringLiteral("noteScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        const auto lastBlockShown = [&] {
            const BlockItem* last = f.blocks()->item(f.blocks()->shownIds().constLast());
            return last && !last->isHidden() &&
                   scroll->viewport()->rect().intersects(
                       QRect(last->mapTo(scroll->viewport(), QPoint()), last->size()));
        };
        QVERIFY(!lastBlockShown());
        bar->setValue(bar->maximum());
        f.flush();
        QTRY_VERIFY(lastBlockShown());
        QCOMPARE(bar->value(), bar->maximum());

        f.notePage(numbered(300, QStringLiteral("다른 페이지의 줄 %1")));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
    }

    // A narrower window keeps the reader's place on a long page: the block at the top of the screen
    // stays there, though every row above it wraps anew.
    void longPageKeepsItsPlaceWhenNarrowed()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1400, 700);
        const QString korean =
            QStringLiteral("대한민국의 겨울은 춥고 건조하며, 북서쪽에서 불어오는 계절풍 때문에 기온이 크게 "
                           "떨어진다. 사람들은 김장을 하고 온돌방에 모여 앉아 이야기를 나눈다. ");
        QStringList texts;
        for (int i = 0; i < 600; ++i)
            texts << (i % 2 ? korean.repeated(1 + i % 3) : QStringLiteral("블록 %1").arg(i));
        f.notePage(texts);
        auto* scroll = f.find<QScrollArea>(QStringLiteral("noteScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        f.flush();
        const auto topRow = [&] {
            const QStringList ids = f.blocks()->shownIds();
            for (int i = 0; i < ids.size(); ++i)
                if (const BlockItem* item = f.blocks()->item(ids[i]);
                    item && item->mapTo(scroll->viewport(), QPoint(0, item->height())).y() > 0)
                    return i;
            return -1;
        };
        const int before = topRow();
        QVERIFY(before > 100);
        f.window->resize(900, 700);
        f.flush();
        QTRY_VERIFY2(std::abs(topRow() - before) <= 1,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(topRow())));
    }

    void longPageMakesRowsOnlyNearTheScreen()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1000, 600);
        QStringList texts;
        for (int i = 0; i < 2000; ++i)
            texts << (i % 9 == 4 ? QStringLiteral("긴 문단 %1 ").arg(i).repeated(12)
                                 : QStringLiteral("블록 %1").arg(i));
        QStringList lines;
        for (int i = 0; i < 80; ++i)
            lines << QStringLiteral("줄 %1").arg(i);
        texts[1500] = lines.join(QLatin1Char('\n'));
        f.notePage(texts);
        auto* scroll = f.find<QScrollArea>(QStringLiteral("noteScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        const auto made = [&] {
            const auto rows = f.blocks()->findChildren<BlockItem*>();
            return std::count_if(rows.begin(), rows.end(), [](BlockItem* row) { return !row->isHidden(); });
        };
        QVERIFY2(made() < 150, qPrintable(QString::number(made())));
        QVERIFY(bar->maximum() > 2000 * 25); // the page is as tall as its blocks, made or not

        // Tab from the last row made goes on into rows made as it goes, scrolling with it.
        const QStringList ids = f.blocks()->shownIds();
        const int lastMade = f.lastRowMade();
        BlockTextEdit* start = f.field(lastMade);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        for (int i = 1; i <= 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            f.type(QApplication::focusWidget(), QStringLiteral("+"));
        }
        QTRY_COMPARE(QApplication::focusWidget(), f.blocks()->item(ids[lastMade + 40])->findChild<BlockTextEdit*>());
        // A field the keyboard comes to by Tab has its caret at the start.
        QCOMPARE(f.texts()[lastMade + 40], QLatin1Char('+') + texts[lastMade + 40]);
        QCOMPARE(f.texts()[lastMade + 1], QLatin1Char('+') + texts[lastMade + 1]);
        const auto caretShown = [&] {
            QWidget* w = QApplication::focusWidget();
            const QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return scroll->viewport()->rect().contains(w->mapTo(scroll->viewport(), caret.center()));
        };
        QTRY_VERIFY(caretShown());
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), f.field(lastMade));

        // Down and Up through a block taller than the screen: the page follows the caret, and the rows
        // it comes to are made, those it leaves behind let go.
        BlockTextEdit* tall = f.field(1500);
        tall->setFocus();
        tall->moveCursor(QTextCursor::Start);
        for (int i = 0; i < 79; ++i)
            QTest::keyClick(tall, Qt::Key_Down);
        QTRY_VERIFY(caretShown());
        QCOMPARE(tall->textCursor().blockNumber(), 79);
        QTRY_VERIFY(f.blocks()->item(ids[1501]));
        QTRY_VERIFY(!f.blocks()->item(ids[1495]));
        for (int i = 0; i < 79; ++i)
            QTest::keyClick(tall, Qt::Key_Up);
        QTRY_VERIFY(caretShown());
        QTRY_VERIFY(f.blocks()->item(ids[1495]));
        f.type(tall, QStringLiteral("!"));
        QVERIFY(f.texts()[1500].startsWith(QStringLiteral("!줄 0\n줄 1")));

        // Composing in the first block, then scrolling to the end and back: the syllable is kept.
        BlockTextEdit* first = f.field(0);
        bar->setValue(0);
        first->setFocus();
        first->moveCursor(QTextCursor::End);
        QInputMethodEvent composing(QStringLiteral("가"), {});
        QApplication::sendEvent(first, &composing);
        f.flush(); // the caret is brought into view before the page is scrolled away from it
        bar->setValue(bar->maximum());
        f.flush();
        QVERIFY(made() < 200);
        QVERIFY(!f.blocks()->item(ids[5])); // far rows went, the composing one stayed
        QCOMPARE(f.blocks()->item(ids[0])->findChild<BlockTextEdit*>(), first);
        bar->setValue(0);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("가"));
        QApplication::sendEvent(first, &commit);
        f.flush();
        QCOMPARE(f.texts()[0], QStringLiteral("블록 0가"));

        // At the end of the page: Enter makes a block below the last, Backspace in it goes back up.
        BlockTextEdit* last = f.field(1999);
        last->setFocus();
        last->moveCursor(QTextCursor::End);
        QTest::keyClick(last, Qt::Key_Return);
        f.type(QApplication::focusWidget(), QStringLiteral("끝"));
        QCOMPARE(f.texts().size(), 2001);
        QCOMPARE(f.texts().last(), QStringLiteral("끝"));
        QTRY_VERIFY(caretShown());
        f.window->resize(1440, 900);
        for (const char* theme : {"light", "dark"}) {
            f.provider->setTheme(QString::fromLatin1(theme));
            f.flush();
            bar->setValue(bar->maximum());
            f.flush();
            keepScreenshot(*f.window, QStringLiteral("long-page-end-") + QString::fromLatin1(theme));
            bar->setValue(bar->maximum() / 2);
            f.flush();
            keepScreenshot(*f.window, QStringLiteral("long-page-middle-") + QString::fromLatin1(theme));
        }
    }

    // On a 2,000-block page scrolled to its middle, a block dragged by its handle lands where dropped.
    void dragOnALongPage()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1000, 600);
        const QStringList texts = numbered(2000, QStringLiteral("%1"));
        f.notePage(texts);
        auto* scroll = f.find<QScrollArea>(QStringLiteral("noteScroll"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        f.flush();
        // The first row wholly on screen, and the one three below it.
        const QStringList ids = f.blocks()->shownIds();
        int at = 0;
        while (!f.blocks()->item(ids[at]) || f.blocks()->item(ids[at])->mapTo(scroll->viewport(), QPoint()).y() < 0)
            ++at;
        QVERIFY(at > 500);
        BlockItem* dragged = f.blocks()->item(ids[at]);
        BlockItem* target = f.blocks()->item(ids[at + 3]);
        QWidget* handle = dragged->findChild<QWidget*>(QStringLiteral("dragHandle"));
        const QPoint below = target->mapToGlobal(QPoint(100, target->height() - 2));
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(below), below, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(below));
        f.flush();
        QStringList expected = texts;
        expected.move(at, at + 3);
        QCOMPARE(f.texts(), expected);
        // The drag made no fields: the rows it passed only paint their text.
        for (int i = at; i <= at + 3; ++i)
            QVERIFY(!qobject_cast<BlockView*>(f.blocks()->item(ids[i])->view())->hasField());

        // A click into a painted row in the middle of the long page types where it landed.
        BlockItem* row = f.blocks()->item(f.blocks()->shownIds()[at + 1]);
        auto* text = row->findChild<QWidget*>(QStringLiteral("blockText"));
        QVERIFY(text);
        const QString clicked = f.texts()[at + 1];
        clickThroughWindow(text, QPoint(1, text->height() / 2));
        f.flush();
        f.type(QApplication::focusWidget(), QStringLiteral("<"));
        QCOMPARE(f.texts()[at + 1], QLatin1Char('<') + clicked);
    }

    // A row not being edited paints its text itself, as its field would: the same pixels, the same
    // height, for every kind of text and for the hint of an empty block.
    void paintedRowsLookAsTheirFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("회의 내용과 다음 일정 — Meeting notes and next steps, wrapped over "
                                            "more than one line when the page is narrow enough to wrap them.");
        QTest::newRow("text") << int(BlockType::text) << text;
        QTest::newRow("empty text, its hint") << int(BlockType::text) << QString();
        QTest::newRow("heading 1") << int(BlockType::heading1) << text;
        QTest::newRow("to-do") << int(BlockType::todo) << text;
        QTest::newRow("bullet") << int(BlockType::bullet) << text;
        QTest::newRow("quote") << int(BlockType::quote) << text;
        QTest::newRow("callout") << int(BlockType::callout) << text;
        QTest::newRow("longer than a field holds, its note")
            << int(BlockType::text) << QStringLiteral("가나다 ").repeated(2600);
        QTest::newRow("code, empty") << int(BlockType::code) << QString();
        QTest::newRow("code, lines") << int(BlockType::code) << QStringLiteral("int main()\n{\n    return 0;\n}");
    }
    void paintedRowsLookAsTheirFields()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        EditorFixture f;
        f.start();
        f.window->resize(700, 600);
        f.notePage({QStringLiteral("before"), QStringLiteral("x"), QStringLiteral("after")});
        const QString id = f.blocks()->shownIds()[1];
        convertBlockType(*f.provider, id, static_cast<BlockType>(kind));
        updateBlockText(*f.provider, id, text);
        f.flush();
        auto* view = qobject_cast<BlockView*>(f.blocks()->item(id)->view());
        QVERIFY(view);
        QVERIFY(!view->hasField());
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("blockText")));
        const int height = view->height();
        QVERIFY(height > 20);
        const QImage painted = view->grab().toImage();
        QVERIFY(view->field());
        f.flush();
        QCOMPARE(view->height(), height);
        QVERIFY(!view->findChild<QWidget*>(QStringLiteral("blockText")));
        QCOMPARE(view->grab().toImage(), painted);
    }

    // A press on a painted row makes its field in its place and hands it the press: the caret lands
    // where clicked, a drag selects, and what is typed or composed goes in there.
    void clickIntoAPaintedRowTypesThere()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("first"), QStringLiteral("hello world"), QStringLiteral("last")});
        BlockItem* row = f.blocks()->item(f.blocks()->shownIds()[1]);
        auto* view = qobject_cast<BlockView*>(row->view());
        auto* text = view->findChild<QWidget*>(QStringLiteral("blockText"));
        QVERIFY(text);
        QVERIFY(!view->hasField());
        // Just left of the end of "hello": the caret goes after its "o".
        const QFontMetricsF metrics(text->font());
        const int x = qFloor(metrics.horizontalAdvance(QStringLiteral("hello"))) - 1;
        clickThroughWindow(text, QPoint(x, text->height() / 2));
        f.flush();
        QVERIFY(view->hasField());
        QCOMPARE(QApplication::focusWidget(), view->field());
        QCOMPARE(view->field()->textCursor().position(), 5);
        QCOMPARE(f.blocks()->focusedBlockId(), f.blocks()->shownIds()[1]);
        f.type(view->field(), QStringLiteral("X"));
        QInputMethodEvent composing(QStringLiteral("가"), {});
        QApplication::sendEvent(view->field(), &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("가"));
        QApplication::sendEvent(view->field(), &commit);
        f.flush();
        QCOMPARE(f.texts()[1], QStringLiteral("helloX가 world"));

        // A press and a drag over another painted row select what it went over.
        BlockItem* last = f.blocks()->item(f.blocks()->shownIds()[2]);
        auto* lastText = last->findChild<QWidget*>(QStringLiteral("blockText"));
        QVERIFY(lastText);
        QWindow* window = f.window->windowHandle();
        const int y = lastText->height() / 2;
        QTest::mousePress(window, Qt::LeftButton, {}, lastText->mapTo(f.window.get(), QPoint(1, y)));
        QTest::mouseMove(window, lastText->mapTo(f.window.get(), QPoint(lastText->width() - 2, y)));
        QTest::mouseRelease(window, Qt::LeftButton, {},
                            lastText->mapTo(f.window.get(), QPoint(lastText->width() - 2, y)));
        f.flush();
        auto* lastField = qobject_cast<BlockView*>(last->view())->field();
        QCOMPARE(QApplication::focusWidget(), lastField);
        QCOMPARE(lastField->textCursor().selectedText(), QStringLiteral("last"));
        f.type(lastField, QStringLiteral("end"));
        QCOMPARE(f.texts(), (QStringList{"first", "helloX가 world", "end"}));
    }

    // A press in a row's padding, above or below where its text is (a heading has more room above
    // than a paragraph), puts the caret in that block: what is typed next lands there, never nowhere.
    void clickInARowsPaddingTypesThere_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("top");
        const std::pair<const char*, BlockType> kinds[] = {
            {"text", BlockType::text},          {"heading 1", BlockType::heading1}, {"heading 2", BlockType::heading2},
            {"heading 3", BlockType::heading3}, {"to-do", BlockType::todo},         {"bullet", BlockType::bullet},
            {"quote", BlockType::quote},        {"callout", BlockType::callout},    {"code", BlockType::code}};
        for (const auto& [name, kind] : kinds) {
            QTest::newRow(qPrintable(QStringLiteral("%1, top").arg(QLatin1String(name)))) << int(kind) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, bottom").arg(QLatin1String(name)))) << int(kind) << false;
        }
    }
    void clickInARowsPaddingTypesThere()
    {
        QFETCH(int, kind);
        QFETCH(bool, top);
        EditorFixture f;
        f.start();
        f.window->resize(1000, 700);
        f.notePage({QStringLiteral("before"), QStringLiteral("본문"), QStringLiteral("after")});
        const QString id = f.blocks()->shownIds()[1];
        convertBlockType(*f.provider, id, static_cast<BlockType>(kind));
        f.flush();
        // The row above is being edited when the press comes.
        BlockTextEdit* before = f.field(0);
        before->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), before);
        auto* view = qobject_cast<BlockView*>(f.blocks()->item(id)->view());
        QVERIFY(view);
        QVERIFY(!view->hasField());
        clickThroughWindow(view, QPoint(view->width() / 3, top ? 1 : view->height() - 2));
        f.flush();
        QVERIFY(view->hasField());
        QCOMPARE(QApplication::focusWidget(), view->field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
        f.flush();
        QVERIFY2(f.texts()[1].contains(QStringLiteral("xyz")), qPrintable(f.texts()[1]));
        QCOMPARE(f.texts()[0], QStringLiteral("before"));
    }

    // A right click on a painted row opens its field's own menu, as on a row being edited.
    void rightClickOnAPaintedRowOpensTheFieldsMenu()
    {
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("first"), QStringLiteral("second")});
        auto* view = qobject_cast<BlockView*>(f.blocks()->item(f.blocks()->shownIds()[1])->view());
        auto* text = view->findChild<QWidget*>(QStringLiteral("blockText"));
        QVERIFY(text);
        bool opened = false;
        bool fromTheField = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                fromTheField = view->hasField() && view->field()->isAncestorOf(menu->parentWidget());
                menu->close();
            }
        });
        closer.start(10);
        QTest::mouseClick(f.window->windowHandle(), Qt::RightButton, {}, text->mapTo(f.window.get(), QPoint(2, 5)));
        QTRY_VERIFY(opened);
        QVERIFY(fromTheField);
        f.flush();
        QVERIFY(!view->findChild<QWidget*>(QStringLiteral("blockText")));
        QCOMPARE(QApplication::focusWidget(), view->field());
    }

    // The arrow keys move the caret inside its block and never into another, also at the last row made
    // of a long page; Tab is what goes on to the next block, whose row only painted its text so far.
    void arrowKeysStayInTheirBlockOnALongPage()
    {
        EditorFixture f;
        f.start();
        f.window->resize(1000, 600);
        const QStringList texts = numbered(2000, QStringLiteral("블록 %1"));
        f.notePage(texts);
        const QStringList ids = f.blocks()->shownIds();
        const int lastMade = f.lastRowMade();
        QVERIFY(lastMade < 200);
        BlockTextEdit* field = f.field(lastMade);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->moveCursor(QTextCursor::End);
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_End})
            QTest::keyClick(field, key);
        f.flush();
        QCOMPARE(QApplication::focusWidget(), field);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field, Qt::Key_Left);
        f.type(field, QStringLiteral("·"));
        QString typed = texts[lastMade];
        typed.insert(typed.size() - 3, QStringLiteral("·"));
        QCOMPARE(f.texts()[lastMade], typed);
        QCOMPARE(f.texts()[lastMade + 1], texts[lastMade + 1]);
        field->moveCursor(QTextCursor::Start);
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Left);
        f.flush();
        QCOMPARE(QApplication::focusWidget(), field);
        // Tab goes past the last row made; the rows it comes to make their fields.
        for (int i = 1; i <= 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            f.flush();
            auto* view = qobject_cast<BlockView*>(f.blocks()->item(ids[lastMade + i])->view());
            QVERIFY(view->hasField());
            QCOMPARE(QApplication::focusWidget(), view->field());
            QTest::keyClick(view->field(), Qt::Key_End);
            QTest::keyClick(view->field(), Qt::Key_Down);
            f.type(QApplication::focusWidget(), QStringLiteral("!"));
            QCOMPARE(f.texts()[lastMade + i], texts[lastMade + i] + QLatin1Char('!'));
        }
    }

    // A dialog closed without an answer gives the keyboard back to the block it was opened from.
    void dialogsGiveTheFocusBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("search") << int(Qt::Key_P) << "searchPanel";
        QTest::newRow("new page") << int(Qt::Key_N) << "pageTypeDialog";
    }
    void dialogsGiveTheFocusBack()
    {
        QFETCH(int, key);
        QFETCH(QString, dialog);
        EditorFixture f;
        f.start();
        f.notePage({QStringLiteral("first"), QStringLiteral("second")});
        BlockTextEdit* second = f.field(1);
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        f.key(key, Qt::ControlModifier);
        QTRY_VERIFY(f.find(dialog));
        QVERIFY(!second->hasFocus());
        // The focus handed back behind the dialog (a closing menu, the window manager) returns to it,
        // so Esc still reaches the dialog.
        second->setFocus();
        f.flush();
        QVERIFY(f.find(dialog)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == f.find(dialog)->parentWidget());
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.find(dialog));
        QVERIFY(second->hasFocus());
    }

    // The window's shortcuts answer after any sequence of dialogs and page switches, without a click.
    void shortcutsSurviveDialogsAndPageSwitches()
    {
        EditorFixture f;
        f.start();
        MainScreen* main = f.window->mainScreen();
        const auto focusInMain = [&] {
            QWidget* w = QApplication::focusWidget();
            return w && (w == main || main->isAncestorOf(w));
        };
        for (const char* kind : {"design", "board", "note", "erd", "design"}) {
            createPage(*f.provider, PageType::board);
            f.flush();
            f.editor()->titleField()->setFocus();
            f.type(f.editor()->titleField(), QStringLiteral("x"));
            // The sidebar's "새 페이지" row.
            auto* tree = f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
            QModelIndex add;
            for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
                if (tree->sidebarModel().kind(i) == SidebarRowKind::addPage)
                    add = i;
            tree->scrollTo(add);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->partRect(add, SidebarRowPart::row).center());
            f.flush();
            QTRY_VERIFY(f.find(QStringLiteral("pageTypeDialog")));
            f.click(f.find(QStringLiteral("pageType_") + QString::fromLatin1(kind)));
            QTRY_VERIFY(!f.find(QStringLiteral("pageTypeDialog")));
            f.flush(); // whatever the new page's layout does with the focus is done
            QVERIFY2(focusInMain(), kind);
            f.key(Qt::Key_P, Qt::ControlModifier);
            QTRY_VERIFY2(f.find(QStringLiteral("searchPanel")), kind);
            f.key(Qt::Key_Escape);
            QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
            QVERIFY2(focusInMain(), kind);
            f.key(Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY2(f.find(QStringLiteral("pageTypeDialog")), kind);
            f.key(Qt::Key_Escape);
            QTRY_VERIFY(!f.find(QStringLiteral("pageTypeDialog")));
            const bool visible = main->sidebarVisible();
            f.key(Qt::Key_Backslash, Qt::ControlModifier);
            QCOMPARE(main->sidebarVisible(), !visible);
        }
    }

    // In a block, Ctrl+Z is the field's own; outside it, the burst typed there goes back as one step
    // and the field shows it. The title the same.
    void typingIsUndoneOutsideTheField()
    {
        EditorFixture f;
        f.start();
        f.notePage({"하나", "둘"});
        // The page was written a while ago: what is typed now is a burst of its own.
        f.provider->setClock([] {
            const QDateTime t = QDateTime::currentDateTime().addSecs(10);
            return LocalDateTime{t.date().year(),   t.date().month(),  t.date().day(),        t.time().hour(),
                                 t.time().minute(), t.time().second(), t.time().msec() * 1000};
        });
        BlockTextEdit* second = f.field(1);
        second->setFocus();
        second->moveCursor(QTextCursor::End);
        f.type(second, QStringLiteral(" 셋 넷"));
        QCOMPARE(f.texts(), QStringList({"하나", "둘 셋 넷"}));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(second->toPlainText() != QStringLiteral("둘 셋 넷"));
        QCOMPARE(f.texts()[0], QStringLiteral("하나"));
        f.type(second, QStringLiteral("!"));

        BlockTextEdit* title = f.editor()->titleField();
        title->setFocus();
        title->moveCursor(QTextCursor::End);
        f.type(title, QStringLiteral("메모"));
        const QString titled = f.provider->currentPage()->title;

        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(title->toPlainText(), titled.chopped(2));
        QCOMPARE(f.toast(), QStringLiteral("제목 입력을 취소했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.texts(), QStringList({"하나", "둘"}));
        QCOMPARE(f.field(1)->toPlainText(), QStringLiteral("둘"));
        QCOMPARE(f.toast(), QStringLiteral("입력을 취소했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.field(1)->toPlainText(), f.texts()[1]);
        QVERIFY(f.texts()[1].endsWith(QLatin1Char('!')));
    }

    // Ctrl+Z in a block takes back its typing in the field, long after it was typed; the next Ctrl+Z
    // takes back the change before the typing, not the typing again. A workspace undo that puts back
    // the text of the block with the caret in it shows that text there: field and store agree.
    void theFieldsUndoAndTheNextOneAreEachAChange()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({"하나", "둘"});
        qint64 later = 10;
        f.provider->setClock([&later] {
            const QDateTime t = QDateTime::currentDateTime().addSecs(later);
            return LocalDateTime{t.date().year(),   t.date().month(),  t.date().day(),        t.time().hour(),
                                 t.time().minute(), t.time().second(), t.time().msec() * 1000};
        });
        updatePageTitle(*f.provider, page, QStringLiteral("회의"));
        later = 20;
        BlockTextEdit* first = f.field(0);
        first->setFocus();
        first->moveCursor(QTextCursor::End);
        f.type(first, QStringLiteral("abc"));
        QCOMPARE(f.texts()[0], QStringLiteral("하나abc"));
        later = 60; // the typing was a while ago
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(first->toPlainText(), QStringLiteral("하나"));
        QCOMPARE(f.texts()[0], QStringLiteral("하나"));
        QVERIFY(first->hasFocus());
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.toast(), QStringLiteral("제목 입력을 취소했습니다"));
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("제목 없음"));
        QCOMPARE(f.texts(), QStringList({"하나", "둘"}));

        // Typed in the second block, then back in the first: the first's undo is a change of its own,
        // and the workspace's undo of it shows in the field with the caret.
        later = 70;
        BlockTextEdit* second = f.field(1);
        second->setFocus();
        second->moveCursor(QTextCursor::End);
        f.type(second, QStringLiteral("!"));
        first = f.field(0);
        first->setFocus();
        first->moveCursor(QTextCursor::End);
        f.type(first, QStringLiteral("x"));
        later = 72;
        second->setFocus();
        f.type(second, QStringLiteral("?"));
        first->setFocus();
        later = 100;
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(first->toPlainText(), QStringLiteral("하나"));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.texts()[0], QStringLiteral("하나x"));
        QCOMPARE(first->toPlainText(), QStringLiteral("하나x"));
        QCOMPARE(f.field(1)->toPlainText(), f.texts()[1]);
    }

    // Typing in one block and then in another of the same page: one undo takes back only the second
    // block's typing, the next one the first block's.
    void undoTakesBackOneBlockAtATime()
    {
        EditorFixture f;
        f.start();
        f.notePage({"하나", "둘"});
        f.provider->setClock([] {
            const QDateTime t = QDateTime::currentDateTime().addSecs(10);
            return LocalDateTime{t.date().year(),   t.date().month(),  t.date().day(),        t.time().hour(),
                                 t.time().minute(), t.time().second(), t.time().msec() * 1000};
        });
        for (int index : {0, 1}) {
            BlockTextEdit* field = f.field(index);
            field->setFocus();
            field->moveCursor(QTextCursor::End);
            f.type(field, QStringLiteral(" 더"));
        }
        QCOMPARE(f.texts(), QStringList({"하나 더", "둘 더"}));

        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.texts(), QStringList({"하나 더", "둘"}));
        QCOMPARE(f.field(0)->toPlainText(), QStringLiteral("하나 더"));
        QCOMPARE(f.field(1)->toPlainText(), QStringLiteral("둘"));
        QCOMPARE(f.toast(), QStringLiteral("입력을 취소했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.texts(), QStringList({"하나", "둘"}));
        QCOMPARE(f.field(0)->toPlainText(), QStringLiteral("하나"));
        QCOMPARE(f.field(1)->toPlainText(), QStringLiteral("둘"));
    }

    // Markdown pasted into a block becomes blocks in place of the empty block, as one step that one
    // undo takes back; a single line or plain prose stays text in the field; a code block takes all as text.
    void pastingMarkdownMakesBlocks()
    {
        EditorFixture f;
        f.start();
        f.notePage({"앞", ""});
        BlockTextEdit* field = f.field(1);
        field->setFocus();
        auto* data = new QMimeData;
        data->setText("## 회의\n\n- [x] 준비\n- 발표\n\n```sql\nSELECT 1;\n```\n");
        QGuiApplication::clipboard()->setMimeData(data);
        f.key(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(f.types(), (QList<BlockType>{BlockType::text, BlockType::heading2, BlockType::todo,
                                                  BlockType::bullet, BlockType::code}));
        QCOMPARE(f.texts(), (QStringList{"앞", "회의", "준비", "발표", "SELECT 1;"}));
        QTRY_VERIFY(f.field(4) && f.field(4)->hasFocus());

        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.texts(), (QStringList{"앞", ""}));

        // One line, or lines of prose: pasted into the field as they are.
        field = f.field(0);
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText("# 태그");
        f.key(Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(" 첫 줄\n둘째 줄");
        f.key(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(f.texts(), (QStringList{"앞# 태그 첫 줄\n둘째 줄", ""}));
    }

    // Copying puts the plain text and its Markdown on the clipboard: the selection, or the whole
    // block when nothing is selected; the page menu copies every block.
    void copyingPutsMarkdownOnTheClipboard()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({"할 일 *하나*", "둘"});
        convertBlockType(*f.provider, f.provider->currentPage()->blockIds[0], BlockType::todo);
        f.flush();
        BlockTextEdit* field = f.field(0);
        field->setFocus();
        f.key(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QStringLiteral("할 일 *하나*"));
        QCOMPARE(QString::fromUtf8(copied->data("text/markdown")), QStringLiteral("- [ ] 할 일 \\*하나\\*\n"));

        field->moveCursor(QTextCursor::Start);
        field->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        f.key(Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QStringLiteral("할 "));
        QCOMPARE(QString::fromUtf8(copied->data("text/markdown")), QStringLiteral("- [ ] 할&#32;\n"));

        f.click(f.find(QStringLiteral("pageMenuButton")));
        auto* menu = f.find<QMenu>(QStringLiteral("editorPageMenu"));
        QVERIFY(menu && menu->isVisible());
        QVERIFY(menu->findChild<QMenu*>(QStringLiteral("exportMenu")));
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("exportMarkdownAction")));
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("exportJsonAction")));
        menu->findChild<QAction*>(QStringLiteral("copyMarkdownAction"))->trigger();
        menu->close();
        f.flush();
        copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(QString::fromUtf8(copied->data("text/markdown")), QStringLiteral("- [ ] 할 일 \\*하나\\*\n\n둘\n"));
        QCOMPARE(copied->text(), QStringLiteral("☐ 할 일 *하나*\n둘"));
        Q_UNUSED(page);
    }

    void blockListedTwiceIsShownOnce()
    {
        EditorFixture f;
        f.start();
        const QString page = f.notePage({QStringLiteral("one"), QStringLiteral("two")});
        WorkspaceStore s = f.provider->store();
        QStringList& ids = s.pages.find(page)->blockIds;
        ids = {ids[0], ids[1], ids[0], ids[1]};
        EditorFixture g;
        g.state->values[kWorkspaceKey] = encodeWorkspace(s);
        g.start();
        g.provider->navigateToPage(page);
        QTRY_COMPARE(g.blocks()->pageId(), page);
        QCOMPARE(g.texts(), (QStringList{"one", "two"}));
        QTest::keyClick(g.field(1), Qt::Key_Return);
        g.flush();
        QCOMPARE(g.texts(), (QStringList{"one", "two", ""}));
    }

    void ctrlPInEveryLayout()
    {
        EditorFixture f;
        f.start();
        for (const PageType type : {PageType::note, PageType::board, PageType::erd, PageType::design}) {
            createPage(*f.provider, type);
            f.flush();
            f.editor()->titleField()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            QTRY_VERIFY(f.find(QStringLiteral("searchPanel")));
            f.key(Qt::Key_Escape);
            QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
        }
    }

    void fullWidthPages()
    {
        EditorFixture f;
        f.start();
        QVERIFY(f.editor()->contentWidth() <= 720 + 48);
        WorkspaceStore s = f.provider->store();
        s.pages.find(s.rootPageIds[0])->isFullWidth = true;
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        EditorFixture g;
        g.state = f.state;
        g.start();
        g.window->resize(1400, 700);
        QTRY_VERIFY(g.editor()->contentWidth() > 720 + 48);
    }
};

QTEST_MAIN(TestEditor)
#include "test_editor.moc"
