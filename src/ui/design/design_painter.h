#pragma once

#include "core/design/design_spatial_index.h"
#include "design_geometry.h"
#include "design_scene_worker.h"

#include <QHash>
#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace ondrel {

struct AppTheme;

// What one frame of the design canvas shows.
struct DesignFrame
{
    const QList<DesignElement>* elements = nullptr; // bottom first
    QString selectedId;
    DesignViewport view;
    std::optional<DesignElement> preview; // the shape being drawn
    // The element being moved, resized or faded right now: everything under it and over it is kept
    // as two pictures while only it changes, so a drag step paints one element.
    QString liveId;
    quint64 revision = 0; // changes whenever anything but the live element changes
    // A wheel zoom is under way: the last full picture, scaled to the new zoom, stands in for it
    // until the wheel has rested; then a frame without this flag paints everything again.
    bool interim = false;
};

// Paints the design canvas: background, dot grid, the visible elements that reach into the area,
// the preview and the selection frame. Holds only caches; the picture depends on the frame alone.
// The background and elements are kept as one picture until the document, the pan, the zoom or
// the size changes: a frame that only moves the selection or a preview is one copy. A pan moves
// the picture and paints only the strips it uncovers; a drag keeps the layers under and over the
// live element.
class DesignPainter
{
public:
    DesignPainter();
    ~DesignPainter();

    void paint(QPainter& painter, QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& frame);
    // Forgets the layers around the live element and the text layouts.
    void dropCaches();
    // The grid of the elements by place, made again when the list or its revision changed.
    const DesignSpatialIndex& index(const QList<DesignElement>& elements, quint64 revision);
    // The topmost visible, unlocked element under a canvas point, as an index, or -1.
    int hitTest(const QList<DesignElement>& elements, quint64 revision, QPointF canvasPoint);
    // Whether the last frame was a stand-in for the full picture: the last one scaled, or a draft
    // while the full one is painted off the UI thread.
    bool lastFrameWasInterim() const { return m_interimShown; }
    // Called on the receiver's thread when a picture painted off the UI thread is done.
    void setReceiver(QObject* receiver, std::function<void()> repaint)
    {
        m_worker.setReceiver(receiver, std::move(repaint));
    }
    // Whether a full picture is being painted off the UI thread; once it is done, the next frame
    // shows it.
    bool paintingAside() const { return m_worker.pending(); }
    // Whether the full picture of this view would cost more than a frame on the UI thread: the
    // visible elements cover the area many times over.
    bool isDense(const QList<DesignElement>& elements, quint64 revision, const DesignViewport& view, QSize area);
    // The text last laid out for a text element: a prefix when the rest cannot reach the area.
    QString laidOutText(const QString& elementId) const;
    // For a picture of the whole drawing, whose area is as tall as its texts run: each text is laid
    // out up to this many characters, wherever it is.
    void setTextCap(qsizetype maxChars) { m_textCap = maxChars; }
    // What a text element covers when painted at `zoom`, in canvas units: its box's width (or its
    // widest line) and as many lines as its text takes, up to the text cap when one is set.
    QRectF textExtent(const DesignElement& element, double zoom);

    // The background and the elements of `region`, as one band of the full picture. Stops between
    // elements once the stop signal no longer holds its ticket.
    void paintScene(QPainter& painter, const QRectF& region, const AppTheme& theme,
                    const QList<DesignElement>& elements, quint64 revision, const DesignViewport& view);
    void setStopSignal(const std::atomic<quint64>* wanted, quint64 ticket)
    {
        m_stopUnless = wanted;
        m_ticket = ticket;
    }

