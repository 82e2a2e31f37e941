/*
 * Builds the export and import submenus from two constant tables of TransferEntry rows. Each row
 * is kept or dropped by whether the menu is for the whole workspace or for one page and, for a
 * page, by that page's type. A chosen row's function runs on a zero-delay timer after the menu has
 * closed, and only if the provider still exists. The run functions either pass the work to other
 * helpers or ask the provider's file access for a path, then continue in a callback guarded by
 * QPointers, since the anchor or provider may be gone by then. Markdown export goes to
 * MarkdownExportJob, which writes in time slices on the event loop and deletes itself.
 */
#include "shell/transfer_menu.h"

#include "canvas/canvas_picture.h"
#include "canvas/picture_export.h"
#include "common/confirm_dialog.h"
#include "core/providers/workspace_provider.h"
#include "core/transfer/markdown_export.h"
#include "core/transfer/markdown_import.h"
#include "overlay/toast.h"
#include "shell/calendar_transfer.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/error_text.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <memory>

namespace ondrel {

namespace {

// Bit flags: an entry's scope may hold both, and addSubmenu tests it with & against the single
// flag of the menu being built.
enum Scope : unsigned { workspaceMenu = 1, pageMenu = 2 };

struct TransferEntry
{
    const char* objectName;
    const char* label; // UTF-8
    unsigned scope;
    // Runs once the menu has closed; `pageId` is empty in the workspace's menu.
    void (*run)(QWidget* anchor, WorkspaceProvider& provider, const QString& pageId);
    // In a page's menus, the kinds of page the format is offered for; null for every kind.
    bool (*applies)(PageType) = nullptr;
};

// Design and ERD pages are canvases and are offered the picture formats; every other type counts
// as text and is offered Markdown.
bool isCanvas(PageType t)
{
    return t == PageType::design || t == PageType::erd;
}

bool isText(PageType t)
{
    return !isCanvas(t);
}

// How long one turn of a long export writes before the event loop gets a turn, and how long an
// export runs before its progress shows.
constexpr int kTurnMs = 12;
// With these values an export that ends within 300 ms never shows a progress box, although it
// yields to the event loop about every 12 ms.
constexpr int kProgressAfterMs = 300;

// A Markdown export running a little each turn of the event loop, so the window keeps answering; a
// long one shows its progress at the bottom of the window.
class MarkdownExportJob final : public QObject
{
public:
    // Parented to the window so it is destroyed with it. The first turn is queued rather than run
    // here, so the constructor returns before any writing starts.
    MarkdownExportJob(QWidget* window, WorkspaceProvider& provider, const QString& pageId, const QString& folder)
        : QObject(window), m_window(window), m_provider(&provider),
          m_export(std::make_unique<MarkdownExport>(provider.store(), pageId, folder))
    {
        m_export->setPictureMaker(markdownPicture);
        m_clock.start();
        QTimer::singleShot(0, this, [this] { turn(); });
    }

private:
    void turn()
    {
        // The window or the provider may have been destroyed between turns; the job then deletes
        // itself without a toast.
        if (!m_provider || !m_window) {
            deleteLater();
            return;
        }
        QElapsedTimer slice;
        slice.start();
        bool more = true;
        // Writes chunks of 4096 (in whatever unit writeSome counts) until the export reports no
        // more or the 12 ms slice is spent. The elapsed time starts near zero, so at least one
        // chunk is written per turn.
        while (more && slice.elapsed() < kTurnMs)
            more = m_export->writeSome(m_provider->store(), 4096);
        // Not finished yet: update the progress box and queue the next turn, so the event loop
        // handles events in between.
        if (more) {
            showProgress();
            QTimer::singleShot(0, this, [this] { turn(); });
            return;
        }
        // m_progress is a QPointer, so this deletes nothing when no progress box was ever shown.
        delete m_progress;
        if (m_export->error())
            showErrorToast(m_window, *m_export->error(), QStringLiteral("내보내기 실패"));
        else
            showTopRightToast(m_window,
                              QStringLiteral("Markdown 파일 %1개를 내보냈습니다: %2")
                                  .arg(m_export->filesWritten())
                                  .arg(m_export->firstFile()),
                              QStringLiteral("내보내기 완료"));
        // deleteLater is used because turn is still running inside the job's own timer callback.
        deleteLater();
    }

