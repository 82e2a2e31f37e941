// Opens pages whose texts are long or unbreakable in the real window and times opening each, against a
// page of the same kind with ordinary texts: every surface should cost what its visible part costs.
#include "app_bench.h"
#include "core/design/design_element.h"
#include "core/models/block_model.h"
#include "core/providers/workspace_provider.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

namespace {

// Builds a string of exactly `size` UTF-16 units by appending whole units and then truncating:
// unit "ab" with size 5 gives "ababa". Size 0 gives an empty string.
QString repeated(const QString& unit, qsizetype size)
{
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    s.truncate(size);
    // The cut can fall inside a surrogate pair; dropping its first half leaves the string one unit
    // short of `size`.
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1); // a lone surrogate would be replaced when the document is read
    return s;
}

// One column of the table: its header label and the text every surface is given.
struct Kind
{
    const char* name;
    QString text;
};

// One row of the table: a way of placing a text on a page.
struct Surface
{
    const char* name;
    // Puts `text` where the surface shows it, on a new page of `s`; returns the page's id.
    std::function<QString(WorkspaceStore& s, const QString& text)> make;
};

// Appends the blocks' ids to the page in the order given, stores each block as JSON, and adds the
// page as a root. The id is copied before the page is moved into the map.
QString addPage(WorkspaceStore& s, PageModel page, const QList<BlockModel>& blocks)
{
    for (const BlockModel& b : blocks) {
        page.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    s.rootPageIds << page.id;
    const QString id = page.id;
    s.pages.insertOrAssign(id, std::move(page));
    return id;
}

// A board of three columns with two cards each; `column` and `card` name the first ones.
QString addBoard(WorkspaceStore& s, const QString& column, const QString& card)
{
    PageModel board = PageModel::create(QStringLiteral("보드"), PageType::board);
    QList<BlockModel> columns;
    for (int c = 0; c < 3; ++c) {
        BlockModel col = BlockModel::create(board.id, BlockType::boardColumn);
        col.text = c == 0 ? column : QStringLiteral("진행 중");
        for (int i = 0; i < 2; ++i) {
            // The content page hangs under no page: only its card leads to it.
            PageModel content = PageModel::create(QStringLiteral("카드"));
            BlockModel item = BlockModel::create(board.id, BlockType::boardCard);
            // A card is tied to its column both ways, by its parentBlockId and in the column's
            // children. Only the columns go into the board's blockIds; the cards are stored just
            // as blocks.
            item.parentBlockId = col.id;
            item.emoji = QString();
            item.text = c == 0 && i == 0 ? card : QStringLiteral("회의 준비");
            item.linkedPageId = content.id;
            col.children << item.id;
            s.blocks.insertOrAssign(item.id, item.toJson());
            const QString contentId = content.id;
            s.pages.insertOrAssign(contentId, std::move(content));
        }
        columns << col;
    }
    // Only the board becomes a root page; the content pages stay out of the root list.
    return addPage(s, board, columns);
}

// Opening the page from another one: from the navigation to a laid-out, painted window.
// The median of three openings; `first` is the first of them, before anything read was kept.
double openTime(const WorkspaceStore& s, const QString& pageId, double* first)
{
    // Each call builds its own app from the encoded store, so every measurement starts in a fresh
    // window with nothing cached from another surface or kind.
    bench::LoadedApp app(encodeWorkspace(s), QSize(1200, 800));
    const QString away = s.rootPageIds.first();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        app.provider.navigateToPage(away);
        settle();
        // Painting the page opened first before the timer starts keeps its leftover work out of
        // the measurement.
        app.window.grab();
        QElapsedTimer t;
        t.start();
        app.provider.navigateToPage(pageId);
        settle();
        app.window.grab();
        // Nanoseconds to milliseconds.
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    *first = times.front();
    std::sort(times.begin(), times.end());
    // After sorting three times, index 1 is the median.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A unit of ten code points, repeated and cut like the other kinds.
    const QString mixedUnit = QString(QChar(0x200B)) + QChar(0x202E) + QStringLiteral("a") + QChar(0x05D0) +
                              QChar(0x0007) + QChar(0x2067) + QChar(0x200D) + QChar(0x0627) + QChar(0x0301) +
                              QChar(0x202C);
    // Sizes count UTF-16 units, not characters: the emoji text is cut at 8,000,000 units, wherever
    // that falls in its sequence.
    const std::vector<Kind> kinds = {
        {"normal", QStringLiteral("회의 준비")},
        {"1k word", repeated(QStringLiteral("a"), 1'000)},
        {"100k word", repeated(QStringLiteral("a"), 100'000)},
        {"1M word", repeated(QStringLiteral("a"), 1'000'000)},
        {"emoji 8M", repeated(QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈"), 8'000'000)},
        {"mixed 1M", repeated(mixedUnit, 1'000'000)},
    };
    const std::vector<Surface> surfaces = {
        {"page title (editor, sidebar, breadcrumb)",
         [](WorkspaceStore& s, const QString& text) {
             PageModel page = PageModel::create(text);
             page.icon = PageIcon::emoji(QStringLiteral("📄"));
             BlockModel b = BlockModel::create(page.id, BlockType::text);
             b.text = QStringLiteral("본문");
             return addPage(s, page, {b});
         }},
        {"page icon",
         [](WorkspaceStore& s, const QString& text) {
             PageModel page = PageModel::create(QStringLiteral("아이콘"));
             page.icon = PageIcon::emoji(text);
             return addPage(s, page, {});
         }},
        {"workspace name",
         [](WorkspaceStore& s, const QString& text) {
             // The text goes on the workspace, not the page; the page exists only to have
             // something to open.
             s.workspaceName = text;
             return addPage(s, PageModel::create(QStringLiteral("이름")), {});
         }},
        {"design text",
         [](WorkspaceStore& s, const QString& text) {
             PageModel page = PageModel::create(QStringLiteral("디자인"), PageType::design);
             DesignElement e = DesignElement::create(QStringLiteral("text"), 80, 80, 240, 40, 0xFF222222, 0, 0);
             e.text = text;
             BlockModel b = BlockModel::create(page.id, BlockType::designCanvas);
             b.text = DesignCanvasData{{e}}.toJsonString();
             return addPage(s, page, {b});
         }},
        {"card title",
         [](WorkspaceStore& s, const QString& text) { return addBoard(s, QStringLiteral("할 일"), text); }},
        {"column name",
         [](WorkspaceStore& s, const QString& text) { return addBoard(s, text, QStringLiteral("카드")); }},
        {"block text",
         [](WorkspaceStore& s, const QString& text) {
             PageModel page = PageModel::create(QStringLiteral("본문"));
             BlockModel b = BlockModel::create(page.id, BlockType::text);
             b.text = text;
             return addPage(s, page, {b});
         }},
        {"callout emoji",
         [](WorkspaceStore& s, const QString& text) {
             PageModel page = PageModel::create(QStringLiteral("콜아웃"));
             BlockModel b = BlockModel::create(page.id, BlockType::callout);
             b.emoji = text;
             b.text = QStringLiteral("내용");
             return addPage(s, page, {b});
         }},
    };

    std::printf("\n== long texts: opening a page, ms (median of 3; painted) ==\n");
    std::printf("%-42s", "surface");
    for (const Kind& k : kinds)
        std::printf(" %10s", k.name);
    std::printf("\n");
    // `ondrel-text-bench WORD` measures only the surfaces whose name holds WORD.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Surface& surface : surfaces) {
        // With no argument `only` is empty, and every name contains an empty string, so every
        // surface runs.
        if (!QString::fromLatin1(surface.name).contains(only))
            continue;
        std::printf("%-42s", surface.name);
        // Flushed so each row appears as its cells are measured, not when the program ends.
        std::fflush(stdout);
        std::vector<double> firsts;
        for (const Kind& k : kinds) {
            // A new default store per kind, so pages added for earlier kinds do not enlarge this
            // one.
            WorkspaceStore s = StorageService::createDefault();
            const QString id = surface.make(s, k.text);
            double first = 0;
            // openTime fills `first` through the pointer; it is printed on a second line below the
            // medians.
            std::printf(" %10.1f", openTime(s, id, &first));
            firsts.push_back(first);
            std::fflush(stdout);
        }
        std::printf("\n%-42s", "  the first opening");
        for (const double first : firsts)
            std::printf(" %10.1f", first);
        std::printf("\n");
    }
    return 0;
}
