#pragma once

#include "../models/workspace_store.h"
#include "markdown_names.h"
#include "markdown_writer.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ondrel {

// Writes pages as Markdown files into a folder, a piece at a time, reading the store as it goes (a
// large workspace is never copied, nor held as one text). A page with subpages is its file and,
// beside it, a folder of the same name holding theirs; a board's cards with content pages are files
// in the board's folder. Names come from titles (safeFileStem), unique within their folder and never
// those of entries already on disk, so an export writes over nothing. A design or ERD page is its
// file holding a link to a picture of its drawing beside it (same name, .svg), or a line saying why
// there is none.
class MarkdownExport
{
public:
    // An SVG of a canvas page, or (when `svg` is empty) the Korean reason there is none.
    struct Picture
    {
        QByteArray svg;
        QString refusal;
    };
    // Draws the canvas page `pageId`; the core cannot draw, so its caller hands this in.
    using PictureMaker = std::function<Picture(const WorkspaceStore& store, const QString& pageId)>;

    // Plans the export of `pageId` with its subpages, or of every page in the tree when it is empty,
    // into `folder`. Pages in the trash are left out.
    MarkdownExport(const WorkspaceStore& store, const QString& pageId, const QString& folder);
    ~MarkdownExport();
    Q_DISABLE_COPY_MOVE(MarkdownExport)

    // Writes about `blockBudget` more blocks; false once everything is written or writing failed.
    // The store may change between calls: a page gone meanwhile is left out.
    bool writeSome(const WorkspaceStore& store, qsizetype blockBudget);
    // Writes everything at once.
    bool writeAll(const WorkspaceStore& store);
    // Without one, a canvas page's file says its drawing was not exported.
    void setPictureMaker(PictureMaker maker) { m_pictureMaker = std::move(maker); }

    qsizetype blocksWritten() const { return m_blocksWritten; }
    qsizetype blocksTotal() const { return m_blocksTotal; }
    qsizetype filesWritten() const { return m_filesWritten; }
    // The reason writing stopped, in Korean.
    const std::optional<QString>& error() const { return m_error; }
    // The file of the page the export was asked for (the first of the workspace's).
    QString firstFile() const;

private:
    struct Planned
    {
        QString pageId;
        QString relativePath; // "회의/주간.md"
        bool canvas = false;  // a design or ERD page: its picture goes beside it, ".svg" for ".md"
    };
    void plan(const WorkspaceStore& store, const QString& pageId, const QString& dir, StemPicker& names, int depth);
    bool openNext(const WorkspaceStore& store);
    bool finishFile();
    void appendPicture(const WorkspaceStore& store, const Planned& planned, const QString& title);
    bool flush(bool force);
    std::optional<QString> linkFrom(const QString& fromPath, const QString& pageId) const;

    QString m_folder;
    std::vector<Planned> m_plan;
    QHash<QString, qsizetype> m_planIndex;
    size_t m_next = 0;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<MarkdownBlockWriter> m_writer;
    QString m_currentPath;
    QString m_madeFolder;
    QStringList m_pendingBlocks; // of the page being written, in order
    qsizetype m_pendingAt = 0;
    bool m_board = false;
    std::string m_buffer;
    qsizetype m_blocksWritten = 0;
    qsizetype m_blocksTotal = 0;
    qsizetype m_filesWritten = 0;
    std::optional<QString> m_error;
    PictureMaker m_pictureMaker;
};

} // namespace ondrel
