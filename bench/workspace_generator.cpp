/*
 * Builds repeatable workspaces and shape lists for the benchmarks. generateWorkspace draws block
 * types and word counts from a fixed-seed engine and starts a new top-level page every 50 blocks.
 * generateDesignElements picks each shape's kind from its index and its place and size from its
 * own fixed-seed generator. addPage files caller-made blocks under a page and adds the page at the
 * top level. The page keeps only block ids; each block goes into the store's block map as its
 * JSON, so changing a BlockModel after it is added does not change the store.
 */
#include "workspace_generator.h"

#include "core/models/block_model.h"

#include <QRandomGenerator>

#include <random>

namespace ondrel::bench {

namespace {
// The word pool that generateWorkspace picks from uniformly; its size sets the upper bound of the
// `word` distribution.
const char16_t* const kWords[] = {u"회의",     u"일정", u"프로젝트", u"노트", u"meeting",  u"design", u"검토",
                                  u"database", u"보드", u"카드",     u"정리", u"release",  u"다음",   u"주간",
                                  u"schema",   u"문서", u"계획",     u"todo", u"아이디어", u"sync"};
}

WorkspaceStore generateWorkspace(int blockCount)
{
    // Each call seeds its own engine, so two calls with the same count draw the same kinds,
    // lengths and words in the same order.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> length(4, 24);
    // Block kinds are drawn as integers 0 to 12 and cast to BlockType when each block is made.
    std::uniform_int_distribution<int> kind(0, 12);

    WorkspaceStore s = WorkspaceStore::create();
    PageModel* page = nullptr;
    for (int i = 0; i < blockCount; ++i) {
        // A new page starts at every multiple of 50. For example, 120 blocks make three pages
        // holding 50, 50 and 20 blocks.
        if (i % 50 == 0) {
            PageModel p = PageModel::create(QStringLiteral("페이지 %1").arg(i / 50));
            p.icon = PageIcon::emoji(QStringLiteral("📄"));
            s.rootPageIds.append(p.id);
            // The id is copied first because `p` is moved into the map on the next line.
            const QString id = p.id;
            // `page` points at the entry in the map, so the blocks that follow are appended to the
            // stored page and not to the moved-from local.
            page = &s.pages.insertOrAssign(id, std::move(p));
        }
        BlockModel b = BlockModel::create(page->id, static_cast<BlockType>(kind(rng)));
        QString text;
        // Each text is 4 to 24 words, each followed by a space. The trailing space is trimmed off
        // below.
        for (int w = length(rng); w > 0; --w) {
            text += QString::fromUtf16(kWords[word(rng)]);
            text += QLatin1Char(' ');
        }
        b.text = text.trimmed();
        // `order` equals the block's position in its page, from 0 up to 49.
        b.order = page->blockIds.size();
        page->blockIds.append(b.id);
        // The JSON is taken now, so it holds the text, order and page set above.
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    return s;
}

QList<DesignElement> generateDesignElements(int count, QSizeF spread)
{
    // The fixed seed gives the same positions and sizes on every call with the same arguments.
    QRandomGenerator rng(7);
    const quint32 fills[] = {0xFFE3ECFB, 0xFFE3F5E1, 0xFFFFF3E0, 0xFFFCE4EC, 0xFF56CCF2, 0x00FFFFFF};
    QList<DesignElement> list;
    for (int i = 0; i < count; ++i) {
        const double x = rng.bounded(spread.width()), y = rng.bounded(spread.height());
        // The shape kind cycles every 20 indices: 0–7 are rectangles, 8–13 ellipses, 14–16 lines
        // and 17–19 texts.
        const int kind = i % 20;
        DesignElement e;
        if (kind < 8) {
            e = DesignElement::create(QStringLiteral("rect"), x, y, 40 + rng.bounded(120.0), 30 + rng.bounded(90.0),
                                      fills[i % 6], 0xFF2F80ED, 1.5);
            // Every third rectangle index gets rounded corners, and every fifth is drawn at 0.6
            // opacity.
            e.cornerRadius = i % 3 == 0 ? 8 : 0;
            e.opacity = i % 5 == 0 ? 0.6 : 1.0;
        } else if (kind < 14) {
            e = DesignElement::create(QStringLiteral("ellipse"), x, y, 40 + rng.bounded(100.0), 40 + rng.bounded(80.0),
                                      fills[(i + 1) % 6], 0xFF27AE60, 1.5);
        } else if (kind < 17) {
            // For lines, both size arguments are drawn from [-100, 100), so a line can run either
            // way from its start point.
            e = DesignElement::create(QStringLiteral("line"), x, y, rng.bounded(200.0) - 100, rng.bounded(200.0) - 100,
                                      0, 0xFF1A1A1A, 2);
        } else {
            e = DesignElement::create(QStringLiteral("text"), x, y, 160, 40, 0xFF1A1A1A, 0xFF1A1A1A, 0);
            e.text = QStringLiteral("메모 %1 — note").arg(i);
            // The font size follows i % 3: 14, 16 or 18.
            e.fontSize = 14 + i % 3 * 2;
        }
        // Names join the element's type and its index, for example "rect 0".
        e.name = QStringLiteral("%1 %2").arg(e.type).arg(i);
        list << e;
    }
    return list;
}

QString addPage(WorkspaceStore& s, PageModel page, const QList<BlockModel>& blocks)
{
    // Block ids are appended in the order of `blocks`. The blocks' own order fields are left as
    // the caller set them.
    for (const BlockModel& b : blocks) {
        page.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    // The page goes last among the top-level pages.
    s.rootPageIds << page.id;
    const QString id = page.id; // the page is moved from before its id would be read
    s.pages.insertOrAssign(id, std::move(page));
    return id;
}

} // namespace ondrel::bench
