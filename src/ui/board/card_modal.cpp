#include "card_modal.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"

#include "common/icon_picker.h"
#include "common/tone_button.h"
#include "core/providers/workspace_provider.h"
#include "guarded_application.h"
#include "note/block_editor_widget.h"
#include "note/block_text_edit.h"
#include "note/note_page_view.h"
#include "overlay/overlay_host.h"
#include "screens/note_scroll_area.h"
#include "shell/history_actions.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

CardModal::CardModal(WorkspaceProvider& provider, const QString& cardId, QWidget* parent)
    : Panel(parent), m_provider(provider), m_cardId(cardId), m_refresh(this, [this] { refresh(); }),
      m_revealCaret(this,
                    [this] {
                        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("cardModalScroll")))
                            revealCaretIn(scroll);
                    }),
      m_icon(new ToneToolButton(Tone::plain, this)), m_addIcon(new ToneButton(Tone::plain, this)),
      m_title(new BlockTextEdit(BlockTextEdit::Keys::Plain, this))
{
    setObjectName(QStringLiteral("cardModal"));
    std::optional<BlockModel> card;
    try {
        card = findBlock(m_provider.store(), cardId);
    } catch (const DocumentError&) {
        // The card cannot be read: the first refresh closes the modal.
    }
    // A card of a hand-edited file may link a page of another kind: its canvas text is no note to edit.
    bool otherKind = false;
    if (card) {
        m_boardPageId = card->pageId;
        // Only the card's own hidden page: a bad file may link a card to its board or a page of the tree.
        if (card->linkedPageId && isCardContentPage(provider.store(), *card->linkedPageId, m_boardPageId)) {
            if (provider.store().pages.find(*card->linkedPageId)->pageType == PageType::note)
                m_contentPageId = *card->linkedPageId;
            else
                otherKind = true;
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cardModalBar"));
    bar->setFixedHeight(44);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 16, 0);
    barRow->addStretch();
    auto* close = new ToneButton(Tone::ghost, bar);
    close->setText(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("cardModalClose"));
    close->setFont(appFont(13));
    close->setTextRole(&AppTheme::secondaryText);
    close->setPadding(QMargins(8, 4, 8, 4));
    connect(close, &QPushButton::clicked, this, &CardModal::close);
    barRow->addWidget(close);
    column->addWidget(bar);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    column->addWidget(line);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardModalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Set once: styling a scroll area again would restyle everything in it and drop the palettes
    // its contents took for the theme.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                          QString::fromLatin1(kThinScrollBarStyle));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(40, 24, 40, 80);
    content->setSpacing(0);

    m_icon->setObjectName(QStringLiteral("cardIcon"));
    m_icon->setAutoRaise(true);
    m_icon->setCursor(Qt::PointingHandCursor);
    m_icon->setIconSize(QSize(64, 64));
    m_addIcon->setObjectName(QStringLiteral("cardAddIcon"));
    m_addIcon->setText(QStringLiteral("☺  아이콘 추가"));
    m_addIcon->setFont(appFont(13));
    m_addIcon->setFlat(true);
    m_addIcon->setTextRole(&AppTheme::hint);
    m_addIcon->setPadding(QMargins(0, 2, 0, 2));
    m_addIcon->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto pickIcon = [this] {
        QPointer<CardModal> self(this);
        showIconPicker(this, [self](const QString& emoji) {
            if (self)
                runGuarded(self, [&] { updateBoardCardEmoji(self->m_provider, self->m_cardId, emoji); });
        });
    };
    connect(m_icon, &QToolButton::clicked, this, pickIcon);
    connect(m_addIcon, &QPushButton::clicked, this, pickIcon);
    content->addWidget(m_icon, 0, Qt::AlignLeft);
    content->addWidget(m_addIcon, 0, Qt::AlignLeft);
    content->addSpacing(8);

    m_title->setObjectName(QStringLiteral("cardTitleField"));
    m_title->setFont(appFont(34, QFont::Bold));
    m_title->document()->setDefaultFont(appFont(34, QFont::Bold));
    m_title->setLineHeight(34 * 1.2);
    m_title->setPlaceholderText(QStringLiteral("제목 없음"));
    // Filled from the card once; every edit renames the card and its page.
    // The field holds the head of a long title; the rest is put back after it on every edit.
    if (card) {
        EditedText title = splitForEditing(card->text);
        m_titleTail = title.tail;
        m_title->setPlainText(title.head);
    }
    connect(m_title, &QTextEdit::textChanged, this, [this] {
        runGuarded(this, [this] { updateBoardCardTitle(m_provider, m_cardId, m_title->toPlainText() + m_titleTail); });
    });
    content->addWidget(m_title);
    content->addSpacing(8);
    if (!m_contentPageId.isEmpty()) {
        m_blocks = new BlockEditorWidget(provider, m_contentPageId, body);
        content->addWidget(m_blocks);
        auto* more = new ContinueWritingButton(body);
        // The new block takes the keyboard: what is typed right after the click goes into it.
        connect(more, &QAbstractButton::clicked, m_blocks, &BlockEditorWidget::appendBlock);
        content->addWidget(more);
    } else if (otherKind) {
        auto* notice = new QLabel(
            QStringLiteral("이 카드의 내용 페이지는 노트 페이지가 아니어서 여기서 편집할 수 없습니다."), body);
        notice->setObjectName(QStringLiteral("cardContentNotNote"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setFont(appFont(14));
        followTheme(notice, [notice](const AppTheme& theme) {
            QPalette p = notice->palette();
            p.setColor(QPalette::WindowText, theme.secondaryText);
            notice->setPalette(p);
        });
        content->addWidget(notice);
    }
    content->addStretch();
    scroll->setWidget(body);
    connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, this,
            [this] { m_revealCaret.schedule(); });
    body->setAutoFillBackground(false); // setWidget turns it on; the panel paints the background
    column->addWidget(scroll, 1);

    // The card's record lives among the board's blocks; its page may go with a column or a board.
    connect(&m_provider, &WorkspaceProvider::blocksChanged, this, [this](const QString& id) {
        if (id == m_boardPageId)
            m_refresh.schedule();
    });
    connect(&m_provider, &WorkspaceProvider::pageTreeChanged, this, [this] { m_refresh.schedule(); });
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] { m_refresh.schedule(); });
    // The workspace's undo and redo work here as on the page behind; one that shows another page
    // (what it brought back is there) closes the modal, which belongs to its board.
    bindHistoryKeys(m_provider, this);
    connect(&m_provider, &WorkspaceProvider::currentPageChanged, this, [this] {
        if (m_provider.currentPageId() != m_boardPageId && !m_closing) {
            m_closing = true;
            QTimer::singleShot(0, this, &CardModal::close);
        }
    });
    followTheme(this, [this, bar, line, close, scroll](const AppTheme& theme) {
        setFillColor(line, theme.divider);
        close->setIcon(glyphIcon(Glyph::close, 15, theme.secondaryText));
        QPalette p = m_title->palette();
        p.setColor(QPalette::PlaceholderText, theme.hint);
        p.setColor(QPalette::Text, theme.primaryText);
        m_title->setPalette(p);
        Q_UNUSED(bar);
        Q_UNUSED(scroll);
    });
    refresh();
}