    void showProgress()
    {
        // Short exports stay silent: the box appears only once 300 ms have passed since the job
        // started.
        if (m_clock.elapsed() < kProgressAfterMs)
            return;
        // The box is built on the first call past the delay; later calls only update its text, bar
        // and position.
        if (!m_progress) {
            m_progress = new QWidget(m_window);
            m_progress->setObjectName(QStringLiteral("exportProgress"));
            m_progress->setAttribute(Qt::WA_StyledBackground);
            const AppTheme& theme = AppTheme::of(m_window);
            m_progress->setStyleSheet(
                QStringLiteral("#exportProgress { background: %1; border: 1px solid %2; border-radius: 8px; }"
                               "QLabel { color: %3; }")
                    .arg(cssColor(theme.panelBg), cssColor(theme.panelBorder), cssColor(theme.primaryText)));
            auto* row = new QHBoxLayout(m_progress);
            row->setContentsMargins(16, 10, 16, 10);
            m_label = new QLabel(m_progress);
            m_label->setTextFormat(Qt::PlainText);
            m_bar = new QProgressBar(m_progress);
            m_bar->setObjectName(QStringLiteral("exportProgressBar"));
            m_bar->setTextVisible(false);
            m_bar->setFixedWidth(160);
            row->addWidget(m_label);
            row->addWidget(m_bar);
            m_progress->show();
        }
        // Clamped to at least 1 so an export with no blocks cannot divide by zero. For example, 37
        // of 120 blocks gives 3700 / 120 = 30 percent, and qMin caps the result at 100.
        const qsizetype total = qMax<qsizetype>(1, m_export->blocksTotal());
        const int percent = int(qMin<qsizetype>(100, m_export->blocksWritten() * 100 / total));
        m_label->setText(QStringLiteral("Markdown 내보내는 중… %1%").arg(percent));
        m_bar->setValue(percent);
        m_progress->adjustSize();
        // Centred horizontally, 24 px above the window's bottom edge, and placed again on every
        // turn so it follows a resized window; raise keeps it above siblings.
        m_progress->move((m_window->width() - m_progress->width()) / 2, m_window->height() - m_progress->height() - 24);
        m_progress->raise();
    }

