/*
 * Implements the ERD view's single inline text editor, its context menus, the header colour picker
 * and the SQL conversion flow. One line edit, held in a graphics proxy, is moved onto whichever
 * card part is being edited. m_editingCard, m_editingPart and m_editingFieldId record that edit,
 * and styleEditor reads all three. editText always closes any earlier edit first. Menu actions and
 * dialog callbacks run later, so each one first checks that its card or view still exists.
 */
#include "common/ime_line_edit.h"
#include "common/tone_button.h"
#include "core/erd/sql_generator.h"
#include "erd_canvas_view.h"
#include "erd_colors.h"
#include "erd_content_widget.h"
#include "erd_dialogs.h"
#include "shell/history_actions.h"
#include "theme/icons.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>

// The ERD view's menus and dialogs, and its one text editor over the cards.
namespace ondrel {

namespace {

// Menus are windows of their own: they take the theme from a style sheet, not from the window.
QString menuStyle(const AppTheme& t)
{
    // %2 is both the border and the separator colour, and %3 is repeated for the selected item so
    // that hovering changes only the background.
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px; color: %3; }"
                          "QMenu::item { padding: 6px 28px 6px 8px; border-radius: 6px; }"
                          "QMenu::item:selected { background: %4; color: %3; }"
                          "QMenu::item:disabled { color: %5; }"
                          "QMenu::icon { padding-left: 6px; }"
                          "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }"
                          "QMenu::right-arrow { width: 8px; height: 8px; }")
        .arg(cssColor(t.panelBg), cssColor(t.contentBorder), cssColor(t.primaryText), cssColor(t.rowHighlightBg),
             cssColor(t.hint));
}

} // namespace

// Ignored in relate mode or without a card, and any earlier edit is closed first. A name edit
// forces row 0 and has no field id. A field edit looks up the row and then keeps the field's id,
// so later keystrokes find the field even if the rows shift. An out-of-range row returns after the
// earlier edit has already been closed.
void ErdContentWidget::editText(EntityCardItem* card, EntityCardItem::Part part, int row)
{
    if (m_relateMode || !card)
        return;
    closeEditor();
    const ErdEntity& e = card->entity();
    QString text;
    if (part == EntityCardItem::Part::name) {
        text = e.name;
        row = 0;
        m_editingFieldId.clear();
    } else {
        if (row < 0 || row >= e.fields.size())
            return;
        m_editingFieldId = e.fields[row].id;
        text = part == EntityCardItem::Part::fieldName ? e.fields[row].name : e.fields[row].type;
    }
    m_editingCard = card;
    m_editingPart = part;
    // Runs after the editing state is set, because it reads m_editingCard and m_editingPart.
    styleEditor();
    m_editor->setText(text);
    // Parented to the card so the editor moves with it while dragged; partRect gives the part's
    // rectangle in card coordinates, sized by the field count.
    m_editorProxy->setParentItem(card);
    m_editorProxy->setGeometry(EntityCardItem::partRect(part, row, e.fields.size()));
    // The card is told which part to leave undrawn under the editor; the name has no row, hence
    // -1.
    card->setEditing(part, part == EntityCardItem::Part::name ? -1 : row);
    m_editorProxy->show();
    // Focus is set down the chain, view, then proxy, then line edit, so key events reach the
    // embedded editor.
    m_view->setFocus(Qt::MouseFocusReason);
    m_editorProxy->setFocus(Qt::MouseFocusReason);
    m_editor->setFocus(Qt::MouseFocusReason);
    // Everything is selected, so typing replaces the old text.
    m_editor->selectAll();
}

