#include "markdown_export.h"

#include "markdown_names.h"
#include "markdown_reader.h"
#include "markdown_writer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <thread>

namespace ondrel {

namespace {

// Beyond this the tree of a damaged file loops or runs away; deeper pages are left out.
constexpr int kMaxTreeDepth = 64;
constexpr size_t kFlushBytes = 256 * 1024;
// Runs shorter than this per thread are read on the calling thread alone.
constexpr qsizetype kBlocksPerThread = 512;
constexpr qsizetype kMaxThreads = 8;

bool isCanvas(BlockType type)
{
    return type == BlockType::erdCanvas || type == BlockType::designCanvas;
}

QString folderOf(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash + 1);
}

// Reads the fields the writer needs straight off a block's stored text, without building its object:
// the export reads every block once, and making and freeing the objects was most of its cost.
class BlockFields final : public nlohmann::json_sax<Json>
{
public:
    BlockModel block;

    // Whether the text reads as a block the editor shows: an object with its ids, and the keys read
    // here of the kinds a block has (what the record's reader would refuse is left out as it is there).
    bool readable() const { return m_object && m_hasId && m_hasPage && !m_wrongKind; }

    bool null() override
    {
        // Null reads as the default but for the ids and times a block must have.
        if (m_depth == 1 && (m_key == "id" || m_key == "pageId" || m_key == "createdAt" || m_key == "updatedAt"))
            m_wrongKind = true;
        return true;
    }
    bool boolean(bool value) override
    {
        if (m_depth == 1 && m_key == "checked")
            block.checked = value;
        else
            refuseKey();
        return true;
    }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& value) override
    {
        if (m_depth == 2 && m_inChildren) {
            block.children.append(QString::fromStdString(value));
        } else if (m_depth == 1) {
            if (m_key == "checked")
                m_wrongKind = true;
            else if (m_key == "id")
                m_hasId = true;
            else if (m_key == "pageId")
                m_hasPage = true;
            else if (m_key == "type")
                block.type = blockTypeFromName(value);
            else if (m_key == "text")
                block.text = QString::fromStdString(value);
            else if (m_key == "language")
                block.language = QString::fromStdString(value);
            else if (m_key == "emoji")
                block.emoji = QString::fromStdString(value);
            else if (m_key == "imageUrl")
                block.imageUrl = QString::fromStdString(value);
            else if (m_key == "linkedPageId")
                block.linkedPageId = QString::fromStdString(value);
        }
        return true;
    }
    bool start_object(std::size_t) override
    {
        if (m_depth == 0)
            m_object = true;
        else if (m_depth == 1)
            refuseKey();
        ++m_depth;
        return true;
    }
    bool key(string_t& value) override
    {
        if (m_depth == 1)
            m_key = value;
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        m_inChildren = m_depth == 1 && m_key == "children";
        if (m_depth == 1 && !m_inChildren)
            refuseKey();
        ++m_depth;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        m_inChildren = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool scalar()
    {
        if (m_depth == 1 && m_key != "order" && m_key != "depth")
            refuseKey();
        return true;
    }
    // A value of another kind than the key holds, for the keys read here and the ids.
    void refuseKey()
    {
        static const char* const kTextKeys[] = {"id",    "pageId",   "type",         "text",      "language",
                                                "emoji", "imageUrl", "linkedPageId", "createdAt", "updatedAt"};
        if (m_key == "checked") {
            m_wrongKind = true;
            return;
        }
        for (const char* k : kTextKeys)
            if (m_key == k)
                m_wrongKind = true;
    }

    int m_depth = 0;
    bool m_object = false;
    bool m_hasId = false;
    bool m_hasPage = false;
    bool m_wrongKind = false;
    bool m_inChildren = false;
    std::string m_key;
};

// A direct scan of a block's stored text for the same fields, for the compact form a save writes
// (no spaces, unique keys). It answers nothing when the text holds anything else (an escaped key, a
// nested value where a field is, a list of other than texts), and the reader above decides.
class BlockScan
{
public:
    explicit BlockScan(std::string_view text) : m_text(text) {}