    // The window and provider may be destroyed while the job waits between turns, so both are
    // QPointers checked at the start of each turn.
    QPointer<QWidget> m_window;
    QPointer<WorkspaceProvider> m_provider;
    std::unique_ptr<MarkdownExport> m_export;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_progress;
    // Children of m_progress, so they go away with it.
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
};

void exportJson(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    QPointer<QWidget> self(anchor);
    // The write finishes through a callback; the report is dropped if the anchor was destroyed
    // meanwhile.
    provider.exportToJsonFile([self](FileResult result) {
        if (self)
            reportExport(self, result);
    });
}

void exportMarkdown(QWidget* anchor, WorkspaceProvider& provider, const QString& pageId)
{
    // Without file access no folder can be picked, so the action does nothing.
    if (!provider.fileAccess())
        return;
    QPointer<QWidget> self(anchor);
    QPointer<WorkspaceProvider> p(&provider);
    provider.fileAccess()->chooseFolder(QStringLiteral("Markdown으로 내보낼 폴더"),
                                        [self, p, pageId](std::optional<QString> folder) {
                                            if (!self || !p || !folder)
                                                return;
                                            // The page may have been deleted while the folder
                                            // dialog was open, and then nothing is exported. An
                                            // empty pageId exports the whole workspace.
                                            if (!pageId.isEmpty() && !p->store().pages.contains(pageId))
                                                return;
                                            // The job is parented to the window and deletes itself
                                            // when finished or abandoned.
                                            new MarkdownExportJob(self->window(), *p, pageId, *folder);
                                        });
}

void importJson(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    QPointer<QWidget> self(anchor);
    QPointer<WorkspaceProvider> p(&provider);
    // Importing replaces the whole workspace, so the user confirms first. Only a yes, with the
    // anchor and provider both still alive, goes on.
    showConfirmDialog(anchor, QStringLiteral("데이터 불러오기"),
                      QStringLiteral("현재 워크스페이스의 모든 데이터가 대체됩니다.\n계속하시겠습니까?"),
                      QStringLiteral("취소"), QStringLiteral("불러오기"), [self, p](bool yes) {
                          if (!self || !p || !yes)
                              return;
                          p->importFromJsonFile([self](ImportResult result) {
                              if (!self)
                                  return;
                              // A result with neither an error nor `replaced` shows no toast.
                              if (result.error) {
                                  const UserError e = importError(*result.error);
                                  showErrorToast(self, e.message, QStringLiteral("불러오기 실패"), e.details);
                              } else if (result.replaced)
                                  showTopRightToast(self, QStringLiteral("데이터를 불러왔습니다"),
                                                    QStringLiteral("불러오기 완료"), 2000);
                          });
                      });
}

// Reads what the user picked and adds it as pages; a refusal says why and changes nothing.
void importMarkdownFrom(QWidget* anchor, WorkspaceProvider& provider, const QString& path, bool folder)
{
    // Exceptions from reading or from adding the pages end here, as an error toast with what() as
    // its details.
    try {
        const MarkdownRead read = folder ? readMarkdownFolder(path) : readMarkdownFile(path);
        // A read with no page carries a refusal reason, which is shown; nothing is added.
        if (!read.page) {
            showErrorToast(anchor, read.refusal, QStringLiteral("가져오기 실패"));
            return;
        }
        importMarkdownPages(provider, *read.page);
        QString message = QStringLiteral("\"%1\" 페이지로 가져왔습니다").arg(read.page->title);
        // Files skipped while reading add a note with their count to the success toast, for
        // example 3 gives "…건너뛰었습니다" with 3.
        if (read.skippedFiles > 0)
            message += QStringLiteral(" (Markdown이 아닌 파일 %1개는 건너뛰었습니다)").arg(read.skippedFiles);
        showTopRightToast(anchor, message, QStringLiteral("가져오기 완료"));
    } catch (const std::exception& e) {
        showErrorToast(anchor, QStringLiteral("Markdown을 가져오지 못했습니다."), QStringLiteral("가져오기 실패"),
                       QString::fromUtf8(e.what()));
    }
}

void importMarkdownFile(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    if (!provider.fileAccess())
        return;
    QPointer<QWidget> self(anchor);
    QPointer<WorkspaceProvider> p(&provider);
    provider.fileAccess()->chooseOpenPath(QStringLiteral("Markdown 파일 가져오기"), QStringLiteral("md"),
                                          [self, p](std::optional<QString> path) {
                                              if (self && p && path)
                                                  importMarkdownFrom(self, *p, *path, false);
                                          });
}

void importMarkdownFolder(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    if (!provider.fileAccess())
        return;
    QPointer<QWidget> self(anchor);
    QPointer<WorkspaceProvider> p(&provider);
    provider.fileAccess()->chooseFolder(QStringLiteral("Markdown 폴더 가져오기"),
                                        [self, p](std::optional<QString> path) {
                                            if (self && p && path)
                                                importMarkdownFrom(self, *p, *path, true);
                                        });
}

// Each format and scale is its own instantiation, so it fits TransferEntry's plain function
// pointer; exportPicture<PictureFormat::png, 2> exports a PNG at scale 2.
template <PictureFormat format, int scale> void exportPicture(QWidget* anchor, WorkspaceProvider& p, const QString& id)
{
    exportPagePicture(p, id, {format, scale}, anchor);
}

void exportIcs(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    exportCalendarFile(anchor, provider);
}

void importIcs(QWidget* anchor, WorkspaceProvider& provider, const QString&)
{
    importCalendarFile(anchor, provider);
}

// Row order is the order in the submenu. Markdown shows in both menus, but on a page only for text
// pages. SVG and the PNG rows show only in page menus, and only for canvas pages.
constexpr TransferEntry kExportFormats[] = {
    {"exportJsonAction", "JSON", workspaceMenu, exportJson},
    {"exportMarkdownAction", "Markdown", workspaceMenu | pageMenu, exportMarkdown, isText},
    {"exportIcsAction", "iCalendar (.ics)", workspaceMenu, exportIcs},
    {"exportSvgAction", "SVG", pageMenu, exportPicture<PictureFormat::svg, 1>, isCanvas},
    {"exportPngAction", "PNG (1×)", pageMenu, exportPicture<PictureFormat::png, 1>, isCanvas},
    {"exportPng2xAction", "PNG (2×)", pageMenu, exportPicture<PictureFormat::png, 2>, isCanvas},
};

// Every import row is workspace-only, which matches addImportMenu always passing an empty page id.
constexpr TransferEntry kImportFormats[] = {
    {"loadAction", "JSON", workspaceMenu, importJson},
    {"importMarkdownFileAction", "Markdown 파일", workspaceMenu, importMarkdownFile},
    {"importMarkdownFolderAction", "Markdown 폴더", workspaceMenu, importMarkdownFolder},
    {"importIcsAction", "iCalendar (.ics)", workspaceMenu, importIcs},
};

template <size_t N>
void addSubmenu(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor, const QString& pageId, const char* name,
                const QString& label, Glyph glyph, const TransferEntry (&entries)[N])
{
    // For example, the id of a design page gives scope pageMenu. JSON and iCalendar are then
    // dropped by scope and Markdown by isText, leaving SVG and both PNG rows.
    const unsigned scope = pageId.isEmpty() ? workspaceMenu : pageMenu;
    const PageModel* page = pageId.isEmpty() ? nullptr : provider.store().pages.find(pageId);
    // A page id that no longer names a page adds no submenu at all.
    if (!pageId.isEmpty() && !page)
        return;
    const AppTheme& theme = AppTheme::of(anchor);
    auto* sub = new QMenu(label, menu);
    sub->setObjectName(QLatin1String(name));
    sub->setIcon(glyphIcon(glyph, 16, theme.icon));
    sub->setStyleSheet(menuStyleSheet(theme));
    for (const TransferEntry& entry : entries) {
        // A row with a null `applies` passes for any page type. In the workspace menu `page` is
        // null, so `applies` is never consulted.
        if (!(entry.scope & scope) || (page && entry.applies && !entry.applies(page->pageType)))
            continue;
        QAction* action = sub->addAction(QString::fromUtf8(entry.label));
        action->setObjectName(QLatin1String(entry.objectName));
        const auto run = entry.run;
        QPointer<WorkspaceProvider> p(&provider);
        // The connection's context is anchor, so triggers after the anchor is destroyed do
        // nothing.
        QObject::connect(action, &QAction::triggered, anchor, [anchor, p, run, pageId] {
            // The zero-delay timer lets the menu close and finish its event handling before the
            // action opens dialogs or changes the store. The timer is also bound to anchor.
            QTimer::singleShot(0, anchor, [anchor, p, run, pageId] {
                // Only the provider needs checking: anchor is the timer's context, so this cannot
                // run after anchor is destroyed.
                if (p)
                    run(anchor, *p, pageId);
            });
        });
    }
    // A submenu left with no rows is deleted rather than added empty.
    if (sub->actions().isEmpty())
        delete sub;
    else
        menu->addMenu(sub);
}

} // namespace

void addExportMenu(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor, const QString& pageId)
{
    addSubmenu(menu, provider, anchor, pageId, "exportMenu", QStringLiteral("내보내기"), Glyph::save, kExportFormats);
}

void addImportMenu(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor)
{
    addSubmenu(menu, provider, anchor, QString(), "importMenu", QStringLiteral("가져오기"), Glyph::upload,
               kImportFormats);
}

} // namespace ondrel
