/*
 * Keeps the height of every block row on a page and the running tops that place the rows, whether
 * or not a row has been measured. setBlocks, setWidth and forgetMeasures set each row to a kept
 * measure or to a guess from its text, and setMeasured swaps in a real height. Any height change
 * clears m_placed, and top, total, rowAt and gapAt call placeAll first, which rebuilds m_tops as a
 * running sum only when needed.
 */
#include "note/block_rows.h"

#include "note/block_text_edit.h"

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

// Hangul, CJK and the full-width forms take about twice the advance of a Latin letter.
bool isWide(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
}

} // namespace

void BlockRows::setBlocks(const QList<BlockModel>& blocks)
{
    // Old id to old position, so each new block finds its previous row without a search; if ids
    // repeat, the later row wins.
    QHash<QString, qsizetype> before;
    before.reserve(static_cast<qsizetype>(m_rows.size()));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        before.insert(m_rows[i].id, static_cast<qsizetype>(i));
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(blocks.size()));
    for (const BlockModel& b : blocks) {
        Row row;
        row.id = b.id;
        row.type = b.type;
        row.text = b.text;
        const auto at = before.constFind(b.id);
        const Row* old = at == before.cend() ? nullptr : &m_rows[static_cast<std::size_t>(*at)];
        // A measure carries over only if kind and text are unchanged; measuredWidth goes with it
        // so totalAt can tell which width it belongs to.
        if (old && old->measured && old->type == b.type && old->text == b.text) {
            row.height = old->height;
            row.measured = true;
            row.measuredWidth = old->measuredWidth;
        } else {
            row.height = guess(row, m_width);
        }
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_index.clear();
    m_index.reserve(count());
    for (int i = 0; i < count(); ++i)
        m_index.insert(m_rows[static_cast<std::size_t>(i)].id, i);
    m_placed = false;
}

int BlockRows::indexOf(const QString& id) const
{
    return m_index.value(id, -1);
}

void BlockRows::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    for (Row& row : m_rows) {
        row.measured = false;
        row.height = guess(row, width);
    }
    m_placed = false;
}

void BlockRows::setStyle(BlockType type, const Style& style)
{
    m_styles[static_cast<int>(type)] = style;
}

void BlockRows::forgetMeasures()
{
    for (Row& row : m_rows) {
        row.measured = false;
        row.height = guess(row, m_width);
    }
    m_placed = false;
}

bool BlockRows::setMeasured(int index, int height)
{
    Row& row = m_rows[static_cast<std::size_t>(index)];
    // A one-line row's real height becomes its kind's oneLine, so later guesses for that kind
    // start from measured pixels.
    if (lines(row, m_width) == 1)
        m_styles[static_cast<int>(row.type)].oneLine = height;
    row.measured = true;
    row.measuredWidth = m_width;
    // An unchanged height leaves m_placed alone, so the tops stay valid and no layout is redone.
    if (row.height == height)
        return false;
    row.height = height;
    m_placed = false;
    return true;
}

void BlockRows::textChanged(const QString& id, const QString& text)
{
    const int index = indexOf(id);
    if (index >= 0) {
        m_rows[static_cast<std::size_t>(index)].text = text;
        m_rows[static_cast<std::size_t>(index)].measured = false;
    }
}

int BlockRows::top(int index)
{
    placeAll();
    // Clamping lets index count() return the bottom of the page, and a negative index return 0.
    return m_tops[static_cast<std::size_t>(std::clamp(index, 0, count()))];
}

int BlockRows::total()
{
    placeAll();
    return m_tops.back();
}

int BlockRows::rowAt(int y)
{
    if (m_rows.empty())
        return -1;
    placeAll();
    // The bottom entry is left out of the search, so a y below the page lands on the last row.
    // With tops {0,31,56,87}, y=40 gives position 2, which is row 1; y=-5 gives 0, clamped to row
    // 0.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(static_cast<int>(it - m_tops.begin()) - 1, 0, count() - 1);
}

int BlockRows::gapAt(int y)
{
    const int at = rowAt(y);
    if (at < 0)
        return 0;
    // Row 1 with top 31 and height 25 has its middle at 43, so y=50 gives gap 2 and y=40 gives gap
    // 1.
    return y > top(at) + height(at) / 2 ? at + 1 : at;
}

int BlockRows::totalAt(int width) const
{
    int sum = 0;
    for (const Row& row : m_rows)
        sum += row.measured && row.measuredWidth == width ? row.height : guess(row, width);
    return sum;
}

int BlockRows::lines(const Row& row, int width) const
{
    const Style& style = m_styles[static_cast<int>(row.type)];
    // Width 400 with indent 48 leaves 352 px; the room never drops below 40.
    const qreal room = std::max(40, width - style.indent);
    int count = 0;
    qreal advance = 0;
    const auto close = [&] {
        // Wrapping at words leaves a little of each line empty.
        count += std::max(1, static_cast<int>(std::ceil(advance * 1.08 / room)));
        advance = 0;
    };
    // A field holds at most the head of a long text, with a line under it naming the rest: the guess
    // reads no further than the head, so a very long block costs what its shown part costs.
    const qsizetype held = std::min(row.text.size(), BlockDocument::kHeldChars);
    for (const QChar c : QStringView(row.text).first(held)) {
        if (c == QLatin1Char('\n'))
            close();
        else
            advance += isWide(c.unicode()) ? 2 * style.narrowAdvance : style.narrowAdvance;
    }
    close();
    // A cut text gets one more line for the note under it.
    return held < row.text.size() ? count + 1 : count;
}

int BlockRows::guess(const Row& row, int width) const
{
    const Style& style = m_styles[static_cast<int>(row.type)];
    // Three lines with the default style: 31 + 2 × 25 = 81.
    return static_cast<int>(std::ceil(style.oneLine + (lines(row, width) - 1) * style.line));
}

void BlockRows::placeAll()
{
    // A size mismatch also forces a rebuild, even if m_placed is still set.
    if (m_placed && m_tops.size() == m_rows.size() + 1)
        return;
    m_tops.resize(m_rows.size() + 1);
    int y = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += m_rows[i].height;
    }
    m_tops.back() = y;
    m_placed = true;
}

} // namespace ondrel
