#pragma once

#include "core/providers/workspace_provider.h"

#include "common/panel.h"
#include <QPointer>

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ondrel {

// One line of plain text with one part of it marked in the accent colour and bold: a search row's
// title or snippet, with the match. The text is never read as markup; the caller cuts it to the width
// first, so it is drawn as it is.
class MarkedLine final : public QWidget
{
public:
    explicit MarkedLine(QWidget* parent = nullptr);
    void setLine(const QString& text, std::pair<qsizetype, qsizetype> mark);
    void setColors(const QColor& text, const QColor& mark);
    const QString& text() const { return m_text; }
    // The marked part of the line, empty when nothing is marked.
    QString markedPart() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    qsizetype m_markStart = -1;
    qsizetype m_markEnd = -1;
    QColor m_color;
    QColor m_markColor;
};

class ImeLineEdit;
struct AppTheme;

// The quick-search panel: recent pages for an empty query, ranked hits as the user types. ↑↓ move
// the highlighted row, Enter opens it, a click opens any row.
class SearchWidget final : public Panel
{
    Q_OBJECT
public:
    explicit SearchWidget(WorkspaceProvider& provider, QWidget* parent = nullptr);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSearch(const QString& text);
    void rebuild();
    void openRow(int index);
    void setHighlighted(int index, bool reveal = true);
    void restyle(const AppTheme& theme);

    WorkspaceProvider& m_provider;
    ImeLineEdit* m_field;
    QWidget* m_clear;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<QWidget*> m_rowWidgets; // the rows' tiles, the first m_rows.size() shown
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_header = nullptr;
    QList<QLabel*> m_hintLabels;
    QString m_query;
    bool m_searched = false;
    QList<Row> m_rows;
    int m_highlighted = -1;
    QPointF m_lastPointer;
};

} // namespace ondrel
