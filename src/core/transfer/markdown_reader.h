#pragma once

#include "../models/block_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel {

// One block read from Markdown, before it belongs to a page.
struct ReadBlock
{
    BlockType type = BlockType::text;
    QString text = {};
    bool checked = false;
    QString language = {};
    QString emoji = {};
    std::optional<QString> imageUrl = {};
    // A paragraph that is a link alone: its target, for a page link when it names an imported file.
    std::optional<QString> linkTarget = {};
    QString linkText = {};
    // Text before the link ("🔥 " in "🔥 [카드](카드.md)"); the paragraph is a link alone when it is empty.
    QString linkLead = {};
};

// The first line of a board's file: a comment, which Markdown viewers hide, that no file a person
// writes holds by chance. Only a file that opens with it and holds nothing but column headings with
// their lists of cards is read back as a board.
inline constexpr char kBoardMarker[] = "<!-- ondrel:board -->";

struct ReadCard
{
    QString title = {};
    QString emoji = {};
    std::optional<QString> linkTarget = {}; // the file of its content page
};
struct ReadColumn
{
    QString name = {};
    std::vector<ReadCard> cards = {};
};
// The columns of a board written as the export writes one ("## 컬럼" and a "- " line per card, under
// the marker); nothing when the blocks are of any other form.
std::optional<std::vector<ReadColumn>> readBoard(const std::vector<ReadBlock>& blocks);

// Reads GitHub-flavoured Markdown (UTF-8, a byte order mark and CRLF line ends taken) into blocks:
// headings, paragraphs, to-dos, bullets, numbered items, toggles (<details>), fenced code with its
// language, quotes, callouts (a quote opening with an emoji), dividers and images; what maps to no
// block (tables, HTML, front matter, emphasis and links) is kept as the text it was written as.
// The text must be valid UTF-8 (see markdownRefusal).
std::vector<ReadBlock> readMarkdown(std::string_view utf8);

// A page's own title and icon, as a file's front matter gives them (`title:` and `icon:`, each a plain
// scalar or a single- or double-quoted string on its one line).
struct ReadPageMeta
{
    std::optional<QString> title = {};
    std::optional<QString> icon = {};
};
// As readMarkdown, taking the title and icon out of the front matter into `meta`; the rest of the
// front matter stays a YAML code block (none when nothing else is left).
std::vector<ReadBlock> readMarkdown(std::string_view utf8, ReadPageMeta& meta);

// Why a file's bytes cannot be taken as Markdown, in Korean; nothing when they can.
std::optional<QString> markdownRefusal(std::string_view bytes);

// The most a Markdown file may hold to be imported, and the most files and nesting of one folder.
inline constexpr qint64 kMaxMarkdownFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxMarkdownFiles = 20'000;
inline constexpr int kMaxMarkdownFolderDepth = 32;

// A page read from a file or a folder: its title, blocks and subpages. `sourcePath` is the file's
// absolute path (links between files are resolved by it); a folder without a file of its own has none.
struct ReadPage
{
    QString title = {};
    std::optional<QString> icon = {}; // an emoji, from the file's front matter
    std::vector<ReadBlock> blocks = {};
    std::vector<ReadPage> children = {};
    QString sourcePath = {};
};

// A `.md` file as a page titled by its name (or by its front matter's title), or a folder as a page tree: the folder is
// a page with a page per `.md` file and per subfolder in it (a "회의.md" beside a folder "회의" gives that folder's
// page its blocks). Files of other kinds are left out and counted. Any file that cannot be read is a
// refusal of the whole import, naming the file and why.
struct MarkdownRead
{
    std::optional<ReadPage> page = {};
    QString refusal = {};
    int skippedFiles = 0;
};
MarkdownRead readMarkdownFile(const QString& path);
MarkdownRead readMarkdownFolder(const QString& path);

} // namespace ondrel
