#pragma once

#include "theme/app_theme.h"

#include <QWidget>

class QLabel;

namespace ondrel {

// The rounded gradient tile with the product's initial, used on the loading screen and as the
// sidebar logo's fallback.
class LogoTile final : public QWidget
{
    Q_OBJECT
public:
    explicit LogoTile(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small indeterminate circular spinner in the theme's accent.
class Spinner final : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_angle = 0;
    int m_timer = 0;
};

class LoadingScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingScreen(QWidget* parent = nullptr);

private:
    void applyTheme(const AppTheme& theme);
    QLabel* m_name;
};

} // namespace ondrel
