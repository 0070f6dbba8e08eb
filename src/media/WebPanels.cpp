/*
 * Runs two small panels, one for browsing the web and one for playing a video, each with an
 * address box above a toolbar. The constructor builds the controls, while the browsers arrive
 * later through attachBrowsers, so commands test the browser pointers before using them. Toolbar
 * keys become navigation, history and zoom calls, and the event filter turns panel resizes, the
 * Return key and focus changes into handler calls. A zoom step is confirmed by a callback from the
 * page, and m_zoomAsked holds the step still waiting for it.
 */
#include "WebPanels.h"

#include "PanelArt.h"
#include "core/Settings.h"
#include "core/Units.h"
#include "platform/web/Browser.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int PanelWidth = 249;  // 3735 twips
constexpr int ZoomMin = 30;
constexpr int ZoomMax = 150;
constexpr int ZoomStep = 10;

const QString VideoPlaceholder = QStringLiteral("Video URL");

// The address box and the bar below it span the panel: the side menu may
// give a panel less than its design width (its scroll bar takes a part).
void fitToPanel(const QWidget &panel, QLineEdit *box, QWidget *bar)
{
    // A panel 249 wide gives a box of 241, with 4 pixels free on each side; the bar starts 3
    // pixels below the box's end at 28.
    box->setGeometry(4, 4, panel.width() - 8, 24);
    bar->setGeometry(0, 31, panel.width(), 32);
}

QLineEdit *addressBox(QWidget &panel, const char *name, const QString &text, const QString &accessibleName)
{
    auto *box = new QLineEdit(text, &panel);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setGeometry(4, 4, PanelWidth - 8, 24);
    box->setCursorPosition(0);  // a long design address shows its start
    QPalette pal = box->palette();
    // The grey belongs to the box, not to its first text, so a typed address is grey as well.
    pal.setColor(QPalette::Text, Qt::gray);
    box->setPalette(pal);
    return box;
}


} // namespace

WebPanels::WebPanels(QWidget &PicWeb, QWidget &yt_pic, std::function<bool()> ctrlKey, QObject *parent)
    : QObject(parent), m_ctrlKey(std::move(ctrlKey))
{
    http_txt = addressBox(PicWeb, "http_txt", QStringLiteral("www.google.com"), QStringLiteral("Web address"));
    http_txt->installEventFilter(this);

    web_TB = new asxToolbar(&PicWeb);
    web_TB->setObjectName(QStringLiteral("web_TB"));
    web_TB->setIconSize(20);
    web_TB->setButtons({
        PanelArt::button(QStringLiteral("go"), QStringLiteral("Go")),
        PanelArt::separator(),
        PanelArt::button(QStringLiteral("back"), QStringLiteral("Back")),
        PanelArt::button(QStringLiteral("stop"), QStringLiteral("Stop")),
        PanelArt::button(QStringLiteral("forward"), QStringLiteral("Forward")),
        PanelArt::separator(),
        PanelArt::button(QStringLiteral("zoomin"), QStringLiteral("Zoom in")),
        PanelArt::button(QStringLiteral("zoomout"), QStringLiteral("Zoom out")),
    });
    web_TB->setGeometry(0, 31, PanelWidth, 32);
    connect(web_TB, &asxToolbar::ButtonClick, this, [this](int, const QString &key) { web_TB_ButtonClick(key); });

    // Below the panel's visible 65 pixels: the zoom buttons' memory only.
    Label24 = new QLabel(QStringLiteral("100%"), &PicWeb);
    Label24->setObjectName(QStringLiteral("Label24"));
    Label24->setGeometry(4, 70, 60, 16);

    yturl_txt = addressBox(yt_pic, "yturl_txt", QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"),
                           QStringLiteral("Video URL"));
    yturl_txt->installEventFilter(this);

    asxToolbar1 = new asxToolbar(&yt_pic);
    asxToolbar1->setObjectName(QStringLiteral("asxToolbar1"));
    asxToolbar1->setIconSize(20);
    asxToolbar1->setButtons({PanelArt::button(QStringLiteral("youtube"), QString())});
    asxToolbar1->setShowToolTips(false);
    asxToolbar1->setGeometry(0, 31, PanelWidth, 32);
    connect(asxToolbar1, &asxToolbar::ButtonClick, this,
            [this](int, const QString &key) { asxToolbar1_ButtonClick(key); });

    // Below the panel's visible 73 pixels, out of the mouse's reach.
    Command3 = new QPushButton(&yt_pic);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAccessibleName(QStringLiteral("Play video"));
    Command3->setIcon(PanelArt::picture(QStringLiteral("youtube")));
    Command3->setGeometry(4, 96, 32, 28);
    connect(Command3, &QPushButton::clicked, this, &WebPanels::Command3_Click);

    // The panels are watched only now because a resize makes the filter use the boxes and
    // toolbars, which must exist by then.
    PicWeb.installEventFilter(this);
    yt_pic.installEventFilter(this);

    // Only the interval is set here; the timer does not run until start is called on it.
    Timer1.setInterval(5);
    connect(&Timer1, &QTimer::timeout, this, &WebPanels::Timer1_Timer);
}

// Either pointer may be null, which leaves that panel's commands without effect. The browsers are
// not owned here and must stay alive while these pointers are held.
void WebPanels::attachBrowsers(Browser *webBrowser1, Browser *webBrowser2)
{
    m_web = webBrowser1;
    m_youtube = webBrowser2;
    if (m_web) {
        m_web->NewWindow2 = [this](bool &cancel) { WebBrowser1_NewWindow2(cancel); };
        if (m_silentDue)
            m_web->setSilent(true);
    }
}