void CardModal::refresh()
{
    std::optional<BlockModel> card;
    try {
        card = findBlock(m_provider.store(), m_cardId);
    } catch (const DocumentError&) {
        // A card that can no longer be read (an import) is closed like one that is gone.
    }
    if (!card || !card->linkedPageId || !m_provider.store().pages.contains(*card->linkedPageId)) {
        // The card or its page is gone (or never had one): the modal closes, once, after this turn.
        if (!m_closing) {
            m_closing = true;
            QTimer::singleShot(0, this, &CardModal::close);
        }
        return;
    }
    const QString emoji = shownIcon(card->emoji);
    m_icon->setVisible(!emoji.isEmpty());
    m_addIcon->setVisible(emoji.isEmpty());
    if (m_icon->text() != emoji) {
        m_icon->setText(emoji);
        m_icon->setIcon(emojiIcon(emoji, 64));
    }
}

void CardModal::close()
{
    m_closing = true;
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this);
}

CardModal* showCardModal(QWidget* anchor, WorkspaceProvider& provider, const QString& cardId)
{
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host)
        return nullptr;
    auto* modal = new CardModal(provider, cardId, host->window());
    modal->hide();
    host->showModal(modal, {}, OverlayHost::Placement::Tall);
    // Typing right away goes to the title, at its end.
    modal->titleField()->setFocus(Qt::OtherFocusReason);
    modal->titleField()->moveCursor(QTextCursor::End);
    return modal;
}

} // namespace ondrel
