/*
 * Helpers for widget tests: they swap an environment variable, save pictures, compare what a
 * window paints with what the screen shows, run commands and wait. The screen check flows from
 * controlsNotShown, which picks the controls worth testing, through shownShare, which compares
 * pixels, to underNeighbour, which decides whose picture counts where controls overlap. Both
 * picture savers write into the folder artifactsFolder creates. APPDATA belongs to the whole
 * process, so ScopedAppData objects must be destroyed in reverse order of creation for the first
 * value to come back.
 */
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace TestSupport {

// The old value is read in the initialisers, before the body overwrites it. The separate flag is
// needed because qgetenv returns an empty array both for an unset variable and for an empty one.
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

namespace {

// A label counts only when it has text, so spacer or picture labels are not checked.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || (qobject_cast<const QLabel *>(w) && !static_cast<const QLabel *>(w)->text().isEmpty());
}

// Window coordinates let widgets with different parents be intersected.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Whether a neighbouring control lies over the widget's edge at this point:
// design rectangles of buttons in a row overlap by a pixel or two. A control
// lying over more of it is a fault.
bool underNeighbour(QWidget *widget, QWidget *hit)
{
    // Climbs from the deepest child at the point. Reaching the widget itself or one of its
    // ancestors first means no neighbour is there; otherwise the first control met decides.
    for (QWidget *c = hit; c && c != widget->window(); c = c->parentWidget()) {
        if (c == widget || c->isAncestorOf(widget))
            return false;
        if (isControl(c)) {
            const QRect overlap = inWindow(c).intersected(inWindow(widget));
            // The thinner side of the overlap decides: 2 by 30 pixels is tolerated, 20 by 30 is
            // not.
            return std::min(overlap.width(), overlap.height()) <= 3;
        }
    }
    return false;
}

} // namespace

double shownShare(QWidget *widget)
{
    QWidget *top = widget->window();
    const QPoint origin = widget->mapTo(top, QPoint(0, 0));
    // The widget's own picture where it paints fully, the window's elsewhere:
    // a plain widget lying over it shows in the window's picture but not in
    // the widget's, and the window has the widget's soft edges over the
    // right background.
    QImage own = top->grab(QRect(origin, widget->size())).toImage().convertToFormat(QImage::Format_RGB32);
    // Alpha is kept here so that only fully opaque pixels replace the window's.
    const QImage self = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (self.size() == own.size()) {
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb c = self.pixel(x, y);
                if (qAlpha(c) == 255 && !underNeighbour(widget, top->childAt(origin + QPoint(x, y))))
                    own.setPixel(x, y, c);
            }
    }
    const QPoint global = widget->mapToGlobal(QPoint(0, 0));
    const QImage shown = widget->screen()
                             ->grabWindow(0, global.x(), global.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Also keeps an empty picture from causing a division by zero below.
    if (own.size() != shown.size() || own.isNull())
        return 0;
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            // Adds 1 when the summed channel differences stay below 24: 10+8+5 matches, 8+8+8 does
            // not.
            same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
        }
    return double(same) / (own.width() * own.height());
}

QStringList controlsNotShown(QWidget *area, double least)
{
    QStringList faults;
    int checked = 0;
    QWidget *window = area->window();
    for (QWidget *w : area->findChildren<QWidget *>()) {
        if (!isControl(w) || !w->isVisible() || w->width() < 4 || w->height() < 4)
            continue;
        // A control its panel cuts off (placed below a panel's visible area
        // on purpose) is seen nowhere, whole or in part.
        QRect seen = w->rect();
        // Each ancestor up to the window clips the control, in the control's own coordinates. One
        // 24 high at y 90 in a panel 100 high keeps 10 rows, so it is skipped.
        for (QWidget *p = w->parentWidget(); p; p = p == window ? nullptr : p->parentWidget())
            seen = seen.intersected(QRect(w->mapFrom(p, QPoint(0, 0)), p->size()));
        if (seen != w->rect())
            continue;
        ++checked;
        const double share = shownShare(w);
        if (share < least)
            faults << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(w->metaObject()->className()),
                                                      w->objectName(), QString::number(share, 'f', 2));
    }
    // Without this, an area with nothing to check would return an empty list and look like a pass.
    if (!checked)
        faults << QStringLiteral("no control is seen at all");
    return faults;
}

QString runCommand(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    // False on a timeout and also when the program could not start. The second wait lets the
    // killed process end before p is destroyed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    // The clock, not a count of steps, ends the loop, so slow event handlers do not multiply the
    // wait; zero returns at once.
    while (t.elapsed() < ms)
        QTest::qWait(10);
}

} // namespace TestSupport
