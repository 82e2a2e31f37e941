#include "workspace_generator.h"

#include "core/models/block_model.h"

#include <random>

namespace ondrel::bench {

namespace {
const char16_t* const kWords[] = {u"회의",     u"일정", u"프로젝트", u"노트", u"meeting",  u"design", u"검토",
                                  u"database", u"보드", u"카드",     u"정리", u"release",  u"다음",   u"주간",
                                  u"schema",   u"문서", u"계획",     u"todo", u"아이디어", u"sync"};
}

WorkspaceStore generateWorkspace(int blockCount)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> length(4, 24);
    std::uniform_int_distribution<int> kind(0, 12);

    WorkspaceStore s = WorkspaceStore::create();
    PageModel* page = nullptr;
    for (int i = 0; i < blockCount; ++i) {
        if (i % 50 == 0) {
            PageModel p = PageModel::create(QStringLiteral("페이지 %1").arg(i / 50));
            p.icon = PageIcon::emoji(QStringLiteral("📄"));
            s.rootPageIds.append(p.id);
            const QString id = p.id;
            page = &s.pages.insertOrAssign(id, std::move(p));
        }
        BlockModel b = BlockModel::create(page->id, static_cast<BlockType>(kind(rng)));
        QString text;
        for (int w = length(rng); w > 0; --w) {
            text += QString::fromUtf16(kWords[word(rng)]);
            text += QLatin1Char(' ');
        }
        b.text = text.trimmed();
        b.order = page->blockIds.size();
        page->blockIds.append(b.id);
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    return s;
}

} // namespace ondrel::bench