    // The block, nullopt when it is not one the editor shows, or nothing when the scan cannot tell.
    std::optional<std::optional<BlockModel>> read()
    {
        if (!take('{'))
            return unsure();
        bool hasId = false;
        bool hasPage = false;
        bool wrongKind = false;
        if (peek() == '}')
            return std::optional<BlockModel>();
        do {
            std::string_view key;
            if (!rawString(key) || key.find('\\') != std::string_view::npos || !take(':'))
                return unsure();
            const Field field = fieldOf(key);
            const char c = peek();
            if (c == '"') {
                std::string_view raw;
                if (!rawString(raw))
                    return unsure();
                switch (field) {
                case Field::id: hasId = true; break;
                case Field::pageId: hasPage = true; break;
                case Field::checked: wrongKind = true; break;
                case Field::type:
                    if (raw.find('\\') != std::string_view::npos)
                        return unsure();
                    m_block.type = blockTypeFromName(raw);
                    break;
                case Field::text: m_block.text = decoded(raw); break;
                case Field::language: m_block.language = decoded(raw); break;
                case Field::emoji: m_block.emoji = decoded(raw); break;
                case Field::imageUrl: m_block.imageUrl = decoded(raw); break;
                case Field::linkedPageId: m_block.linkedPageId = decoded(raw); break;
                default: break;
                }
            } else if (c == '[') {
                if (field == Field::children) {
                    if (!stringList(m_block.children))
                        return unsure();
                } else if (!skipFlat('[', ']')) {
                    return unsure();
                } else if (refused(field)) {
                    wrongKind = true;
                }
            } else if (c == '{') {
                if (!skipFlat('{', '}'))
                    return unsure();
                if (refused(field))
                    wrongKind = true;
            } else if (word("null")) {
                if (field == Field::id || field == Field::pageId || field == Field::createdAt ||
                    field == Field::updatedAt)
                    wrongKind = true;
            } else if (const bool yes = word("true"); yes || word("false")) {
                if (field == Field::checked)
                    m_block.checked = yes;
                else if (refused(field))
                    wrongKind = true;
            } else if (number()) {
                if (refused(field))
                    wrongKind = true;
            } else {
                return unsure();
            }
        } while (take(','));
        if (!take('}') || m_at != m_text.size() || m_unsure)
            return unsure();
        if (!hasId || !hasPage || wrongKind)
            return std::optional<BlockModel>();
        return std::optional<BlockModel>(std::move(m_block));
    }

private:
    // "order" and "depth" are read alike: numbers, anything else ignored.
    enum class Field {
        other,
        id,
        pageId,
        type,
        text,
        checked,
        language,
        emoji,
        imageUrl,
        linkedPageId,
        children,
        createdAt,
        updatedAt,
        order
    };
    static Field fieldOf(std::string_view key)
    {
        static const std::pair<std::string_view, Field> kFields[] = {{"id", Field::id},
                                                                     {"type", Field::type},
                                                                     {"text", Field::text},
                                                                     {"checked", Field::checked},
                                                                     {"language", Field::language},
                                                                     {"emoji", Field::emoji},
                                                                     {"imageUrl", Field::imageUrl},
                                                                     {"linkedPageId", Field::linkedPageId},
                                                                     {"pageId", Field::pageId},
                                                                     {"children", Field::children},
                                                                     {"order", Field::order},
                                                                     {"depth", Field::order},
                                                                     {"createdAt", Field::createdAt},
                                                                     {"updatedAt", Field::updatedAt}};
        for (const auto& [name, field] : kFields)
            if (key == name)
                return field;
        return Field::other;
    }
    static std::optional<std::optional<BlockModel>> unsure() { return std::nullopt; }
    // A value other than a text (a boolean for "checked") where one of these keys is makes the block
    // one the record's reader refuses; "children", "order" and "depth" take anything.
    static bool refused(Field field)
    {
        return field != Field::other && field != Field::children && field != Field::order;
    }

    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    bool word(std::string_view w)
    {
        if (m_text.substr(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        return true;
    }
    bool number()
    {
        const size_t begin = m_at;
        while (m_at < m_text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '-' || m_text[m_at] == '+' ||
                m_text[m_at] == '.' || m_text[m_at] == 'e' || m_text[m_at] == 'E'))
            ++m_at;
        return m_at > begin;
    }
    // The text between the quotes as written, escapes and all.
    bool rawString(std::string_view& out)
    {
        if (!take('"'))
            return false;
        const size_t begin = m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                out = m_text.substr(begin, m_at - begin);
                ++m_at;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            m_at += c == '\\' ? 2 : 1;
        }
        return false;
    }
    bool stringList(QStringList& out)
    {
        take('[');
        if (take(']'))
            return true;
        do {
            std::string_view raw;
            if (!rawString(raw))
                return false;
            out.append(decoded(raw));
        } while (take(','));
        return take(']');
    }
    // A value holding no other container; texts in it are stepped over whole.
    bool skipFlat(char open, char close)
    {
        take(open);
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == close) {
                ++m_at;
                return true;
            }
            if (c == '[' || c == '{')
                return false;
            if (c == '"') {
                std::string_view ignored;
                if (!rawString(ignored))
                    return false;
            } else {
                ++m_at;
            }
        }
        return false;
    }
    QString decoded(std::string_view raw)
    {
        if (raw.find('\\') == std::string_view::npos)
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        std::string out;
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                out += raw[i];
                continue;
            }
            const char e = raw[++i];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                char32_t code = hex4(raw.substr(i + 1, 4));
                i += 4;
                if (code >= 0xd800 && code <= 0xdbff && raw.substr(i + 1, 2) == "\\u") {
                    const char32_t low = hex4(raw.substr(i + 3, 4));
                    if (low >= 0xdc00 && low <= 0xdfff) {
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                        i += 6;
                    }
                }
                if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    m_unsure = true; // a lone surrogate or a bad digit: the reader's answer stands
                else
                    appendUtf8(out, code);
                break;
            }
            case '"':
            case '\\':
            case '/': out += e; break;
            default: m_unsure = true;
            }
        }
        return QString::fromUtf8(out.data(), qsizetype(out.size()));
    }
    static char32_t hex4(std::string_view digits)
    {
        char32_t v = 0;
        if (digits.size() != 4)
            return 0x110000;
        for (const char c : digits) {
            const int d = std::isdigit(static_cast<unsigned char>(c))    ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c)) ? (c | 0x20) - 'a' + 10
                                                                         : -1;
            if (d < 0)
                return 0x110000;
            v = v * 16 + char32_t(d);
        }
        return v;
    }
    static void appendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
    bool m_unsure = false;
    BlockModel m_block;
};

