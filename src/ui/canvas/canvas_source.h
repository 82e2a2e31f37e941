#pragma once

#include "core/models/block_model.h"
#include "core/providers/workspace_history.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel {

class WorkspaceProvider;

// The live source of a canvas page (a diagram or a drawing): it reads the page's canvas block through
// the provider, loads again whenever the stored text is no longer the one it last loaded or wrote (an
// undo, an import, the page going), and writes the view's document back. It never writes an older
// document over a newer one, nor anything over a text it could not read.
class CanvasSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasSource)
public:
    enum class State {
        loaded,          // the stored text was read (an empty or missing block reads as an empty canvas)
        unreadable,      // the canvas's text cannot be read; starting over may write an empty one
        blockUnreadable, // a block of the page cannot be read: nothing can be shown nor written
        gone,            // the page is not there, or is of another kind
    };
    // Reads a stored text into the view's document; false, with the reason, when it cannot. `utf8` is
    // the same text as stored, when the source has it at hand (else empty).
    using Reader = std::function<bool(const QString& text, std::string_view utf8, QString* error)>;

    // `type` is the canvas block's kind (erdCanvas or designCanvas).
    CanvasSource(WorkspaceProvider& provider, const QString& pageId, BlockType type, Reader reader, QObject* parent);

    State state() const { return m_state; }
    bool canEdit() const { return m_state == State::loaded; }
    bool isUnreadable() const { return m_state == State::unreadable || m_state == State::blockUnreadable; }
    // Why the stored text could not be read.
    const QString& reason() const { return m_reason; }

    // Reads the stored text now, whatever was read before, and says `loaded`.
    void load();
    // Loads again when what is stored differs from what was last loaded or written; whether it did.
    bool reloadIfChanged();

    enum class Written { written, reloaded, refused, failed };
    // Writes the view's document as the page's canvas, as one step of the history named by `label`.
    // When the stored text is not the one last loaded or written here (someone else wrote it), theirs
    // is newer: nothing is written and the source loads again (`reloaded`). Nothing is written unless
    // the state is `loaded` (`refused`). A failure leaves the document as it was (`failed`, with
    // writeError()).
    Written write(const QString& text, const EditLabel& label);
    const QString& writeError() const { return m_writeError; }
    // After the user chose to replace an unreadable text: the view holds an empty document, and the
    // next write stores it.
    void startOver();

    // The stored text as it is now (to copy), or nothing when the block cannot be read.
    std::optional<QString> storedText() const;

signals:
    // The source read the stored text again (state() and the reader's document are new).
    void loaded();

private:
    struct Reading
    {
        State state = State::loaded;
        QString text;
    };
    // `utf8`, when given, gets the text as stored if the block was decoded for this reading.
    Reading readStored(std::string* utf8 = nullptr) const;

    WorkspaceProvider& m_provider;
    const QString m_pageId;
    const BlockType m_type;
    Reader m_reader;
    State m_state = State::gone;
    QString m_text; // the stored text last loaded or written; anything else there is newer
    QString m_reason;
    QString m_writeError;
};

} // namespace ondrel
