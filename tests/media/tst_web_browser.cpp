// The web panels on real Qt WebEngine browsers, against an HTTP server of the
// test's own on 127.0.0.1: the start pages, an address typed without scheme,
// the YouTube player's address, page zoom, refused pop-ups and silent mode.
#include "media/WebPanels.h"
#include "platform/web/Browser.h"
#include "support/PageServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <unistd.h>

namespace {

// The cast gives null unless the browser's widget is a QWebEngineView, so this is only for
// browsers made by createWebEngineBrowser.
QWebEngineView *view(Browser &b)
{
    return qobject_cast<QWebEngineView *>(b.widget());
}

// Waits for the next load to finish. The spy sees only signals emitted after it is made, so call
// this directly after the navigation, with no event loop run in between. It is false when 20
// seconds pass without a signal or when the load reports failure; the && keeps last() off an empty
// spy.
bool loaded(Browser &b)
{
    QSignalSpy spy(view(b), &QWebEngineView::loadFinished);
    return spy.wait(20000) && spy.last().at(0).toBool();
}

// Makes the asynchronous runJavaScript look synchronous by running the event loop until the
// callback sets done. If no answer comes within 10 seconds, the result is an invalid QVariant.
QVariant evaluate(Browser &b, const QString &script)
{
    QVariant result;
    bool done = false;
    view(b)->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

// Only visible views count, so a window drops out of the list once it is closed.
QList<QWebEngineView *> windowsOpened()
{
    QList<QWebEngineView *> views;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<QWebEngineView *>(w); v && v->isVisible())
            views << v;
    return views;
}

} // namespace

// The slots run in the order declared and share one server, one pair of browsers and one
// WebPanels. Page, zoom and silent mode therefore carry over from test to test, and a test that
// counts requests clears server.targets first. silent() comes last because it leaves the web
// browser silent.
class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startPagesAndPlayer();
    void addressAsTyped();
    void zoom();
    void popUps();
    void silent();

private:
    PageServer server;
    QWidget stage;
    QWidget PicWeb, yt_pic;
    std::unique_ptr<Browser> web, youtube;
    // Declared after the widgets and browsers it was given, so it is destroyed before them.
    std::unique_ptr<WebPanels> panels;
};

void TestWebBrowser::initTestCase()
{
    // Points the panels' service pages at the local server, before the panels are made.
    qputenv("VANTOREL_SERVICE_HOST", server.host().toLatin1());
    server.pages["/popup-on-load"] =
        "<html><body><script>window.open('/popup', '_blank');</script><p>opener</p></body></html>";
    // The script removes the body while the page loads, so document.body is null afterwards, as
    // zoom() needs.
    server.pages["/no-body"] =
        "<html><body><script>document.documentElement.removeChild(document.body);</script></body></html>";
    // The title keeps the answer confirm() gave, which silent() reads back.
    server.pages["/confirm"] = "<html><body><script>document.title = 'said ' + confirm('sure?');</script></body></html>";
    stage.resize(640, 360);
    web = createWebEngineBrowser(&stage);
    youtube = createWebEngineBrowser(&stage);
    web->widget()->setGeometry(0, 0, 640, 360);
    youtube->widget()->setGeometry(0, 0, 640, 360);
    stage.show();
    // The callback says Ctrl is not held, so the panels refuse new windows.
    panels = std::make_unique<WebPanels>(PicWeb, yt_pic, [] { return false; });
    panels->attachBrowsers(web.get(), youtube.get());
}

void TestWebBrowser::startPagesAndPlayer()
{
    // Made before the navigation, since the wait for the two requests runs the event loop and the
    // load could finish during it.
    QSignalSpy ytLoads(view(*youtube), &QWebEngineView::loadFinished);
    panels->navigateStartPages();
    QTRY_VERIFY_WITH_TIMEOUT(server.targets.contains("/recorderweb.php") &&
                                 server.targets.contains("/youtubeplayer.php"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(ytLoads.size() >= 1, 20000);

    // A whole watch address reaches the player page as the value of "v".
    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=abc&t=30s#later");
    panels->yturl_txt->setText(watch);
    server.targets.clear();
    panels->asxToolbar1_ButtonClick("youtube");
    QTRY_COMPARE_WITH_TIMEOUT(server.targets.size(), 1, 20000);
    // The server records only path and query, so a made-up host is put in front to let QUrl parse
    // it.
    const QUrl asked(QStringLiteral("http://h") + server.targets.first());
    QCOMPARE(asked.path(), QString("/youtubeplayer.php"));
    // Exactly one item is expected. Left unescaped, "&t=30s" would arrive as a second item and
    // "#later" would not be sent at all, as a fragment stays in the browser.
    QCOMPARE(QUrlQuery(asked).queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{"v", watch}}));
}