std::optional<BlockModel> fieldsOf(const std::string& encoded)
{
    if (auto scanned = BlockScan(encoded).read())
        return std::move(*scanned);
    BlockFields fields;
    if (!Json::sax_parse(encoded, &fields) || !fields.readable())
        return std::nullopt; // a block that cannot be read is left out, as the editor leaves it out
    return fields.block;
}

std::optional<BlockModel> decodedBlock(const StoredBlock& stored)
{
    if (stored.isEncoded())
        return fieldsOf(stored.encoded());
    try {
        return stored.read([&](const Json& o) -> std::optional<BlockModel> {
            if (!o.is_object())
                return std::nullopt;
            BlockModel b;
            b.type = storedBlockType(o);
            b.text = storedString(o, "text").value_or(QString());
            if (const auto it = o.find("checked"); it != o.end() && it->is_boolean())
                b.checked = it->get<bool>();
            b.language = storedString(o, "language").value_or(b.language);
            b.emoji = storedString(o, "emoji").value_or(b.emoji);
            b.imageUrl = storedString(o, "imageUrl");
            b.linkedPageId = storedString(o, "linkedPageId");
            b.children = storedStringList(o, "children");
            return b;
        });
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

// The blocks `ids` as the writer reads them. Reading the stored texts is most of
// an export's work, so a long run of them is read on several threads; they only read texts that
// nothing changes meanwhile (the store is not touched until they are done), and blocks held as
// objects, which encoding would change, are read here.
struct ReadAhead
{
    std::optional<BlockModel> block;
    std::optional<std::string> written; // its Markdown, when that depends on no other block
};

std::vector<ReadAhead> decodedBlocks(const WorkspaceStore& store, const QStringList& ids)
{
    const qsizetype from = 0;
    const qsizetype count = ids.size();
    std::vector<ReadAhead> out(static_cast<size_t>(count));
    std::vector<const std::string*> texts(static_cast<size_t>(count), nullptr);
    std::vector<const StoredBlock*> held(static_cast<size_t>(count), nullptr);
    for (qsizetype i = 0; i < count; ++i) {
        const StoredBlock* stored = store.blocks.find(ids[from + i]);
        if (stored && stored->isEncoded())
            texts[size_t(i)] = &stored->encoded();
        else
            held[size_t(i)] = stored;
    }
    const unsigned threads = count < kBlocksPerThread
                                 ? 1u
                                 : std::clamp(std::thread::hardware_concurrency(), 1u,
                                              unsigned(std::min<qsizetype>(kMaxThreads, count / kBlocksPerThread)));
    auto readRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (texts[i]) {
                out[i].block = fieldsOf(*texts[i]);
                if (out[i].block && !isCanvas(out[i].block->type))
                    out[i].written = MarkdownBlockWriter::standalone(*out[i].block);
            }
    };
    if (threads <= 1) {
        readRange(0, out.size());
    } else {
        std::vector<std::thread> workers;
        const size_t step = (out.size() + threads - 1) / threads;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(readRange, std::min(out.size(), t * step), std::min(out.size(), (t + 1) * step));
        readRange(0, std::min(out.size(), step));
        for (std::thread& worker : workers)
            worker.join();
    }
    for (size_t i = 0; i < out.size(); ++i)
        if (held[i])
            out[i].block = decodedBlock(*held[i]);
    return out;
}

} // namespace

