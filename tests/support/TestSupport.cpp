#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

double shownShare(QWidget *widget)
{
    QWidget *top = widget->window();
    const QRect at(widget->mapTo(top, QPoint(0, 0)), widget->size());
    // The widget's own picture over what the window paints behind it: a
    // sibling lying over the widget shows in the window's picture, but not in
    // the widget's.
    QImage own = top->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&own);
        p.drawPixmap(0, 0, widget->grab());
    }
    const QPoint global = widget->mapToGlobal(QPoint(0, 0));
    const QImage shown = widget->screen()
                             ->grabWindow(0, global.x(), global.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (own.size() != shown.size() || own.isNull())
        return 0;
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
        }
    return double(same) / (own.width() * own.height());
}

QStringList controlsNotShown(QWidget *window, double least)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                             || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSlider *>(w)
                             || (qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->text().isEmpty());
        if (!control || !w->isVisible() || w->width() < 4 || w->height() < 4)
            continue;
        // A control its panel cuts off (placed below a panel's visible area
        // on purpose) is seen nowhere, whole or in part.
        QRect seen = w->rect();
        for (QWidget *p = w->parentWidget(); p; p = p == window ? nullptr : p->parentWidget())
            seen = seen.intersected(QRect(w->mapFrom(p, QPoint(0, 0)), p->size()));
        if (seen != w->rect())
            continue;
        const double share = shownShare(w);
        if (share < least)
            faults << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(w->metaObject()->className()),
                                                      w->objectName(), QString::number(share, 'f', 2));
    }
    return faults;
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
