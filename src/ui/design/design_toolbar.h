#pragma once

#include "common/tone_button.h"
#include "design_geometry.h"

#include <QWidget>

#include <map>

class QLabel;
class QToolButton;

namespace ondrel {

// The strip above the design canvas: the six tools, the zoom and a button that resets the view.
class DesignToolbar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit DesignToolbar(QWidget* parent);
    void showState(DesignTool tool, int zoomPercent);
    QToolButton* toolButton(DesignTool tool) const { return m_buttons.at(tool); }
    QLabel* zoomLabel() const { return m_zoom; }
    QToolButton* resetButton() const { return m_reset; }

signals:
    void toolChosen(DesignTool tool);
    void resetView();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    std::map<DesignTool, ToneToolButton*> m_buttons;
    QLabel* m_zoom;
    ToneToolButton* m_reset;
    DesignTool m_tool = DesignTool::select;
};

} // namespace ondrel