MarkdownExport::MarkdownExport(const WorkspaceStore& store, const QString& pageId, const QString& folder)
    // Absolute: links between the files are made relative to it, and a relative folder would leave its
    // own name in every link.
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
    StemPicker names;
    for (const QFileInfo& e : QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        names.reserve(e.fileName());
        if (e.fileName().endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            names.reserve(e.fileName().chopped(3));
    }
    if (!pageId.isEmpty()) {
        plan(store, pageId, QString(), names, 0);
    } else {
        for (const QString& id : store.rootPageIds)
            plan(store, id, QString(), names, 0);
    }
}

MarkdownExport::~MarkdownExport() = default;

void MarkdownExport::plan(const WorkspaceStore& store, const QString& pageId, const QString& dir, StemPicker& names,
                          int depth)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page || page->isArchived || depth > kMaxTreeDepth || m_planIndex.contains(pageId))
        return;
    const bool canvas = page->pageType == PageType::design || page->pageType == PageType::erd;
    QString stem = names.pick(page->title);
    if (canvas) {
        // Its picture takes the name with ".svg" too: neither an entry on disk nor another page's folder.
        while (names.taken(stem + QStringLiteral(".svg")))
            stem = names.pick(page->title);
        names.reserve(stem + QStringLiteral(".svg"));
    }
    m_planIndex.insert(pageId, qsizetype(m_plan.size()));
    m_plan.push_back({pageId, dir + stem + QStringLiteral(".md"), canvas});
    m_blocksTotal += page->blockIds.size();

    QStringList inside;
    for (const QString& child : page->children)
        inside << child;
    if (page->pageType == PageType::board) {
        for (const QString& columnId : page->blockIds) {
            const StoredBlock* column = store.blocks.find(columnId);
            if (!column || column->type() != BlockType::boardColumn)
                continue;
            for (const QString& cardId : column->read([](const Json& o) { return storedStringList(o, "children"); })) {
                ++m_blocksTotal;
                if (const StoredBlock* card = store.blocks.find(cardId))
                    if (auto linked = card->read([](const Json& o) { return storedString(o, "linkedPageId"); }))
                        inside << *linked;
            }
        }
    }
    if (inside.isEmpty())
        return;
    const QString subfolder = dir + stem + u'/';
    StemPicker childNames;
    for (const QFileInfo& e :
         QDir(m_folder + u'/' + subfolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        childNames.reserve(e.fileName());
        if (e.fileName().endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            childNames.reserve(e.fileName().chopped(3));
    }
    for (const QString& child : inside)
        plan(store, child, subfolder, childNames, depth + 1);
}

QString MarkdownExport::firstFile() const
{
    return m_plan.empty() ? QString() : m_folder + u'/' + m_plan.front().relativePath;
}

std::optional<QString> MarkdownExport::linkFrom(const QString& fromPath, const QString& pageId) const
{
    const auto it = m_planIndex.constFind(pageId);
    if (it == m_planIndex.constEnd())
        return std::nullopt;
    const QDir from(m_folder + u'/' + folderOf(fromPath));
    return from.relativeFilePath(m_folder + u'/' + m_plan[size_t(*it)].relativePath);
}

bool MarkdownExport::openNext(const WorkspaceStore& store)
{
    while (m_next < m_plan.size()) {
        const Planned& next = m_plan[m_next++];
        const PageModel* page = store.pages.find(next.pageId);
        if (!page || page->isArchived)
            continue;
        const QString path = m_folder + u'/' + next.relativePath;
        // Files of one folder follow each other in the plan: the folder is made once for them.
        const QString folder = m_folder + u'/' + folderOf(next.relativePath);
        if (folder != m_madeFolder) {
            if (!QDir().mkpath(folder)) {
                m_error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(QDir::cleanPath(folder));
                return false;
            }
            m_madeFolder = folder;
        }
        m_file = std::make_unique<QFile>(path);
        // NewOnly: a file that appeared since the plan is never written over.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, m_file->errorString());
            m_file.reset();
            return false;
        }
        m_currentPath = next.relativePath;
        m_pendingBlocks = page->blockIds;
        m_pendingAt = 0;
        m_board = page->pageType == PageType::board;
        const QString from = m_currentPath;
        m_writer =
            std::make_unique<MarkdownBlockWriter>([this, from](const QString& id) { return linkFrom(from, id); });
        // The title the file's name cannot hold, and the icon, open the file (before a board's marker).
        // An icon the import gives the page anyway (📋 a board, 📄 any other page) is left out.
        const QString fileName = QFileInfo(next.relativePath).fileName();
        QString icon = page->icon && page->icon->type == QLatin1String("emoji") ? page->icon->value : QString();
        if (icon == (page->pageType == PageType::board ? QStringLiteral("📋") : QStringLiteral("📄")))
            icon.clear();
        m_buffer += markdownFrontMatter(page->title, fileName.chopped(3), icon);
        if (m_board)
            m_writer->appendRaw(m_buffer, kBoardMarker);
        if (next.canvas)
            appendPicture(store, next, page->title);
        return true;
    }
    return false;
}

