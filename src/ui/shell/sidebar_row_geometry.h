#pragma once

#include <QRect>

namespace ondrel {

// What a row of the sidebar's list is.
enum class SidebarRowKind {
    favoritesHeader,
    pagesHeader,
    trashHeader,
    page,    // in the tree or under a favourite
    addPage, // "새 페이지" below the tree
    trashPage,
};

// The part of a row a point falls on.
enum class SidebarRowPart { none, row, expander, addChild, more, restore, deleteForever };

// Where a page dragged over a page row goes: before the row, into it (as its last page) or after it.
enum class SidebarDropZone { before, into, after };

// Where the parts of a sidebar row are, for painting and for hit tests alike. `row` is the row's
// whole rectangle in the view, including the pixel between rows and the gap above some headers.
struct SidebarRowGeometry
{
    SidebarRowKind kind = SidebarRowKind::page;
    QRect row;
    int level = 0;      // depth under its section's top level
    int iconWidth = 18; // the width the page's icon takes, measured by the painter

    static constexpr int kPageHeight = 30;
    static constexpr int kHeaderHeight = 26;
    static constexpr int kRowSpacing = 1;
    // Every row takes the same height, so the list never measures its rows: a header's is a page
    // row's, the room above its label set apart from the section before it.
    static constexpr int kRowHeight = kPageHeight + kRowSpacing;
    static constexpr int kSmallButton = 20;
    static constexpr int kExpander = 18;

    static bool isHeader(SidebarRowKind kind);

    // How far a page row of `atLevel` is indented: one step a level, as deep as the row leaves its
    // title room for.
    int indentOf(int atLevel) const;

    // The rounded face drawn for hover, the current page and the keyboard.
    QRect face() const;
    // The part that draws content: the face's height, without the room above a header and the spacing.
    QRect body() const;
    QRect expander() const;
    QRect icon() const;
    QRect title() const;
    QRect addChild() const;
    QRect more() const;
    QRect restore() const;
    QRect deleteForever() const;
    // Headers: the arrow and the label.
    QRect headerArrow() const;
    // The add-page row: its plus glyph and label.
    QRect buttonGlyph() const;

    // The zone of a page row a dragged page at height `y` is over: the top quarter before the row, the
    // bottom quarter after it, between them into it.
    SidebarDropZone dropZone(int y) const;
    // The insertion line drawn at the body's top (or the row's bottom, `after`), from just left of the icons of
    // rows of `atLevel` to the row's right margin; 2 px high.
    QRect insertionLine(bool after, int atLevel) const;

    // What a point falls on. The inline buttons of a page row count only while they are shown
    // (hovered or current); the expander's place never opens the page, with or without an arrow.
    SidebarRowPart hit(QPoint pos, bool buttonsShown) const;
};

// How many pixels a list scrolls on one tick while a dragged page is held `depth` pixels into its
// edge zone of `zone` pixels (at the edge or past it counts as the deepest), having rested in the zone
// for `restedMs`: faster the deeper and the longer, from a few pixels to many rows a tick, so a long
// tree is crossed in seconds while a short way stays easy to aim. 0 outside the zone.
int edgeScrollSpeed(int depth, int zone, qint64 restedMs);

} // namespace ondrel
