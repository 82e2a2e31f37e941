#pragma once

#include "core/models/block_model.h"

#include <QHash>
#include <QString>

#include <vector>

namespace ondrel {

// The heights and places of a page's block rows, for rows made and not made alike. A row not made
// stands in by the height it had when last measured at this width, or by a guess from its text that
// the first measure corrects. Plain values: no widget.
class BlockRows
{
public:
    // How a row of one kind is laid out, for guessing: the height of its one-line row, the height of
    // each further line, the pixels its marker or frame takes from the text's width, and the
    // advance of a narrow character (a wide one, Hangul or CJK, takes twice as much).
    struct Style
    {
        qreal oneLine = 31;
        qreal line = 25;
        int indent = 48;
        qreal narrowAdvance = 8;
    };

    // Starts over with these blocks, keeping the measures of blocks whose text and kind are unchanged.
    void setBlocks(const QList<BlockModel>& blocks);
    int count() const { return static_cast<int>(m_rows.size()); }
    int indexOf(const QString& id) const;
    const QString& id(int index) const { return m_rows[index].id; }

    // The width the rows are laid out at; a new one turns every measure back into a guess.
    void setWidth(int width);
    int width() const { return m_width; }
    void setStyle(BlockType type, const Style& style);
    // Forgets every measure (the fonts changed).
    void forgetMeasures();

    // A measure at the current width; returns whether the height changed. A one-line row teaches
    // the guesses of its kind.
    bool setMeasured(int index, int height);
    // The row's measure no longer holds (its view was made again); the next measure replaces it.
    void invalidate(int index) { m_rows[index].measured = false; }
    bool isMeasured(int index) const { return m_rows[index].measured; }
    // The text of a block changed: its measure is kept only while its row is there to measure again.
    void textChanged(const QString& id, const QString& text);

    int top(int index);
    int height(int index) const { return m_rows[index].height; }
    int total();
    // The row covering `y`, clamped to the rows there are; -1 when there is none.
    int rowAt(int y);
    // The gap nearest to `y`: the number of rows whose middle is above it.
    int gapAt(int y);
    // The height of every row at another width, guessed where not measured there.
    int totalAt(int width) const;

private:
    struct Row
    {
        QString id;
        BlockType type = BlockType::text;
        QString text;
        int height = 0;
        int measuredWidth = -1;
        bool measured = false;
    };
    int lines(const Row& row, int width) const;
    int guess(const Row& row, int width) const;
    void placeAll();

    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
    std::vector<int> m_tops; // m_tops[i] is the top of row i; one more entry for the bottom
    bool m_placed = false;
    int m_width = 0;
    Style m_styles[kBlockTypeCount];
};

} // namespace ondrel
