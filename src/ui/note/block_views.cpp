#include "note/block_views.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

QFont monospace(int px, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// The bullet marker: a 5 px dot at 60 % of the text colour.
class Dot final : public QWidget
{
public:
    Dot(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(16, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(5.5, 10, 5, 5));
    }

private:
    QColor m_color;
};

// The to-do check box: 16 px, outlined when open, filled with the accent and a tick when done. A click,
// or Space or Enter while it has the keyboard, asks for the block to be toggled.
class TodoCheck final : public QAbstractButton
{
public:
    TodoCheck(bool checked, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("todoCheck"));
        setFixedSize(20, 24);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it; a click does not put the keyboard on it.
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
        setChecked(checked);
        setAccessibleName(QStringLiteral("완료"));
    }

protected:
    // The block says whether it is done: a click only asks, and the view is made again once it changed.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(2, 6, 16, 16);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.accent);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(theme.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF>{{6, 14}, {9, 17}, {14.5, 10.5}});
        } else {
            p.setPen(QPen(theme.checkOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        }
        if (hasFocus()) {
            p.setPen(QPen(theme.accentOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-1.75, -1.75, 1.75, 1.75), 4.5, 4.5);
        }
    }
};

} // namespace

QString BlockView::hintFor(BlockType type)
{
    switch (type) {
    case BlockType::text: return QStringLiteral("내용을 입력하세요...");
    case BlockType::heading1: return QStringLiteral("제목 1");
    case BlockType::heading2: return QStringLiteral("제목 2");
    case BlockType::heading3: return QStringLiteral("제목 3");
    case BlockType::todo: return QStringLiteral("할 일 항목...");
    case BlockType::bullet: return QStringLiteral("목록 항목...");
    case BlockType::numbered: return QStringLiteral("번호 목록...");
    case BlockType::toggle: return QStringLiteral("토글 제목...");
    case BlockType::code: return QStringLiteral("코드를 입력하세요...");
    case BlockType::quote: return QStringLiteral("인용문...");
    case BlockType::callout: return QStringLiteral("콜아웃 내용...");
    case BlockType::boardColumn: return QStringLiteral("컬럼 이름...");
    case BlockType::boardCard: return QStringLiteral("카드 제목...");
    default: return QString();
    }
}

BlockTextEdit* BlockView::makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                                    qreal lineHeight)
{
    auto* field = new BlockTextEdit(blockKeys ? BlockTextEdit::Keys::Block : BlockTextEdit::Keys::Plain, this);
    field->setObjectName(QStringLiteral("blockField"));
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    field->setFont(font);
    field->bindDocument(document);
    field->setLineHeight(font.pixelSize() * lineHeight);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    connect(field, &BlockTextEdit::focusedByUser, this, [this] {
        if (m_callbacks.onFocus)
            m_callbacks.onFocus();
    });
    if (blockKeys) {
        connect(field, &BlockTextEdit::enterPressed, this, [this] {
            if (m_callbacks.onEnter)
                m_callbacks.onEnter();
        });
        connect(field, &BlockTextEdit::backspaceOnEmpty, this, [this] {
            if (m_callbacks.onBackspaceOnEmpty)
                m_callbacks.onBackspaceOnEmpty();
        });
    }
    return field;
}

