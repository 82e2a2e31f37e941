#pragma once

#include "core/providers/workspace_provider.h"

#include "common/panel.h"
#include <QPointer>

#include <QWidget>

class QLabel;
class QListView;
class QPainter;

namespace ondrel {

class ImeLineEdit;
class SearchResultModel;
struct AppTheme;

// Draws one line of plain text in `rect` with the part `mark` (start, length) in `markColor` and
// bold: a search row's title or snippet, with the match. The text is never read as markup; the caller
// cuts it to the width first, so it is drawn as it is.
void paintMarkedLine(QPainter& p, const QRectF& rect, const QString& text, std::pair<qsizetype, qsizetype> mark,
                     const QFont& font, const QColor& color, const QColor& markColor);

// The quick-search panel: recent pages for an empty query, ranked hits as the user types. ↑↓ move
// the highlighted row, Enter opens it, a click opens any row. The list is an item model drawn by one
// delegate; the query field stays where it opened whatever the number of rows.
class SearchWidget final : public Panel
{
    Q_OBJECT
public:
    explicit SearchWidget(WorkspaceProvider& provider, QWidget* parent = nullptr);
    ~SearchWidget() override;

    // Opens the panel over the window of `anchor`.
    static void open(WorkspaceProvider& provider, QWidget* anchor);

    struct Row
    {
        QString pageId;
        QString emoji;
        QString title;
        QString subtitle;
        // The matched part to highlight (start, length), or a negative start for none.
        std::pair<qsizetype, qsizetype> titleMark{-1, 0};
        std::pair<qsizetype, qsizetype> subtitleMark{-1, 0};
    };
    const QList<Row>& rows() const { return m_rows; }
    int highlighted() const { return m_highlighted; }
    ImeLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    // Where row `index` is drawn, in the list's viewport.
    QRect rowRect(int index) const;
    // What row `index` draws: the line as cut to the row's width, and the part of it marked.
    struct ShownLine
    {
        QString text;
        QString marked;
    };
    ShownLine shownTitle(int index) const;
    ShownLine shownSubtitle(int index) const;

private:
    void onSearch(const QString& text);
    void rebuild();
    void openRow(int index);
    void setHighlighted(int index, bool reveal = true);
    void restyle(const AppTheme& theme);

    WorkspaceProvider& m_provider;
    ImeLineEdit* m_field;
    QWidget* m_clear;
    QListView* m_list;
    SearchResultModel* m_model;
    QWidget* m_empty;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    QLabel* m_header;
    QList<QLabel*> m_hintLabels;
    QString m_query;
    bool m_searched = false;
    QList<Row> m_rows;
    int m_highlighted = -1;
};

} // namespace ondrel
