#pragma once

#include <QFrame>

namespace ondrel {

// The rounded card every dialog of the app is drawn on: theme background, 1 px border, soft shadow.
class Panel : public QFrame
{
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr, int radius = 12);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
};

} // namespace ondrel
