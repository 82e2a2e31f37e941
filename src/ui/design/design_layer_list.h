#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

namespace ondrel {

class DesignContentWidget;

// The elements of a drawing as rows, the topmost element first. The model reads the view's live
// elements; `sync` tells it they changed.
class DesignLayerModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesignLayerModel)
public:
    enum Role { idRole = Qt::UserRole + 1, typeRole, visibleRole, selectedRole };

    DesignLayerModel(DesignContentWidget& owner, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the element's name; the roles its id, type, whether it is shown and selected.
    QVariant data(const QModelIndex& index, int role) const override;
    // Row 0 is the topmost element (the last of the drawing); -1 for a row that is not there.
    int elementIndexOfRow(int row) const;
    int rowOf(const QString& id) const;
    // The same elements in the same order change their rows' data; any other change starts the
    // rows over, which costs nothing per row.
    void sync();

private:
    DesignContentWidget& m_owner;
    QStringList m_ids; // bottom first, as the drawing holds them
};

// Paints a row: the kind's glyph, the name elided, the eye on the right; the selected row on a
// tinted ground, the row under the pointer on a faint one, a hidden element's name muted.
class DesignLayerDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesignLayerDelegate)
public:
    explicit DesignLayerDelegate(QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where a row's eye is, in the coordinates of the row's rectangle `row`.
    static QRect eyeRect(const QRect& row);
};

// The rows of the layer list, 32 px each. A click on a row selects its element, on its eye shows or
// hides it; Up, Down, Home, End and the page keys move the selection. Other keys go on to the design
// view (Delete, the tools, Space).
class DesignLayerView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesignLayerView)
public:
    static constexpr int kRowHeight = 32;

    DesignLayerView(DesignContentWidget& owner, QWidget* parent);
    DesignLayerModel* layers() const { return m_model; }
    // A row's rectangle and its eye's, in the viewport's coordinates.
    QRect rowRect(int row) const;
    QRect eyeRect(int row) const;
    int elementIndexOfRow(int row) const { return m_model->elementIndexOfRow(row); }
    // Follows the elements and the selection.
    void sync();
    void revealSelected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DesignContentWidget& m_owner;
    DesignLayerModel* m_model;
};

// The 200 px strip left of the canvas: the header "레이어" and the rows, or "요소 없음".
class DesignLayerList final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    DesignLayerList(DesignContentWidget& owner, QWidget* parent);
    DesignLayerView* rows() const { return m_rows; }
    void sync();
    // Scrolls the selected element's row into view.
    void revealSelected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignContentWidget& m_owner;
    DesignLayerView* m_rows;
};

} // namespace ondrel