void WebPanels::navigateStartPages()
{
    const QString host = QStringLiteral("http://") + Settings::ServiceHost();
    // Each browser is tested separately, so one that is absent does not keep the other from its
    // start page.
    if (m_web)
        m_web->Navigate(host + QStringLiteral("/recorderweb.php"));
    if (m_youtube)
        m_youtube->Navigate(host + QStringLiteral("/youtubeplayer.php"));
}

void WebPanels::web_TB_ButtonClick(const QString &key)
{
    // This test covers every key below, and zoomStep relies on it when it uses m_web directly.
    if (!m_web)
        return;
    if (key == u"go")
        m_web->Navigate(http_txt->text());
    else if (key == u"back")
        m_web->GoBack();
    else if (key == u"forward")
        m_web->GoForward();
    else if (key == u"stop")
        m_web->Stop();
    else if (key == u"zoomin")
        zoomStep(ZoomStep);
    else if (key == u"zoomout")
        zoomStep(-ZoomStep);
}

// Counts from the step still waiting for an answer, or from the label when there is none. With
// "100%" shown, two quick zoom-ins ask for 110 and then 120, although the label may not have moved
// yet.
void WebPanels::zoomStep(int delta)
{
    // A step taken before the page has answered the last one counts from it.
    const int z = (m_zoomAsked ? m_zoomAsked : int(leadingNumber(Label24->text()))) + delta;
    // A step past either end is dropped, not clipped: at 150 a further zoom-in asks the page for
    // nothing.
    if (z > ZoomMax || z < ZoomMin)
        return;
    m_zoomAsked = z;
    const QString zoom = QString::number(z) + u'%';
    // The label follows only a zoom the page took, so the two stay in step.
    m_web->setBodyZoom(zoom, [self = QPointer<WebPanels>(this), z, zoom](bool applied) {
        // The answer may come after the panels are gone; the QPointer is then null and nothing is
        // touched.
        if (!self)
            return;
        if (applied)
            self->Label24->setText(zoom);
        // A late answer to 110 must not end the wait for 120, so a success clears only its own
        // step. A refusal clears it in any case, and the next step counts from the label again.
        if (self->m_zoomAsked == z || !applied)
            self->m_zoomAsked = 0;
    });
}

void WebPanels::http_txt_KeyPress(int keyAscii)
{
    // 13 is the carriage return code; the event filter passes it for both Return and the keypad's
    // Enter.
    if (keyAscii == 13 && m_web)
        m_web->Navigate(http_txt->text());
}

void WebPanels::WebBrowser1_NewWindow2(bool &cancel)
{
    // cancel is left as it came when Ctrl is down. An empty m_ctrlKey counts as Ctrl up, which
    // also avoids the exception from calling an empty std::function.
    if (!(m_ctrlKey && m_ctrlKey()))
        cancel = true;
}

void WebPanels::Timer1_Timer()
{
    // A tick before the browser exists still counts once it joins.
    m_silentDue = true;
    if (m_web)
        m_web->setSilent(true);
    // A QTimer repeats unless stopped. After this single tick, attachBrowsers uses the flag to
    // silence a browser that joins later.
    Timer1.stop();
}

// For "a?b&c" the address ends in "?v=a%3Fb%26c". The encoded bytes are plain ASCII, so fromLatin1
// loses nothing.
QString WebPanels::playerAddress(const QString &serviceHost, const QString &videoAddress)
{
    // The box's text is a value of the page's query, whatever it holds: a
    // full watch address with its own "?", "&" or "#" must not change the
    // address it is put into.
    return QStringLiteral("http://") + serviceHost + QStringLiteral("/youtubeplayer.php?v=") +
           QString::fromLatin1(QUrl::toPercentEncoding(videoAddress));
}

void WebPanels::asxToolbar1_ButtonClick(const QString &key)
{
    if (key == u"youtube" && m_youtube)
        m_youtube->Navigate(playerAddress(Settings::ServiceHost(), yturl_txt->text()));
}

void WebPanels::Command3_Click()
{
    asxToolbar1_ButtonClick(QStringLiteral("youtube"));
}

void WebPanels::yturl_txt_GotFocus()
{
    // Only the exact placeholder is removed, so a typed address survives losing and regaining the
    // focus.
    if (yturl_txt->text() == VideoPlaceholder)
        yturl_txt->clear();
}

void WebPanels::yturl_txt_LostFocus()
{
    if (yturl_txt->text().isEmpty())
        yturl_txt->setText(VideoPlaceholder);
}

bool WebPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The boxes are direct children of their panels, so the parent identifies the panel
        // without a separate pointer to it.
        if (watched == http_txt->parentWidget())
            fitToPanel(*http_txt->parentWidget(), http_txt, web_TB);
        else if (watched == yturl_txt->parentWidget())
            fitToPanel(*yturl_txt->parentWidget(), yturl_txt, asxToolbar1);
    }
    if (watched == http_txt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            http_txt_KeyPress(13);
    } else if (watched == yturl_txt) {
        if (event->type() == QEvent::FocusIn)
            yturl_txt_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            yturl_txt_LostFocus();
    }
    // No branch above consumes its event, and the base class returns false, so the boxes and
    // panels still handle everything in their usual way.
    return QObject::eventFilter(watched, event);
}
