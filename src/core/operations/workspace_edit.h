#pragma once

#include "../models/workspace_store.h"
#include "../providers/workspace_history.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondrel {

class WorkspaceProvider;

// An operation asked for something that is not there ("Page not found: …", "Column not found: …").
class OperationError : public std::runtime_error
{
public:
    explicit OperationError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// How an edit is announced when it ends.
enum class EditKind {
    change,     // the signals follow from the records it changed
    typedText,  // text typed into a view, which shows it already: saved, announced by the next change
    canvasData, // a canvas's own live document: saved, announced by the next change
};

// What one change announces, narrowest first (see WorkspaceProvider's signals).
struct Announcement
{
    bool tree = false;
    QStringList pages = {};    // records
    QStringList blocksOf = {}; // pages whose blocks changed
    QStringList days = {};     // days whose schedules changed
    bool settings = false;
};

// One operation's change to the document. The store changes only through an edit: each record is
// kept as it was (for the history step and for the announcement) before the edit first changes it.
// When the edit finishes it schedules the save, announces what the kept records say changed, and
// closes the history step; an edit that changed nothing announces nothing and leaves no step.
//
// What is announced, from the records:
// - the root list, or a page's place (parent, children, archived, favourite): pageTreeChanged;
//   a page that came or went does so too when it stood in the tree, and a page that went from
//   outside it (a card's page) is announced as pageChanged, as a view may be showing it;
// - a page's record (title, icon, favourite, last visit, stamp): pageChanged(id);
// - a page's block list, or a block of it stored or removed: blocksChanged(pageId), except for pages
//   that came or went in this edit (the tree or their own pageChanged says so);
// - a day's schedules: schedulesChanged(day, day); the settings: settingsChanged;
// - what is shown: currentPageChanged; then changed().
class WorkspaceEdit
{
public:
    explicit WorkspaceEdit(WorkspaceProvider& provider);
    // An edit left unfinished (its operation threw) keeps its history step but announces nothing.
    ~WorkspaceEdit();
    Q_DISABLE_COPY_MOVE(WorkspaceEdit)

    // Names the history step and the page it is about. Call before the first change; an operation
    // made of others is named by the outer one (the first call wins).
    void describe(const EditLabel& label, const QString& subjectPageId = QString(), EditKind kind = EditKind::change);

    // Marks the step as a move of this page in the tree, when the step is about it: undoing or redoing
    // it shows the page where it then stands.
    void markMoved(const QString& pageId);

    const WorkspaceStore& store() const;
    LocalDateTime now() const;
    const QString& currentPageId() const;

    // The page, kept before the caller changes it in place; null when not there.
    PageModel* editPage(const QString& id);
    void putPage(const PageModel& page);
    void removePage(const QString& id);
    void storeBlock(const BlockModel& block);
    void removeBlock(const QString& id);
    // The root page list, kept before the caller changes it.
    QStringList& rootPageIds();
    // Replaces the schedules of a day (an empty list keeps the day's key).
    void putDay(const QString& dateKey, std::vector<Json> schedules);
    WorkspaceSettings& settings();
    void setWorkspaceName(const QString& name);
    // Shows `pageId` (null: no page), leaving the calendar.
    void show(const QString& pageId);

    // Saves, announces and closes the step; the operation's result is then final.
    void finish();

private:
    void start();
    void keepPage(const QString& id);
    void noteBlockPage(const std::optional<QString>& pageId);
    Announcement derive() const;
    void closeStep();

    WorkspaceProvider& m_provider;
    EditLabel m_label;
    QString m_subjectPageId;
    EditKind m_kind = EditKind::change;
    bool m_described = false;
    bool m_subjectMoved = false;
    bool m_finished = false;
    bool m_touched = false;

    // The history step: a fresh one, the newest one this edit joins, or the outer edit's.
    bool m_started = false;
    bool m_nested = false;
    std::optional<HistoryStep> m_fresh;
    HistoryStep* m_merged = nullptr;
    qsizetype m_weightBefore = 0;

    // What the announcement is derived from: the pages as they were, in the order first changed.
    QStringList m_pageOrder;
    QHash<QString, std::optional<PageModel>> m_pagesBefore;
    std::optional<QStringList> m_rootsBefore;
    QStringList m_blockPages; // pages of the blocks stored or removed, as they were and as they are
    QStringList m_days;
    bool m_settings = false;
};

// Runs `operation` on one edit of `provider`: one history step, one announcement. What the
// operations files offer on the provider is made this way.
template <typename Operation> auto runEdit(WorkspaceProvider& provider, Operation&& operation)
{
    WorkspaceEdit edit(provider);
    if constexpr (std::is_void_v<decltype(operation(edit))>) {
        operation(edit);
        edit.finish();
    } else {
        auto result = operation(edit);
        edit.finish();
        return result;
    }
}

} // namespace ondrel
