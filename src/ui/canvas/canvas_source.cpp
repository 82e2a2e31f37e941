#include "canvas/canvas_source.h"
#include "core/operations/canvas_operations.h"

#include "core/providers/workspace_provider.h"

namespace ondrel {

CanvasSource::CanvasSource(WorkspaceProvider& provider, const QString& pageId, BlockType type, Reader reader,
                           QObject* parent)
    : QObject(parent), m_provider(provider), m_pageId(pageId), m_type(type), m_reader(std::move(reader))
{
    // An import replaces the whole document; the page's blocks change with an undo or when its canvas
    // block comes or goes; the page itself may go. Each time, the source loads again only if what is
    // stored is not what it last loaded or wrote.
    connect(&m_provider, &WorkspaceProvider::reset, this, &CanvasSource::reloadIfChanged);
    connect(&m_provider, &WorkspaceProvider::blocksChanged, this, [this](const QString& pageId) {
        if (pageId == m_pageId)
            reloadIfChanged();
    });
    connect(&m_provider, &WorkspaceProvider::pageTreeChanged, this, &CanvasSource::reloadIfChanged);
}

CanvasSource::Reading CanvasSource::readStored(std::string* utf8) const
{
    const PageModel* page = m_provider.store().pages.find(m_pageId);
    const PageType kind = m_type == BlockType::erdCanvas ? PageType::erd : PageType::design;
    // The page went with the document it was in: nothing is shown, and nothing written, until the
    // editor screen replaces the view.
    if (!page || page->pageType != kind)
        return {State::gone, {}};
    try {
        const auto block = m_type == BlockType::erdCanvas ? getErdCanvasBlock(m_provider.store(), m_pageId, utf8)
                                                          : getDesignCanvasBlock(m_provider.store(), m_pageId, utf8);
        return {State::loaded, block ? block->text : QString()};
    } catch (const DocumentError& e) {
        return {State::blockUnreadable, e.message()};
    }
}

void CanvasSource::load()
{
    std::string utf8;
    const Reading reading = readStored(&utf8);
    m_state = reading.state;
    m_reason.clear();
    m_text.clear();
    if (m_state == State::loaded) {
        m_text = reading.text;
        QString why;
        if (!m_reader(m_text, utf8, &why)) {
            m_state = State::unreadable;
            m_reason = why;
        }
    } else {
        if (m_state == State::blockUnreadable)
            m_reason = reading.text;
        // Nothing to read: the view holds an empty document.
        m_reader(QString(), {}, nullptr);
    }
    emit loaded();
}

bool CanvasSource::reloadIfChanged()
{
    const Reading reading = readStored();
    bool same = false;
    switch (reading.state) {
    case State::gone: same = m_state == State::gone; break;
    case State::blockUnreadable: same = m_state == State::blockUnreadable; break;
    default:
        // The same text as last loaded or written, readable or not.
        same = (m_state == State::loaded || m_state == State::unreadable) && reading.text == m_text;
        break;
    }
    if (same)
        return false;
    load();
    return true;
}

CanvasSource::Written CanvasSource::write(const QString& text, const EditLabel& label)
{
    if (!canEdit())
        return Written::refused;
    m_writeError.clear();
    try {
        const Reading reading = readStored();
        if (reading.state != State::loaded || reading.text != m_text) {
            // Someone else wrote the canvas since it was loaded here: theirs is newer, so it is shown
            // instead of being written over.
            load();
            return Written::reloaded;
        }
        if (m_type == BlockType::erdCanvas)
            updateErdCanvasData(m_provider, m_pageId, text, label);
        else
            updateDesignCanvasData(m_provider, m_pageId, text, label);
        m_text = text;
        return Written::written;
    } catch (const std::exception& e) {
        m_writeError = QString::fromUtf8(e.what());
        return Written::failed;
    }
}

void CanvasSource::startOver()
{
    if (m_state != State::unreadable)
        return;
    m_state = State::loaded;
    m_reason.clear();
}

std::optional<QString> CanvasSource::storedText() const
{
    const Reading reading = readStored();
    if (reading.state == State::blockUnreadable)
        return std::nullopt;
    return reading.text;
}

} // namespace ondrel
