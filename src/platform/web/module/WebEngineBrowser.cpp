// The browser control on Qt WebEngine, built as a module of its own that the
// program loads once its main window is on the screen (WebEngineLoader.cpp):
// the engine's libraries and its OpenGL context cost more than the rest of
// the start-up together.
#include "platform/web/Browser.h"

#include <QEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace {

class WebEngineBrowser;

// Keeps the view's own window as large as the container that shows it. The
// container sizes the embedded window, yet the widget in that window (and
// with it the page) kept the size it was made with, 100 x 30 in a corner of
// its holder, until a later layout happened to resize it.
class FollowContainer : public QObject {
public:
    FollowContainer(QWidget *container, QWidget *host) : QObject(container), m_container(container), m_host(host)
    {
        container->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_container && m_host
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        const QRect wanted(QPoint(0, 0), m_container->size());
        if (m_host->geometry() != wanted)
            m_host->setGeometry(wanted);
    }

    QWidget *m_container;
    QPointer<QWidget> m_host;
};

// The page of one view: it asks its browser before opening a window and
// keeps the page's dialog boxes away while the browser is silent.
class Page : public QWebEnginePage {
public:
    Page(WebEngineBrowser &browser, QObject *parent) : QWebEnginePage(parent), m_browser(browser) {}

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &origin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    WebEngineBrowser &m_browser;
};

class WebEngineBrowser : public Browser {
public:
    // A browser on the stage draws through OpenGL. Its view lies in a window
    // of its own, embedded in `parent`: a texture-drawn child would make Qt
    // re-create the native window of the top-level it joins, so the main
    // window would blink and change its window id.
    explicit WebEngineBrowser(QWidget *parent, bool ownWindow = false) : m_ownsView(!ownWindow)
    {
        if (ownWindow) {
            m_view = new QWebEngineView;
            // A window a page opened lives until the user closes it.
            m_view->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(m_view, &QObject::destroyed, [this] { delete this; });
        } else {
            m_host = new QWidget;
            m_host->setObjectName(QStringLiteral("browserWindow"));
            m_view = new QWebEngineView(m_host);
            auto *layout = new QVBoxLayout(m_host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_view);
            // The page's surface is a texture-drawn child; Qt would re-create
            // a window made for plain painting once it joins, and the
            // container would be left with the old one. A texture-drawn
            // child from the start gives the window its OpenGL surface.
            (new QOpenGLWidget(m_host))->hide();
            m_host->winId();
            m_surface = QWidget::createWindowContainer(m_host->windowHandle(), parent);
            m_surface->setObjectName(QStringLiteral("browserSurface"));
            // A native container keeps the view's window inside its own, so
            // it stacks with the holder's native siblings; otherwise it would
            // lie on top of everything in the top-level.
            m_surface->setAttribute(Qt::WA_NativeWindow);
            m_surface->setFocusProxy(m_view);
            new FollowContainer(m_surface, m_host);
        }
        m_view->setPage(new Page(*this, m_view));
    }
    ~WebEngineBrowser() override
    {
        // The embedded window goes with its widget, before the container that shows it.
        if (m_ownsView) {
            delete m_host.data();
            delete m_surface.data();
        }
    }

    QWidget *widget() override { return m_view; }
    QWidget *surface() override { return m_surface ? m_surface.data() : m_view.data(); }

    void Navigate(const QString &address) override
    {
        // As typed: "example.org" means a web address, not a file beside us.
        m_view->load(QUrl::fromUserInput(address));
    }
    void GoBack() override { m_view->back(); }
    void GoForward() override { m_view->forward(); }
    void Stop() override { m_view->stop(); }

    void setBodyZoom(const QString &zoom, std::function<void(bool)> done) override
    {
        // The text goes into the script as a string literal, never as code.
        QString literal = zoom;
        literal.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        const QString script = QStringLiteral("(function(){ if (!document.body) return false;"
                                              " document.body.style.zoom = '%1'; return true; })()")
                                   .arg(literal);
        QPointer<QWebEngineView> view = m_view;
        m_view->page()->runJavaScript(script, [view, done](const QVariant &result) {
            if (view && done)
                done(result.toBool());
        });
    }

    void setSilent(bool silent) override { m_silent = silent; }
    bool Silent() const override { return m_silent; }

    bool askNewWindow() { return newWindowAllowed(); }

private:
    QPointer<QWidget> m_host;      // the view's own window, for a browser on the stage
    QPointer<QWidget> m_surface;   // the container that shows m_host in the parent
    QPointer<QWebEngineView> m_view;
    bool m_ownsView;
    bool m_silent = false;
};

QWebEnginePage *Page::createWindow(WebWindowType)
{
    if (!m_browser.askNewWindow())
        return nullptr;
    auto *opened = new WebEngineBrowser(nullptr, true);
    opened->widget()->resize(1024, 768);
    opened->widget()->show();
    return static_cast<QWebEngineView *>(opened->widget())->page();
}

void Page::javaScriptAlert(const QUrl &origin, const QString &msg)
{
    if (!m_browser.Silent())
        QWebEnginePage::javaScriptAlert(origin, msg);
}

bool Page::javaScriptConfirm(const QUrl &origin, const QString &msg)
{
    return !m_browser.Silent() && QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool Page::javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue, QString *result)
{
    return !m_browser.Silent() && QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
}

} // namespace

// The module's entry points, looked up by name by the loader.
extern "C" Q_DECL_EXPORT void vantorel_prepareWebEngine()
{
    // Chromium's sandbox refuses to run as root; users are never root, but
    // a program started as root (a test run in a container) still gets its
    // browser. It must be set before the first view starts the engine.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The OpenGL context the engine shares its pictures through; made now,
    // after start-up, rather than with the application object.
    QtWebEngineQuick::initialize();
}

extern "C" Q_DECL_EXPORT Browser *vantorel_createWebEngineBrowser(QWidget *parent)
{
    return new WebEngineBrowser(parent);
}