// Matches the card's own drawing of the part being edited. The name uses 13 pt bold on the header
// colour, the type uses 10 pt right-aligned, and a field name uses 12 pt, demibold when that field
// is primary. The field is found by id, not by row.
void ErdContentWidget::styleEditor()
{
    using Part = EntityCardItem::Part;
    const bool name = m_editingPart == Part::name;
    const bool type = m_editingPart == Part::fieldType;
    bool primary = false;
    if (m_editingCard && m_editingPart == Part::fieldName)
        for (const ErdField& f : m_editingCard->entity().fields)
            if (f.id == m_editingFieldId)
                primary = f.isPrimary;
    m_editor->setFont(name   ? appFont(13, QFont::Bold)
                      : type ? appFont(10)
                             : appFont(12, primary ? QFont::DemiBold : QFont::Normal));
    m_editor->setAlignment(type ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // headerPaletteIndex maps the stored index to a slot in the eight header colours; every other
    // part sits on the card background.
    const QColor bg =
        name && m_editingCard
            ? ErdColors::of(m_theme)
                  .headerColors[static_cast<size_t>(erd::headerPaletteIndex(m_editingCard->entity().headerColorIndex))]
            : ErdColors::of(m_theme).cardBg;
    const QColor fg = name ? m_theme.onAccent : type ? m_theme.secondaryText : m_theme.primaryText;
    // On the name, the selection swaps colours, onAccent behind and the header colour as text, so
    // it stays visible on the coloured header.
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; padding: 0 1px;"
                                           " selection-background-color: %3; selection-color: %4; }")
                                .arg(cssColor(bg), cssColor(fg), cssColor(name ? m_theme.onAccent : m_theme.accent),
                                     cssColor(name ? bg : m_theme.onAccent)));
}

bool ErdContentWidget::isEditing() const
{
    // The proxy's visibility is the editing state.
    return m_editorProxy->isVisible();
}