    // The parts, public for the benchmark.
    // `region` is the part of the area to paint: elements wholly outside it are skipped.
    void paintBackground(QPainter& painter, const QRectF& region, const AppTheme& theme, const DesignViewport& view);
    void paintElements(QPainter& painter, const QRectF& region, const QList<DesignElement>& elements, qsizetype from,
                       qsizetype to, const DesignViewport& view, bool dark);
    void paintElement(QPainter& painter, const QRectF& region, const DesignElement& element, const DesignViewport& view,
                      bool dark);
    static void paintSelection(QPainter& painter, const AppTheme& theme, const DesignElement& element,
                               const DesignViewport& view);

private:
    // A text's layouts at the last few font sizes it was shown at, the newest first: a wheel turned
    // back and forth shows the same sizes again.
    struct TextLayout
    {
        QString text;
        int pixelSize = 0;
        double wrapWidth = 0;
        qsizetype maxChars = 0;
        std::shared_ptr<QTextLayout> layout;
    };
    struct TextEntry
    {
        std::vector<TextLayout> sizes;
    };
    // How many characters of a text box can show from its top down to `height` pixels below it.
    static qsizetype shownChars(int pixelSize, double wrapWidth, double height);
    QTextLayout& textLayout(const DesignElement& element, int pixelSize, double wrapWidth, qsizetype maxChars);
    const QImage& scene(QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& frame);
    const QImage& gridRow(int width, double step, double x0, const QColor& color);

    // Far out, a text a few pixels high is drawn as grey bars where its lines go, never laid out.
    static void paintTextBars(QPainter& painter, const QRectF& region, const DesignElement& element, QPointF topLeft,
                              double wrap, double pixelSize, const QColor& color);

    std::vector<char> hiddenUnder(const std::vector<int>& candidates, const QList<DesignElement>& elements,
                                  qsizetype from, qsizetype to, const QRectF& region, const DesignViewport& view);
    // The part of an element's screen box that it paints opaque all over, or an empty box.
    static QRectF solidPart(const DesignElement& element, const DesignViewport& view);
    bool stopped() const { return m_stopUnless && m_stopUnless->load(std::memory_order_relaxed) != m_ticket; }
    // A quick likeness of the picture while the full one is painted aside: boxes, ovals and lines
    // without antialiasing, texts as bars.
    void paintDraft(QPainter& painter, QSize area, const AppTheme& theme, const DesignFrame& frame);
    // Shows the full picture of a dense view, from the worker when it is done, or a stand-in and asks
    // for it. Returns false when the view is not dense and is painted here.
    bool paintDense(QPainter& painter, QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& frame);
    // The kept picture, scaled and moved to the frame's view.
    void paintScaled(QPainter& painter, QSize area, const AppTheme& theme, const DesignFrame& frame);

    QHash<QString, TextEntry> m_text;
    std::optional<qsizetype> m_textCap;
    DesignSceneWorker m_worker;
    const std::atomic<quint64>* m_stopUnless = nullptr;
    quint64 m_ticket = 0;

    DesignSpatialIndex m_index;
    const DesignElement* m_indexData = nullptr;
    qsizetype m_indexCount = -1;
    quint64 m_indexRevision = 0;
    bool m_interimShown = false;

    QImage m_gridRow;
    int m_gridRowWidth = -1;
    double m_gridRowStep = 0;
    double m_gridRowX0 = 0;
    QRgb m_gridRowColor = 0;

    // The layers under and over the live element.
    QImage m_below;
    QImage m_above;
    struct LayerKey
    {
        QString liveId;
        qsizetype index = -1;
        quint64 revision = 0;
        QPointF pan;
        double zoom = 0;
        QSize area;
        qreal dpr = 0;
        bool dark = false;
        bool operator==(const LayerKey&) const = default;
    };
    std::optional<LayerKey> m_layerKey;

    // The background and every element, while nothing is live.
    QImage m_scene;
    QImage m_spare;
    std::optional<LayerKey> m_sceneKey;
    bool m_sceneIsDraft = false; // a stand-in while the full picture is painted aside
};

// The colour a text element is drawn in: its stored colour, but the default ink follows the theme.
quint32 textInk(quint32 stored, bool dark);

// The swatch of a fully transparent colour: white with a red diagonal.
void paintTransparentSwatch(QPainter& painter, const QRectF& box, const AppTheme& theme);

} // namespace ondrel