void MarkdownExport::appendPicture(const WorkspaceStore& store, const Planned& planned, const QString& title)
{
    QString missing;
    if (!m_pictureMaker) {
        missing = QStringLiteral("이 내보내기는 캔버스를 그림으로 만들지 않습니다.");
    } else {
        const Picture picture = m_pictureMaker(store, planned.pageId);
        const QString relative = planned.relativePath.chopped(3) + QStringLiteral(".svg");
        QFile file(m_folder + u'/' + relative);
        if (picture.svg.isEmpty()) {
            missing = picture.refusal.isEmpty() ? QStringLiteral("그림을 만들 수 없습니다.") : picture.refusal;
        } else if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The page's text still goes out; only the picture is missing, and the file says so.
            missing = QStringLiteral("그림 파일을 쓸 수 없습니다: %1 (%2)").arg(file.fileName(), file.errorString());
        } else if (file.write(picture.svg) != picture.svg.size() || !file.flush()) {
            missing = QStringLiteral("그림 파일을 쓸 수 없습니다: %1 (%2)").arg(file.fileName(), file.errorString());
            file.remove(); // made by this export: no half picture is left
        } else {
            QString alt = title;
            alt.replace(u'\n', u' ');
            m_writer->appendRaw(m_buffer,
                                (QStringLiteral("![") + markdownInline(alt, false) + QStringLiteral("](<") +
                                 markdownDestination(relative.mid(folderOf(relative).size())) + QStringLiteral(">)"))
                                    .toStdString());
            return;
        }
    }
    m_writer->appendRaw(
        m_buffer, (QStringLiteral("그림을 내보내지 못했습니다: ") + markdownInline(missing, false)).toStdString());
}

