#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace TestSupport {

ScopedAppData::ScopedAppData()
    : m_previous(qgetenv("APPDATA")), m_hadPrevious(qEnvironmentVariableIsSet("APPDATA"))
{
    qputenv("APPDATA", m_dir.path().toLocal8Bit());
}

ScopedAppData::~ScopedAppData()
{
    if (m_hadPrevious)
        qputenv("APPDATA", m_previous);
    else
        qunsetenv("APPDATA");
}

QString artifactsFolder()
{
    const QString dir = QStringLiteral(VANTOREL_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir;
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString path = artifactsFolder() + u'/' + name;
    widget->grab().save(path);
    return path;
}

QImage grabScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect frame = window->frameGeometry();
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

QString saveScreenGrab(QWidget *window, const QString &name)
{
    const QString path = artifactsFolder() + u'/' + name;
    grabScreen(window).save(path);
    return path;
}

QString runCommand(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace TestSupport
