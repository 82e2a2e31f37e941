#pragma once

#include "common/page_view.h"
#include "core/design/design_document.h"
#include "core/providers/workspace_history.h"
#include "design_geometry.h"

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace ondrel {

class CanvasSource;
class DesignCanvas;
class DesignLayerList;
class DesignPropertiesPanel;
class DesignToolbar;
class Panel;
class UnreadableNotice;

// A design page: the layer list on the left, the toolbar above the canvas, and the properties panel
// on the right while an element is selected. The view keeps the live drawing, a DesignDocument: its
// CanvasSource loads it from the page's canvas block when the view is made and again when the stored
// text changes under it (an undo, an import), so it never writes an older document over a newer one;
// the view writes the whole document back after every change. A stored text it cannot read is shown
// as such and never overwritten until the user chooses to start over.
class DesignContentWidget final : public PageView
{
    Q_OBJECT
public:
    DesignContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent);
    ~DesignContentWidget() override;

    const QList<DesignElement>& elements() const { return m_document.elements(); }
    const QString& selectedId() const { return m_selectedId; }
    // The first element with the selected id, or nullptr.
    const DesignElement* selectedElement() const;
    DesignTool tool() const { return m_tool; }
    bool spaceHeld() const { return m_spaceHeld; }
    // The stored drawing could not be read: nothing is saved until the user starts over.
    bool isUnreadable() const;
    const QString& unreadableReason() const;
    // Whether changes can be made and saved: the drawing was read and the page is there.
    bool canEdit() const;
    CanvasSource* source() const { return m_source; }

    DesignCanvas* canvas() const { return m_canvas; }
    DesignToolbar* toolbar() const { return m_toolbar; }
    DesignLayerList* layerList() const { return m_layers; }
    DesignPropertiesPanel* propertiesPanel() const;

    void setTool(DesignTool tool);
    // Selects the element with `id` (none for a null id). The tool stays.
    void select(const QString& id);
    // Applies an operation of the document to the selected element (given its id), shows it and saves;
    // nothing when none is selected. Changes of one `gesture` (a name typed, one drag of a slider)
    // within 1.5 s are one step of the history; without a gesture each change is a step of its own.
    void updateEl(const std::function<bool(DesignDocument&, const QString&)>& change,
                  const QString& gesture = QString());
    // Removes every element with the selected id, clears the selection and saves.
    void deleteSelected();
    void toggleVisible(const QString& id);
    // Appends a new element on top, selects it, goes back to the select tool and saves.
    void addElement(const DesignElement& element);
    // Asks for a text and places it at canvas point `at`.
    void addText(QPointF at);

    // A drag moves or resizes the selected element in place without saving; the end of it saves.
    DesignElement* selectedForDrag();
    void dragChanged();
    void dragEnded(bool save, bool resized = false);
    // The element being changed continuously (a drag, the opacity slider), for the painter's layers.
    const QString& liveId() const { return m_liveId; }
    void setLive(const QString& id);
    quint64 revision() const { return m_revision; }

    // Replaces an unreadable drawing by an empty canvas, after the user said so.
    void startOver();

signals:
    // The tool, the selection or the elements changed.
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows what the source read: the drawing, or why there is none.
    void showLoaded();
    void save(const EditLabel& label);
    // What depends on the elements and the selection: the layer list, the panel and the canvas.
    void showChanges(bool structure);
    void showSelectionPanel();
    void setSpaceHeld(bool held);
    void showUnreadableNotice();

    DesignDocument m_document;
    DesignDocument m_read; // what the source read, until it is shown
    CanvasSource* m_source = nullptr;
    bool m_shown = false;
    QString m_selectedId;
    DesignTool m_tool = DesignTool::select;
    bool m_spaceHeld = false;
    bool m_tookFocus = false;
    QString m_liveId;
    quint64 m_revision = 0;

    DesignLayerList* m_layers;
    DesignToolbar* m_toolbar;
    DesignCanvas* m_canvas;
    QWidget* m_canvasColumn;
    QPointer<DesignPropertiesPanel> m_panel;
    QPointer<UnreadableNotice> m_notice;
};

} // namespace ondrel
