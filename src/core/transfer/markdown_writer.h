#pragma once

#include "../models/block_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel {

// `text` as Markdown inline content that reads back as exactly `text` (one line: the caller breaks
// lines). `lineStart`: the text opens a line, where "#", "-", "1." and the like would start a block.
QString markdownInline(const QString& text, bool lineStart = true);

// A link destination as written between "(" and ")": spaces, brackets and the like percent-encoded,
// everything else (Hangul too) as it is.
QString markdownDestination(const QString& path);

// The front matter opening a page's file ("---", `title: "…"`, `icon: "…"`, "---" and a blank line),
// holding the title when it does not read back exactly from the file's name `stem`, and the icon when
// there is one; empty when neither is needed. Values are double-quoted YAML, so any title is safe.
std::string markdownFrontMatter(const QString& title, const QString& stem, const QString& icon);

// Writes the blocks of one page as GitHub-flavoured Markdown, a blank line between blocks, so that
// reading it back gives the same blocks. Page links become links to what `linkTarget` gives for the
// linked page (a relative path), or plain text where it gives none.
class MarkdownBlockWriter
{
public:
    using LinkTarget = std::function<std::optional<QString>(const QString& pageId)>;
    explicit MarkdownBlockWriter(LinkTarget linkTarget = {}) : m_linkTarget(std::move(linkTarget)) {}

    // `written`: what standalone() gave for the block, made beforehand (on another thread).
    void append(std::string& out, const BlockModel& block, const std::string* written = nullptr);
    // The UTF-8 Markdown of a block whose form depends on nothing the writer keeps, or nothing for
    // the kinds whose form does (numbered items, dividers, page links). Safe on any thread.
    static std::optional<std::string> standalone(const BlockModel& block);
    // A line of its own (a board's list of cards), after a blank line when it opens a new kind.
    void appendListItem(std::string& out, const QString& markdown);
    // A line of Markdown written as it is, a block of its own.
    void appendRaw(std::string& out, std::string_view markdown);

private:
    void separate(std::string& out, BlockType type);

    LinkTarget m_linkTarget;
    std::optional<BlockType> m_previous;
    int m_number = 0;
};

// The blocks as one Markdown text (what the editor puts on the clipboard).
QString blocksToMarkdown(const QList<BlockModel>& blocks);
// The blocks as plain text, one line per block, with the markers a reader expects ("- ", "1. ", "☐ ").
QString blocksToPlainText(const QList<BlockModel>& blocks);

} // namespace ondrel
