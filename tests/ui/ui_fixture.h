#pragma once

#include "app_window.h"
#include "core/fake_store.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "overlay/toast.h"
#include "screens/main_screen.h"

#include <QAbstractEventDispatcher>
#include <QtTest>

// Set ONDREL_SCREENSHOTS to a folder to keep what the tests render, for a person to look at.
inline void keepScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ONDREL_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Types text as a person would: ASCII through key presses, everything else (Hangul) committed by
// the input method, as a Korean keyboard does.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(w, &commit);
        }
    }
}

// What a Korean input method does when the pointer is pressed while a syllable is composed: it
// commits the syllable into the focused field before the window hands the press to a widget.
// Armed for one press.
class CommitOnPress final : public QObject
{
public:
    CommitOnPress(QWidget* field, QString syllable) : m_field(field), m_syllable(std::move(syllable))
    {
        field->window()->windowHandle()->installEventFilter(this);
    }
    bool committed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !committed && m_field && m_field->hasFocus()) {
            committed = true;
            QInputMethodEvent commit;
            commit.setCommitString(m_syllable);
            QApplication::sendEvent(m_field, &commit);
        }
        return false;
    }

private:
    QPointer<QWidget> m_field;
    QString m_syllable;
};

// A click delivered as the platform delivers it, to the window, which finds the widget under it.
inline void clickThroughWindow(QWidget* w, std::optional<QPoint> at = std::nullopt)
{
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(top, at.value_or(w->rect().center())));
}

// Answers the file dialogs from the test.
class ScriptedFiles final : public ondrel::FileAccess
{
public:
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    std::optional<QString> folderPath;
    void chooseSavePath(const QString&, const QString&, const QString&,
                        std::function<void(std::optional<QString>)> done) override
    {
        done(savePath);
    }
    void chooseOpenPath(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        done(openPath);
    }
    void chooseFolder(const QString&, std::function<void(std::optional<QString>)> done) override { done(folderPath); }
};

// A shown window over a fake store, loaded and on its main screen.
struct UiFixture
{
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>();
    std::shared_ptr<ScriptedFiles> files = std::make_shared<ScriptedFiles>();
    std::unique_ptr<ondrel::WorkspaceProvider> provider;
    std::unique_ptr<ondrel::AppWindow> window;

    void start(const QString& theme = QString())
    {
        if (!theme.isEmpty()) {
            ondrel::WorkspaceStore s = ondrel::StorageService::createDefault();
            s.settings.theme = theme;
            state->values[ondrel::kWorkspaceKey] = ondrel::encodeWorkspace(s);
        }
        provider = std::make_unique<ondrel::WorkspaceProvider>(fakeStorage(state));
        provider->setFileAccess(files);
        window = std::make_unique<ondrel::AppWindow>(*provider);
        window->resize(1100, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy loaded(provider.get(), &ondrel::WorkspaceProvider::loaded);
        provider->initialize();
        QVERIFY(loaded.wait(5000));
        QTRY_VERIFY(window->mainScreen() && window->mainScreen()->isVisible());
        flush();
    }

    // Runs what is queued now (deferred refreshes, zero-delay timers, layouts, deferred deletes) and
    // what that queues in turn, without waiting for time to pass. Animations, saves and imports take
    // time: tests await their end state with QTRY_*.
    static void flush()
    {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        // Bounded: a running animation keeps its timer due on a slow machine.
        for (int turn = 0; turn < 50; ++turn) {
            const bool ran = loop->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!ran)
                break;
        }
        QCoreApplication::sendPostedEvents(); // what the deletions posted
    }

    // Replaces the document by `incoming` through an import, as a user bringing a file would.
    void import(const ondrel::WorkspaceStore& incoming)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("import.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(ondrel::encodeWorkspace(incoming)));
        file.close();
        files->openPath = path;
        bool imported = false;
        provider->importFromJsonFile([&](ondrel::ImportResult r) { imported = r.replaced; });
        QTRY_VERIFY(imported);
        flush();
    }

    template <typename T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }
    template <typename T = QWidget> QList<T*> findAll(const QString& name) const
    {
        return window->findChildren<T*>(name);
    }
    // Input is followed by what it queued, as it is before a person's next action.
    void click(QWidget* w, std::optional<QPoint> at = std::nullopt) const
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.value_or(w->rect().center()));
        flush();
    }
    // A person's click: the pointer moves onto the widget first.
    void moveAndClick(QWidget* w) const
    {
        QVERIFY(w);
        // From a corner, so the pointer really moves even when it already stood at the centre.
        QTest::mouseMove(w, QPoint(0, 0));
        QTest::mouseMove(w, w->rect().center());
        click(w);
    }
    // What the toast shown now says, or nothing.
    QString toast() const
    {
        ondrel::OverlayHost* host = ondrel::OverlayHost::of(window.get());
        return host && host->activeToast() ? host->activeToast()->message() : QString();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(k), mods);
        flush();
    }
};
