/*
 * Builds the code block: a header with the language label and a copy button, stacked over a
 * monospace field, all in one column inside the view's row. paintEvent draws the framed box and a
 * line under the header. The copy button reads the document itself, so the callback gets the text
 * as it is at the click. The field keeps Tab for itself and uses the palette's placeholder colour
 * for its hint.
 */
#include "note/blocks/code_block_view.h"

#include "common/tone_button.h"
#include "note/block_text_edit.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Asks for the monospace family both by name and by style hint, so a fixed-width face can still be
// picked where no family has that name.
QFont monospace(int px, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

} // namespace

CodeBlockView::CodeBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                             QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    auto* column = new QVBoxLayout;
    // The 7 px top and bottom are the 6 px gap kept outside the painted box plus its 1 px border;
    // the 1 px sides clear the border.
    column->setContentsMargins(1, 6 + 1, 1, 6 + 1);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("codeHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(6);
    // A language name is a word or two; a longer one from a document is cut, not laid out whole.
    auto* lang = makePlain(new QLabel(QStringLiteral("</>  ") + shownPrefix(block.language, 60), header));
    lang->setObjectName(QStringLiteral("codeLanguage"));
    lang->setFont(monospace(11, QFont::Medium));
    setTextColor(lang, theme.secondaryText);
    h->addWidget(lang);
    h->addStretch();
    auto* copy = new ToneToolButton(Tone::ghost, header);
    copy->setTextRole(&AppTheme::secondaryText);
    copy->setObjectName(QStringLiteral("codeCopy"));
    copy->setAutoRaise(true);
    copy->setText(QStringLiteral("복사"));
    copy->setFont(appFont(11));
    copy->setToolTip(QStringLiteral("복사"));
    // The text as it stands now, including what was typed since the last refresh.
    connect(copy, &QToolButton::clicked, this, [this, document] {
        // With no copy callback set, the button does nothing.
        if (this->callbacks().onCopy)
            this->callbacks().onCopy(document->toPlainText());
    });
    h->addWidget(copy);
    column->addWidget(header);
    QWidget* text = makeField(document, monospace(13), theme.codeText, false, kCodeLineHeight);
    setHint(QStringLiteral("코드를 입력하세요..."));
    setFieldPadding(12, 12, 12, 12);
    keepTabInField();
    column->addWidget(text);
    row()->addLayout(column);
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.codeBorder, 1));
    p.setBrush(theme.codeBg);
    // Insets of 6.5 leave the 6 px gap outside the box and centre the 1 px border on pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5);
    p.drawRoundedRect(box, 6, 6);
    // The header line is drawn half a pixel below the header's bottom edge, across the full width
    // of the box; if no header child is found, only the box is drawn.
    if (const QWidget* header = findChild<QWidget*>(QStringLiteral("codeHeader")))
        p.drawLine(QPointF(box.left(), header->geometry().bottom() + 0.5),
                   QPointF(box.right(), header->geometry().bottom() + 0.5));
}

} // namespace ondrel
