#pragma once

#include "common/panel.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListView;

namespace ondrel {

class ImeLineEdit;
class MoveDestinationModel;
class WorkspaceProvider;
struct AppTheme;

// Asks where a page goes: "최상위" (the top level) first, then every page of the tree in tree order,
// indented by depth. Typing filters them by title (or by Hangul initials), each hit with the pages
// above it. ↑↓ choose, Enter or a click moves the page there (last under the chosen page), Esc
// closes. The page itself and the pages under it are dimmed; choosing one of them, or any place the
// move refuses, says why in the panel and moves nothing.
class MovePageDialog final : public Panel
{
    Q_OBJECT
public:
    MovePageDialog(WorkspaceProvider& provider, const QString& pageId, std::function<void()> moved,
                   QWidget* parent = nullptr);
    ~MovePageDialog() override;

    // Opens the picker over the window of `anchor`; `moved` runs after the page has moved.
    static void open(WorkspaceProvider& provider, const QString& pageId, QWidget* anchor,
                     std::function<void()> moved = {});

    struct Destination
    {
        QString pageId; // null: the top level
        QString icon;
        QString title;
        int level = 0;
        int parent = -1;      // the destination above it, in the full list
        bool refused = false; // the page itself or one under it
    };
    ImeLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    // The destinations shown, top to bottom.
    QList<Destination> shown() const;
    const Destination& shownAt(int row) const { return m_all[m_shown[row]]; }
    int highlighted() const { return m_highlighted; }
    QString refusal() const;
    // The pages above a destination ("가 / 나"); with `maxUnits`, only the nearest of them, as many as
    // make that many characters.
    QString pathOf(int shownRow, qsizetype maxUnits = -1) const;
    // The path as the row shows it in `width` pixels: cut at its start, so the nearest parents stay.
    QString shownPath(int shownRow, int width) const;
    bool filtered() const { return !m_query.isEmpty(); }
    // Moves the page to the destination of a shown row, or says why it cannot.
    void choose(int shownRow);

private:
    void collect();
    void filter(const QString& query);
    void setHighlighted(int row);
    void restyle(const AppTheme& theme);

    WorkspaceProvider& m_provider;
    QString m_pageId;
    std::function<void()> m_moved;
    QList<Destination> m_all;
    QList<int> m_shown; // indexes into m_all
    QString m_query;
    int m_highlighted = 0;
    ImeLineEdit* m_field;
    QListView* m_list;
    MoveDestinationModel* m_model;
    QLabel* m_title;
    QLabel* m_refusal;
};

} // namespace ondrel
