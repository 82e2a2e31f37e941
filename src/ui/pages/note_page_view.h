#pragma once

#include "page_view.h"

namespace ondrel {

class BlockEditorWidget;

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