void ErdContentWidget::closeEditor()
{
    // Cleanup runs if either the proxy is shown or a card is still recorded.
    if (!m_editorProxy->isVisible() && !m_editingCard)
        return;
    // What was typed is stored keystroke by keystroke; a composition left is committed first.
    m_editor->commitPreedit();
    // State is cleared before the hide, so anything the focus change sets off sees no edit in
    // progress and a repeated call returns early.
    EntityCardItem* card = m_editingCard;
    m_editingCard = nullptr;
    m_editingPart = EntityCardItem::Part::none;
    m_editingFieldId.clear();
    // Read before the hide, which takes the focus from the editor.
    const bool hadFocus = m_editor->hasFocus();
    m_editorProxy->hide();
    m_editorProxy->setParentItem(m_root); // not deleted with a card
    if (card)
        card->setEditing(EntityCardItem::Part::none, -1);
    // Focus goes back to the view only when the editor had it, so a close caused by clicking
    // elsewhere keeps that focus.
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

void ErdContentWidget::showCanvasContextMenu(QPoint globalPos)
{
    // No menu for a diagram that cannot be read or no longer exists.
    if (m_unreadable || m_gone)
        return;
    // Any earlier menu is removed, so only one is open.
    delete m_menu;
    auto* menu = new QMenu(this);
    m_menu = menu;
    menu->setObjectName(QStringLiteral("erdCanvasMenu"));
    menu->setStyleSheet(menuStyle(m_theme));
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor icon = m_theme.secondaryText;
    auto add = [&](Glyph glyph, const QString& text, const char* name, auto action) {
        QAction* a = menu->addAction(glyphIcon(glyph, 16, icon), text);
        a->setObjectName(QString::fromLatin1(name));
        // Runs once the menu has closed; not at all if the view is gone by then.
        connect(a, &QAction::triggered, this, [this, action] { QTimer::singleShot(0, this, action); });
    };
    // Undo and redo entries come first.
    addHistoryActions(menu, m_provider, this, icon);
    menu->addSeparator();
    add(Glyph::addBox, QStringLiteral("엔티티 추가"), "erdMenuAddEntity", [this] { addEntity(); });
    add(Glyph::accountTree, QStringLiteral("관계 연결"), "erdMenuRelate", [this] { setRelateMode(true); });
    menu->addSeparator();
    add(Glyph::centerFocus, QStringLiteral("뷰 초기화"), "erdMenuResetView", [this] { resetView(); });
    menu->addSeparator();
    add(Glyph::copy, QStringLiteral("SQL 변환"), "erdMenuSql", [this] { showSqlConvertFlow(); });
    menu->popup(globalPos);
}

void ErdContentWidget::showEntityContextMenu(EntityCardItem* card, QPoint globalPos)
{
    if (m_relateMode || !card)
        return;
    // A pending composition is written into its field before the menu takes input.
    commitComposition();
    delete m_menu;
    auto* menu = new QMenu(this);
    m_menu = menu;
    menu->setObjectName(QStringLiteral("erdCardMenu"));
    menu->setStyleSheet(menuStyle(m_theme));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString entityId = card->entity().id;
    // Guarded pointer: a reload may delete the card before a deferred action runs.
    QPointer<EntityCardItem> target(card);
    // Each acts once the menu has closed, and only if the card is still there.
    auto later = [this, target](auto action) {
        return [this, target, action] {
            QTimer::singleShot(0, this, [target, action] {
                if (target)
                    action(target.data());
            });
        };
    };
    const QColor icon = m_theme.secondaryText;
    QAction* addColumn = menu->addAction(glyphIcon(Glyph::plus, 16, icon), QStringLiteral("컬럼 추가"));
    addColumn->setObjectName(QStringLiteral("erdCardAddColumn"));
    connect(addColumn, &QAction::triggered, this, later([](EntityCardItem* c) { c->addField(); }));
    auto* columns = menu->addMenu(glyphIcon(Glyph::close, 16, icon), QStringLiteral("컬럼 삭제"));
    columns->setObjectName(QStringLiteral("erdDeleteColumnMenu"));
    columns->menuAction()->setObjectName(QStringLiteral("erdCardDeleteColumn"));
    // With no fields, the delete submenu is disabled.
    columns->setEnabled(!card->entity().fields.isEmpty());
    for (const ErdField& f : card->entity().fields) {
        QAction* a = columns->addAction(f.name.isEmpty() ? QStringLiteral("(unnamed)") : f.name);
        // Captured by id, so the delete reaches this field even if the rows change meanwhile.
        const QString fieldId = f.id;
        connect(a, &QAction::triggered, this, later([fieldId](EntityCardItem* c) { c->deleteField(fieldId); }));
    }
    menu->addSeparator();
    QAction* relate = menu->addAction(glyphIcon(Glyph::accountTree, 16, icon), QStringLiteral("관계 연결"));
    relate->setObjectName(QStringLiteral("erdCardRelate"));
    // Relate mode starts with this card already picked as the first entity.
    connect(relate, &QAction::triggered, this,
            later([this](EntityCardItem* c) { setRelateMode(true, c->entity().id); }));
    menu->addSeparator();
    // In the danger colour: a widget action, as a menu colours no single entry of its own.
    auto* remove = new QWidgetAction(menu);
    remove->setObjectName(QStringLiteral("erdCardDeleteEntity"));
    remove->setText(QStringLiteral("엔티티 삭제"));
    // Its window is the menu, whose palette tells the theme when it paints.
    auto* label = new ToneButton(Tone::menuRow);
    label->setIcon(glyphIcon(Glyph::trash, 16, m_theme.danger));
    label->setText(QStringLiteral("엔티티 삭제"));
    label->setFlat(true);
    // The text colour is named by theme role, so it follows the theme.
    label->setTextRole(&AppTheme::danger);
    label->setPadding(QMargins(10, 6, 28, 6));
    label->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    remove->setDefaultWidget(label);
    // A click on the button triggers the action, and the action closes the menu, which a click on
    // an embedded widget does not do by itself.
    connect(label, &QPushButton::clicked, remove, &QAction::trigger);
    connect(remove, &QAction::triggered, menu, &QMenu::close);
    connect(remove, &QAction::triggered, this, later([this](EntityCardItem* c) { deleteEntity(c->entity().id); }));
    menu->addAction(remove);
    Q_UNUSED(entityId);
    menu->popup(globalPos);
}

void ErdContentWidget::showColorPicker(EntityCardItem* card)
{
    QPointer<EntityCardItem> target(card);
    commitComposition();
    // The dialog opens on the current index; its callback checks that the card still exists before
    // writing.
    showHeaderColorDialog(this, card->entity().headerColorIndex, [this, target](int index) {
        if (!target)
            return;
        m_document.setHeaderColor(target->index(), index);
        target->update();
        // The name editor's background is the header colour, so it is restyled.
        if (m_editingCard == target)
            styleEditor();
        save({QStringLiteral("색상 변경")});
    });
}

void ErdContentWidget::showSqlConvertFlow()
{
    commitComposition();
    QPointer<ErdContentWidget> self(this);
    // A missing type means the dialog was cancelled; a missing self means the view is gone.
    showSqlDbSelectDialog(this, [self](std::optional<SqlDbType> type) {
        if (!self || !type)
            return;
        // The SQL and its warnings are both worked out from the current data for the chosen
        // database type.
        showSqlOutputDialog(self, *type, generateSqlFromErd(self->data(), *type), checkSqlForErd(self->data(), *type));
    });
}

} // namespace ondrel