void TestWebBrowser::addressAsTyped()
{
    server.targets.clear();
    panels->http_txt->setText(server.host() + "/bare");
    QTest::keyClick(panels->http_txt, Qt::Key_Return);
    QVERIFY(loaded(*web));
    QCOMPARE(server.targets, QStringList{"/bare"});
    QCOMPARE(view(*web)->url().scheme(), QString("http"));

    // An empty address is no fault; the page shown stays usable.
    panels->http_txt->clear();
    panels->web_TB_ButtonClick("go");
    QTest::qWait(200);
    panels->http_txt->setText(server.host() + "/after");
    panels->web_TB_ButtonClick("go");
    QVERIFY(loaded(*web));
    QVERIFY(server.targets.contains("/after"));
}

void TestWebBrowser::zoom()
{
    web->Navigate(server.host() + "/zoom");
    QVERIFY(loaded(*web));
    // The panels count zoom steps from this label, so it is set to a known start.
    panels->Label24->setText("100%");
    panels->web_TB_ButtonClick("zoomin");
    QTRY_COMPARE(panels->Label24->text(), QString("110%"));
    QCOMPARE(evaluate(*web, "document.body.style.zoom").toString(), QString("110%"));
    // Clicked twice without waiting, from 110%: the second step must count from the 100% just
    // asked for, giving 90%, even if the label has not caught up yet.
    panels->web_TB_ButtonClick("zoomout");
    panels->web_TB_ButtonClick("zoomout");
    QTRY_COMPARE(panels->Label24->text(), QString("90%"));
    QCOMPARE(evaluate(*web, "document.body.style.zoom").toString(), QString("90%"));

    // A page without a body: the label keeps the zoom the last page took.
    web->Navigate(server.host() + "/no-body");
    QVERIFY(loaded(*web));
    QVERIFY(evaluate(*web, "document.body === null").toBool());
    // Starts as true, so that false can only have come from the callback.
    bool answered = false, applied = true;
    web->setBodyZoom("120%", [&](bool ok) {
        answered = true;
        applied = ok;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!applied);
    panels->web_TB_ButtonClick("zoomin");
    // No change is expected, so there is nothing to wait for; the pause gives a wrong update time
    // to show.
    QTest::qWait(300);
    QCOMPARE(panels->Label24->text(), QString("90%"));
}

void TestWebBrowser::popUps()
{
    const int before = int(windowsOpened().size());
    server.targets.clear();
    web->Navigate(server.host() + "/popup-on-load");
    QVERIFY(loaded(*web));
    QTest::qWait(500);
    // The missing "/popup" shows that the refused window did not even request its page.
    QCOMPARE(server.targets, QStringList{"/popup-on-load"});
    QCOMPARE(int(windowsOpened().size()), before);

    // Allowed (Ctrl held), the page gets its window.
    panels->attachBrowsers(nullptr, nullptr);
    // Set after the panels are detached, so it stands in place of their refusal. It leaves its
    // argument untouched, which lets the window open. Attaching the panels again at the end puts
    // the browsers back under them for the next test.
    web->NewWindow2 = [](bool &) {};
    web->Navigate(server.host() + "/popup-on-load");
    QTRY_VERIFY_WITH_TIMEOUT(server.targets.contains("/popup"), 20000);
    QTRY_COMPARE(int(windowsOpened().size()), before + 1);
    for (QWebEngineView *v : windowsOpened())
        v->close();
    panels->attachBrowsers(web.get(), youtube.get());
}

void TestWebBrowser::silent()
{
    // Silent, the page's question is answered "no" and no dialog waits for
    // the user (one would hold this test until it timed out).
    web->setSilent(true);
    web->Navigate(server.host() + "/confirm");
    QVERIFY(loaded(*web));
    QTRY_COMPARE_WITH_TIMEOUT(view(*web)->title(), QString("said false"), 10000);
}

int main(int argc, char **argv)
{
    // The browser engine's sandbox refuses to run as root (as CI does).
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // Made after the application, because its QWidget members cannot exist without one, and
    // destroyed before it.
    TestWebBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_browser.moc"
