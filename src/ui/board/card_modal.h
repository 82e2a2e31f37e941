#pragma once

#include "common/panel.h"
#include "common/tone_button.h"
#include "utils/coalesced_refresh.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace ondrel {

class BlockEditorWidget;
class BlockTextEdit;
class WorkspaceProvider;

// A board card opened over the board: its icon, its title (also its page's title) and the blocks of
// its page. Everything is stored as it is typed; the modal closes itself when the card or its page
// goes.
class CardModal final : public Panel
{
    Q_OBJECT
public:
    static constexpr int kWidth = 720;

    CardModal(WorkspaceProvider& provider, const QString& cardId, QWidget* parent);
    const QString& cardId() const { return m_cardId; }
    BlockTextEdit* titleField() const { return m_title; }
    BlockEditorWidget* blocks() const { return m_blocks; }
    QSize sizeHint() const override { return {kWidth, 600}; }
    void refresh();
    void close();

private:
    WorkspaceProvider& m_provider;
    QString m_cardId;
    QString m_boardPageId;
    QString m_contentPageId;
    QString m_titleTail; // what the title field does not hold of a long title
    CoalescedRefresh m_refresh;
    CoalescedRefresh m_revealCaret; // keeps the caret of the title or a block in view while typing
    bool m_closing = false;
    QToolButton* m_icon;
    ToneButton* m_addIcon;
    BlockTextEdit* m_title;
    BlockEditorWidget* m_blocks = nullptr;
};

// Opens the card's modal over the window of `anchor`.
CardModal* showCardModal(QWidget* anchor, WorkspaceProvider& provider, const QString& cardId);

} // namespace ondrel
