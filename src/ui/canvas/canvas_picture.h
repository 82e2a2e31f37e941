#pragma once

#include "core/design/design_element.h"
#include "core/erd/erd_model.h"
#include "core/models/page_model.h"
#include "core/transfer/markdown_export.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace ondrel {

struct WorkspaceStore;

// Pictures of a canvas page, painted by the same code that paints the canvas on screen, in the light
// theme, without the view's grid, selection and controls, framing the drawing with a margin.
enum class PictureFormat { svg, png };

struct PictureOptions
{
    PictureFormat format = PictureFormat::svg;
    int scale = 1; // PNG pixels per canvas unit: 1 or 2
};

// Canvas units of background around the drawing's bounds.
inline constexpr double kPictureMargin = 24;
// A PNG is refused beyond these, rather than scaled down: the user asked for that scale.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 50'000'000;
// Nothing further from the origin than this is drawn on screen either: the rasteriser works in fixed
// point, and the painter cuts shapes beyond it.
inline constexpr double kMaxPictureReach = 1e6;
// A text box shows at most this many characters in a picture (its layout is what costs).
inline constexpr qsizetype kPictureTextChars = 100'000;

struct Picture
{
    QByteArray bytes;
    QSize size; // pixels of a PNG; canvas units (CSS pixels) of an SVG
};

// A picture, or the Korean reason there is none.
struct PictureOutcome
{
    std::optional<Picture> picture;
    QString refusal;
};

// Called between parts of a long picture with the share done (0 to 1); returning false stops it.
using PictureProgress = std::function<bool(double)>;

// The canvas of a design or ERD page, as read from its stored block.
struct PictureSource
{
    PageType kind = PageType::design;
    QString title;
    QList<DesignElement> elements; // a design page
    ErdCanvasData diagram;         // an ERD page
};

// The canvas of the page, or the Korean reason it cannot be drawn (no such page, another kind,
// a canvas that cannot be read).
std::optional<PictureSource> pictureSource(const WorkspaceStore& store, const QString& pageId, QString* refusal);

// Why a picture of the source cannot be made (empty, too far, too large for a PNG), or empty when it
// can: asked before a file is chosen.
QString pictureRefusal(const PictureSource& source, const PictureOptions& options);

// Safe to call on any thread, once prepareErdPainting() has run on the GUI thread for a diagram.
PictureOutcome designPicture(const QList<DesignElement>& elements, const PictureOptions& options,
                             const PictureProgress& progress = {});
PictureOutcome erdPicture(const ErdCanvasData& diagram, const PictureOptions& options,
                          const PictureProgress& progress = {});
PictureOutcome paintPicture(const PictureSource& source, const PictureOptions& options,
                            const PictureProgress& progress = {});

// The SVG of a canvas page for a Markdown export (its picture maker), or why there is none. Paints on
// the calling thread, which must be the GUI thread for an ERD page.
MarkdownExport::Picture markdownPicture(const WorkspaceStore& store, const QString& pageId);

// The name a save dialog suggests: the page's title made safe for a file name, "@2x" for a 2× PNG.
QString pictureFileName(const QString& title, const PictureOptions& options);

} // namespace ondrel
