// The web and YouTube panels with their browsers on the stage, and the
// whiteboard, forwarded to their subsystems.
#include "Quillmar_frm.h"

#include "media/WebPanels.h"
#include "media/Whiteboard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

void Quillmar_frm::buildWebPanels()
{
    m_web = new WebPanels(*PicWeb, *yt_pic, [this] { return CtrlKey(); }, this);
}

void Quillmar_frm::buildWhiteboard()
{
    m_whiteboard = new Whiteboard(*textBoard_txt, *textBoard_pic, this);
}

void Quillmar_frm::navigateStartPages()
{
    // The browser engine takes a good part of a second to start: the window
    // is drawn first, and the browsers are made and sent to their pages right
    // after its first paint (or as soon as the event loop runs when the
    // window is not on the screen).
    m_browsersDue = true;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || m_painted)
            startBrowsers();
    });
}

void Quillmar_frm::startBrowsers()
{
    if (!m_browsersDue)
        return;
    m_browsersDue = false;
    makeBrowsers();
    m_web->navigateStartPages();
    if (afterBrowsers)
        afterBrowsers();
}

void Quillmar_frm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_painted)
        return;
    m_painted = true;
    // Queued: the picture reaches the screen before the engine starts.
    if (m_browsersDue)
        QTimer::singleShot(0, this, [this] { startBrowsers(); });
}

void Quillmar_frm::makeBrowsers()
{
    if (m_webBrowser1 || !browserFactory)
        return;
    // Each browser fills its holder, whatever rectangle the window mode gives it.
    const auto make = [this](QWidget *holder) {
        std::unique_ptr<Browser> browser = browserFactory(holder);
        if (browser) {
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(browser->surface());
            browser->surface()->setGeometry(holder->rect());
        }
        return browser;
    };
    m_webBrowser1 = make(WebBrowser1);
    m_webBrowser2 = make(WebBrowser2);
    m_web->attachBrowsers(m_webBrowser1.get(), m_webBrowser2.get());
    // A browser's native window is made after the camera window's and would
    // lie on top of it; the camera window and the icons go back in front.
    VideoCap1_back->raise();
    cam_icon_trans->raise();
    cam_icon_trans_s->raise();
}

QTimer &Quillmar_frm::Timer1()
{
    return m_web->Timer1;
}

bool Quillmar_frm::CtrlKey() const
{
    // The key's state now, not as of the last event handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

