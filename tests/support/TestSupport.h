#pragma once

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class QWidget;

namespace TestSupport {

// A fresh APPDATA for one test: the data folder becomes <tmp>/Vantorel.
// Restores the previous APPDATA when it goes out of scope.
class ScopedAppData {
public:
    ScopedAppData();
    ~ScopedAppData();
    QString path() const { return m_dir.path(); }
    QString dataFolder() const { return m_dir.path() + QStringLiteral("/Vantorel"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Where tests keep what a person should look at (screenshots): build/artifacts.
QString artifactsFolder();

// Saves a picture of the widget as it is on screen into the artifacts folder.
QString saveScreenshot(QWidget *widget, const QString &name);

// What the X server shows of a top-level window, its frame included: a grab
// of the screen, so native child windows (video, browsers) show as they are.
QImage grabScreen(QWidget *window);
// The same, saved into the artifacts folder; returns the path.
QString saveScreenGrab(QWidget *window, const QString &name);

// The share of a widget's pixels that the screen shows as its window paints
// them there: low when something covers the widget, when it is not where the
// window has it, or when the screen has not drawn it.
double shownShare(QWidget *widget);
// The visible controls (buttons, boxes, sliders, captions) in a window or a
// part of one that the screen does not show where they stand, each as
// "class name: share".
QStringList controlsNotShown(QWidget *area, double least = 0.9);

// Runs a command and returns its standard output; empty on failure.
QString runCommand(const QString &program, const QStringList &args, int timeoutMs = 10000);

// Lets the event loop run for `ms`, in steps of 10 ms.
void runFor(int ms);

// Runs `act` on the first modal window of type T that comes up, as soon as
// it shows (it may block there: the polling has stopped by then).
template <typename T>
void whenShown(QObject *context, std::function<void(T *)> act)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start(20);
}

} // namespace TestSupport