bool MarkdownExport::flush(bool force)
{
    if (!m_file || (!force && m_buffer.size() < kFlushBytes))
        return true;
    if (m_file->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size())) {
        m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    m_buffer.clear();
    return true;
}

bool MarkdownExport::finishFile()
{
    if (!flush(true))
        return false;
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    m_file.reset();
    m_writer.reset();
    ++m_filesWritten;
    return true;
}

bool MarkdownExport::writeSome(const WorkspaceStore& store, qsizetype blockBudget)
{
    if (m_error)
        return false;
    // The blocks this call will write, read ahead together across the pages they belong to (a page
    // often holds too few to share out).
    QStringList ahead;
    if (m_file)
        ahead = m_pendingBlocks.mid(m_pendingAt, blockBudget);
    for (size_t k = m_next; k < m_plan.size() && ahead.size() < blockBudget; ++k)
        if (const PageModel* page = store.pages.find(m_plan[k].pageId); page && !page->isArchived)
            ahead += page->blockIds.mid(0, blockBudget - ahead.size());
    std::vector<ReadAhead> read = decodedBlocks(store, ahead);
    // The loop below meets the blocks in the order they were read ahead; one out of step (a page
    // that changed meanwhile) is read where it is met.
    qsizetype readAt = 0;

    while (blockBudget > 0) {
        if (!m_file && !openNext(store))
            return false;
        const qsizetype count = std::min<qsizetype>(blockBudget, m_pendingBlocks.size() - m_pendingAt);
        for (qsizetype i = 0; i < count; ++i) {
            const QString& id = m_pendingBlocks[m_pendingAt + i];
            ReadAhead taken;
            if (readAt < ahead.size() && ahead[readAt] == id) {
                taken = std::move(read[size_t(readAt++)]);
            } else if (const StoredBlock* stored = store.blocks.find(id)) {
                taken.block = decodedBlock(*stored);
            }
            const std::optional<BlockModel>& block = taken.block;
            ++m_blocksWritten;
            if (!block || isCanvas(block->type))
                continue; // a canvas goes as a picture, not as text
            m_writer->append(m_buffer, *block, taken.written ? &*taken.written : nullptr);
            if (m_board && block->type == BlockType::boardColumn) {
                // A board: a section per column listing its cards, each a link to its page when it has one.
                for (const QString& cardId : block->children) {
                    const StoredBlock* cardStored = store.blocks.find(cardId);
                    const std::optional<BlockModel> card = cardStored ? decodedBlock(*cardStored) : std::nullopt;
                    ++m_blocksWritten;
                    if (!card)
                        continue;
                    QString title = card->text;
                    title.replace(u'\n', u' ');
                    const auto target =
                        card->linkedPageId ? linkFrom(m_currentPath, *card->linkedPageId) : std::nullopt;
                    const QString label = target ? u'[' + markdownInline(title, false) + QStringLiteral("](") +
                                                       markdownDestination(*target) + u')'
                                                 : markdownInline(title, card->emoji.isEmpty());
                    m_writer->appendListItem(m_buffer, QStringLiteral("- ") +
                                                           (card->emoji.isEmpty() ? QString() : card->emoji + u' ') +
                                                           label);
                }
            }
            if (!flush(false))
                return false;
        }
        m_pendingAt += count;
        blockBudget -= count;
        if (m_pendingAt >= m_pendingBlocks.size() && !finishFile())
            return false;
    }
    return m_error ? false : (m_file || m_next < m_plan.size());
}

bool MarkdownExport::writeAll(const WorkspaceStore& store)
{
    while (writeSome(store, 4096)) {
    }
    return !m_error;
}

} // namespace ondrel
