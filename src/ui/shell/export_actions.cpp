/*
 * Builds a page menu's export submenu from a table of formats, each with a test for the page types
 * it fits and a function that runs it. addExportMenu creates the submenu only when it reaches the
 * first format that fits, so a page with none gets no submenu. Choosing an action puts the export
 * off to the next turn of the event loop and skips it if the context widget is gone by then.
 */
#include "shell/export_actions.h"

#include "canvas/picture_export.h"
#include "core/models/workspace_store.h"
#include "core/providers/workspace_provider.h"
#include "theme/icons.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ondrel {

namespace {

using Run = void (*)(WorkspaceProvider&, const QString& pageId, QWidget* context);

struct ExportEntry
{
    const char* text;
    const char* objectName;
    bool (*applies)(PageType);
    Run run;
};

bool isCanvas(PageType t)
{
    return t == PageType::design || t == PageType::erd;
}

// The format and scale are template arguments, so each table row can hold a plain function
// pointer.
template <PictureFormat format, int scale> void picture(WorkspaceProvider& p, const QString& id, QWidget* context)
{
    exportPagePicture(p, id, {format, scale}, context);
}

// The formats, in menu order.
const ExportEntry kExportEntries[] = {
    {"SVG", "exportSvgAction", isCanvas, picture<PictureFormat::svg, 1>},
    {"PNG (1×)", "exportPngAction", isCanvas, picture<PictureFormat::png, 1>},
    {"PNG (2×)", "exportPng2xAction", isCanvas, picture<PictureFormat::png, 2>},
};

} // namespace

void addExportMenu(QMenu* menu, WorkspaceProvider& provider, const QString& pageId, QWidget* context,
                   const QColor& iconColor)
{
    const PageModel* page = provider.store().pages.find(pageId);
    // An unknown page id adds nothing to the menu.
    if (!page)
        return;
    QMenu* sub = nullptr;
    for (const ExportEntry& entry : kExportEntries) {
        if (!entry.applies(page->pageType))
            continue;
        if (!sub) {
            sub = menu->addMenu(glyphIcon(Glyph::save, 16, iconColor), QStringLiteral("내보내기"));
            sub->setObjectName(QStringLiteral("exportMenu"));
        }
        // The text is read as UTF-8 because it contains the "×" sign.
        QAction* action = sub->addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        const Run run = entry.run;
        QPointer<QWidget> guard(context);
        // The dialog opens once the menu has closed.
        QObject::connect(action, &QAction::triggered, context, [&provider, pageId, guard, run] {
            QTimer::singleShot(0, guard, [&provider, pageId, guard, run] {
                // The guard is checked again when the timer fires, and the export runs only if the
                // widget still exists.
                if (guard)
                    run(provider, pageId, guard);
            });
        });
    }
}

} // namespace ondrel
