#pragma once

#include "common/page_view.h"

#include <QAbstractButton>

namespace ondrel {

class BlockEditorWidget;

// The area under a page's blocks that appends a block when clicked (or Space / Enter on it). Its text
// starts `indent` px in, in line with the block texts.
class ContinueWritingButton final : public QAbstractButton
{
public:
    explicit ContinueWritingButton(QWidget* parent);
    void setIndent(int indent) { m_indent = indent; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_indent = 48;
};

// A note page: its blocks, then the area that appends a block.
class NotePageView final : public PageView
{
    Q_OBJECT
public:
    NotePageView(WorkspaceProvider& provider, const QString& pageId, QWidget* parent);
    bool showPage(const QString& pageId) override;
    BlockEditorWidget* blocks() const { return m_blocks; }

private:
    BlockEditorWidget* m_blocks;
};

} // namespace ondrel