BlockView::BlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                     QWidget* parent)
    : QWidget(parent), m_type(block.type), m_checked(block.checked), m_callbacks(callbacks)
{
    setObjectName(QStringLiteral("blockView_") + blockTypeName(block.type));
    const AppTheme& theme = AppTheme::of(parent ? parent : this);
    const QColor onSurface = theme.primaryText;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto hint = [&](BlockTextEdit* f, const QString& text) {
        f->setPlaceholderText(text);
        QPalette p = f->palette();
        p.setColor(QPalette::PlaceholderText, withAlpha(onSurface, 0.3));
        f->setPalette(p);
    };

    switch (block.type) {
    case BlockType::heading1:
    case BlockType::heading2:
    case BlockType::heading3: {
        const bool h1 = block.type == BlockType::heading1, h2 = block.type == BlockType::heading2;
        const QFont font = h1 ? theme.blockHeading1() : h2 ? theme.blockHeading2() : theme.blockHeading3();
        row->setContentsMargins(0, h1 ? 20 : h2 ? 14 : 10, 0, h1 ? 4 : 2);
        m_field = makeField(document, font, onSurface, true, kHeadingLineHeight);
        m_field->setPlaceholderText(hintFor(block.type));
        QPalette p = m_field->palette();
        p.setColor(QPalette::PlaceholderText, withAlpha(onSurface, 0.25));
        m_field->setPalette(p);
        row->addWidget(m_field);
        break;
    }
    case BlockType::todo: {
        row->setContentsMargins(0, 2, 0, 2);
        auto* box = new TodoCheck(block.checked, this);
        connect(box, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onToggleTodo)
                m_callbacks.onToggleTodo();
        });
        row->addWidget(box, 0, Qt::AlignTop);
        row->addSpacing(8);
        QFont font = theme.blockBody();
        font.setStrikeOut(block.checked);
        const QColor color = block.checked ? theme.checkedText : onSurface;
        m_field = makeField(document, font, color, true);
        hint(m_field, hintFor(block.type));
        row->addWidget(m_field);
        break;
    }
    case BlockType::bullet:
    case BlockType::numbered: {
        row->setContentsMargins(0, 2, 0, 2);
        if (block.type == BlockType::bullet) {
            row->addWidget(new Dot(withAlpha(onSurface, 0.6), this), 0, Qt::AlignTop);
        } else {
            auto* number = new QLabel(QStringLiteral("1."), this);
            number->setObjectName(QStringLiteral("numberMarker"));
            number->setFont(appFont(13));
            number->setContentsMargins(0, 4, 0, 0);
            QPalette np = number->palette();
            np.setColor(QPalette::WindowText, onSurface);
            number->setPalette(np);
            row->addWidget(number, 0, Qt::AlignTop);
        }
        row->addSpacing(8);
        m_field = makeField(document, theme.blockBody(), onSurface, true);
        hint(m_field, hintFor(block.type));
        row->addWidget(m_field);
        break;
    }
    case BlockType::quote: {
        row->setContentsMargins(14 + 3, 4 + 6, 14, 4 + 6);
        m_field = makeField(document, theme.blockQuote(), theme.blockQuoteColor(), true);
        hint(m_field, QStringLiteral("인용문..."));
        row->addWidget(m_field);
        break;
    }
    case BlockType::callout: {
        row->setContentsMargins(14, 4 + 10, 14, 4 + 10);
        auto* emoji = makePlain(new QLabel(shownIcon(block.emoji), this));
        emoji->setObjectName(QStringLiteral("calloutEmoji"));
        emoji->setFont(appFont(18));
        row->addWidget(emoji, 0, Qt::AlignTop);
        row->addSpacing(10);
        m_field = makeField(document, theme.blockBody(), onSurface, true);
        hint(m_field, QStringLiteral("콜아웃 내용..."));
        row->addWidget(m_field);
        break;
    }
    case BlockType::code: {
        auto* column = new QVBoxLayout;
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
        auto* copy = new QToolButton(header);
        copy->setObjectName(QStringLiteral("codeCopy"));
        copy->setAutoRaise(true);
        copy->setText(QStringLiteral("복사"));
        copy->setFont(appFont(11));
        copy->setToolTip(QStringLiteral("복사"));
        copy->setCursor(Qt::PointingHandCursor);
        copy->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; }").arg(theme.secondaryText.name()));
        // The text as it stands now, including what was typed since the last refresh.
        connect(copy, &QToolButton::clicked, this, [this, document] {
            if (m_callbacks.onCopy)
                m_callbacks.onCopy(document->toPlainText());
        });
        h->addWidget(copy);
        column->addWidget(header);
        m_field = makeField(document, monospace(13), theme.codeText, false, kCodeLineHeight);
        m_field->setPlaceholderText(QStringLiteral("코드를 입력하세요..."));
        m_field->setPadding(12, 12, 12, 12);
        m_field->setTabChangesFocus(false);
        column->addWidget(m_field);
        row->addLayout(column);
        break;
    }
    case BlockType::divider: {
        setFixedHeight(25);
        setFocusPolicy(Qt::NoFocus);
        break;
    }
    default: {
        row->setContentsMargins(0, 2, 0, 2);
        m_field = makeField(document, theme.blockBody(), onSurface, true);
        hint(m_field, hintFor(block.type));
        row->addWidget(m_field);
        break;
    }
    }
}

void BlockView::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (m_type) {
    case BlockType::divider: p.fillRect(QRectF(0, 12, width(), 1), theme.contentBorder); break;
    case BlockType::quote: p.fillRect(QRectF(0, 4, 3, height() - 8), theme.quoteBar); break;
    case BlockType::callout:
        p.setPen(QPen(theme.contentBorder, 1));
        p.setBrush(theme.calloutBg);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 6, 6);
        break;
    case BlockType::code: {
        p.setPen(QPen(theme.codeBorder, 1));
        p.setBrush(theme.codeBg);
        const QRectF box = QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5);
        p.drawRoundedRect(box, 6, 6);
        if (const QWidget* header = findChild<QWidget*>(QStringLiteral("codeHeader")))
            p.drawLine(QPointF(box.left(), header->geometry().bottom() + 0.5),
                       QPointF(box.right(), header->geometry().bottom() + 0.5));
        break;
    }
    default: break;
    }
}

} // namespace ondrel
