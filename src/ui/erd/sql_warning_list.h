#pragma once

#include "core/erd/sql_checks.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace ondrel {

// The warnings of a SQL conversion as rows of a list: where (the table, or table.column) and what.
class SqlWarningModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlWarningModel)
public:
    enum Role { placeRole = Qt::UserRole + 1, messageRole };

    SqlWarningModel(std::vector<SqlWarning> warnings, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: "place: message"; placeRole and messageRole the two parts; the tooltip the place whole.
    QVariant data(const QModelIndex& index, int role) const override;

    // "table" or "table.column", a name without text shown as "(이름 없음)", line breaks as ↵.
    static QString place(const SqlWarning& warning);

private:
    std::vector<SqlWarning> m_warnings;
};

// Paints a warning row: its place in a monospace font, wrapped anywhere, over its message wrapped
// at words; only the rows in view are laid out.
class SqlWarningDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlWarningDelegate)
public:
    explicit SqlWarningDelegate(QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setColors(const QColor& place, const QColor& message);

private:
    struct Parts
    {
        QRectF place;
        QRectF message;
    };
    Parts layout(int width, const QString& place, const QString& message) const;
    static int rowWidth(const QStyleOptionViewItem& option);

    QFont m_placeFont;
    QFont m_messageFont;
    QColor m_placeColor;
    QColor m_messageColor;
};

// The list itself: a view over the model with the delegate, rows as tall as their wrapped text.
class SqlWarningList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlWarningList)
public:
    SqlWarningList(std::vector<SqlWarning> warnings, QWidget* parent);
    SqlWarningModel* warnings() const { return m_model; }
    SqlWarningDelegate* delegate() const { return m_delegate; }

private:
    SqlWarningModel* m_model;
    SqlWarningDelegate* m_delegate;
};

} // namespace ondrel
