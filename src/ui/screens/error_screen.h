#pragma once

#include "theme/app_theme.h"

#include <QWidget>

class QLabel;

namespace ondrel {

// Shown instead of the main screen when the workspace store cannot be opened.
class ErrorScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorScreen(QWidget* parent = nullptr);
    void setFailure(const QString& title, const QString& reason);

signals:
    void quitRequested();

protected:
    // Enter and Esc close, as the only button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme(const AppTheme& theme);
    QLabel* m_title;
    QLabel* m_reason;
};

} // namespace ondrel
