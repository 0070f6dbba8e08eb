// The web and YouTube panels on fake browsers: the browsing bar, page zoom,
// the address box, new windows, silent mode, the player page's address and
// the video box's placeholder.
#include "media/WebPanels.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/fakes/web/FakeBrowser.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The web panels joined to two fake browsers, which note the calls they get. The panels object is
// declared after the widgets and browsers it uses, so it is built last and destroyed first.
struct Panels {
    QWidget PicWeb;
    QWidget yt_pic;
    // Stands for the Ctrl key. The lambda reads it at each call, so a test can change it between
    // two requests.
    bool ctrl = false;
    FakeBrowser web;
    FakeBrowser youtube;
    WebPanels panels{PicWeb, yt_pic, [this] { return ctrl; }};
    Panels() { panels.attachBrowsers(&web, &youtube); }
};

} // namespace

class TestWebPanels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other tests. The start page and player addresses expected
    // below are built on this host name.
    void initTestCase() { qputenv("VANTOREL_SERVICE_HOST", "service.test"); }
    void design();
    void browsingBar_data();
    void browsingBar();
    void zoom_data();
    void zoom();
    void zoomWithoutBodyKeepsLabel();
    void zoomStepsBeforeThePageAnswers();
    void addressBoxEnter_data();
    void addressBoxEnter();
    void newWindow();
    void silentOnceForWebBrowserOnly();
    void startPages();
    void playerAddress_data();
    void playerAddress();
    void youtubeButtonAndHiddenCommand();
    void placeholder_data();
    void placeholder();
    void beforeTheBrowsersJoin();
};

void TestWebPanels::design()
{
    Panels p;
    QCOMPARE(p.panels.web_TB->keys(), (QStringList{"go", "", "back", "stop", "forward", "", "zoomin", "zoomout"}));
    QStringList tips;
    // buttonDesign counts from 1, unlike the key list. The entries with an empty key have an empty
    // tip as well, so the two lists line up.
    for (int i = 1; i <= p.panels.web_TB->buttonCount(); ++i)
        tips << p.panels.web_TB->buttonDesign(i).toolTip;
    QCOMPARE(tips, (QStringList{"Go", "", "Back", "Stop", "Forward", "", "Zoom in", "Zoom out"}));
    QCOMPARE(p.panels.asxToolbar1->keys(), QStringList{"youtube"});
    QCOMPARE(p.panels.Label24->text(), QString("100%"));
    // The zoom label and the second play button lie below the visible panels.
    QVERIFY(p.panels.Label24->geometry().top() >= 65);
    QVERIFY(p.panels.Command3->geometry().top() >= 73);
    // Every button can be reached inside the visible panels.
    p.PicWeb.resize(249, 65);
    p.yt_pic.resize(249, 73);
    p.PicWeb.show();
    p.yt_pic.show();
    for (asxToolbar *bar : {p.panels.web_TB, p.panels.asxToolbar1})
        for (const QString &key : bar->keys())
            if (!key.isEmpty()) {
                // Translates the button's corner into its panel's coordinates, which needs the
                // panels resized and shown first so that the layout is in place.
                const QRect r(bar->buttonWidget(key)->mapTo(bar->parentWidget(), QPoint(0, 0)),
                              bar->buttonWidget(key)->size());
                // The lower height of 65 serves for both panels: a button that fits in it also
                // fits in the YouTube panel's 73.
                QVERIFY2(QRect(0, 0, 249, 65).contains(r), qPrintable(key));
            }
    QCOMPARE(p.panels.Timer1.interval(), 5);
    // Building the panels and joining the browsers does not start the timer; a test that needs the
    // tick starts it or calls the handler.
    QVERIFY(!p.panels.Timer1.isActive());
}

void TestWebPanels::browsingBar_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("calls");
    // "go" opens this fixed address whatever the address box holds; typed addresses go out through
    // the Enter key instead.
    QTest::newRow("go") << "go" << QStringList{"navigate:www.google.com"};
    QTest::newRow("back") << "back" << QStringList{"back"};
    QTest::newRow("forward") << "forward" << QStringList{"forward"};
    QTest::newRow("stop") << "stop" << QStringList{"stop"};
    // No button has this key, and it must pass without a call to the browser.
    QTest::newRow("unknown") << "home" << QStringList{};
}

void TestWebPanels::browsingBar()
{
    QFETCH(QString, key);
    QFETCH(QStringList, calls);
    Panels p;
    p.panels.web_TB->click(key);
    QCOMPARE(p.web.calls, calls);
    QVERIFY(p.youtube.calls.isEmpty());
}

void TestWebPanels::zoom_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("lastZoom");
    QTest::addColumn<int>("zooms");
    // One step is 10 points from a start of 100%. The limits are 150% and 30%, so five steps in or
    // seven out (100 - 70 = 30) are the most that count; a further click sends the browser
    // nothing, which is why its row expects the same number of calls.
    QTest::newRow("one in") << QStringList{"zoomin"} << "110%" << "110%" << 1;
    QTest::newRow("five in reach 150") << QStringList(5, "zoomin") << "150%" << "150%" << 5;
    QTest::newRow("sixth in does nothing") << QStringList(6, "zoomin") << "150%" << "150%" << 5;
    QTest::newRow("seven out reach 30") << QStringList(7, "zoomout") << "30%" << "30%" << 7;
    QTest::newRow("eighth out does nothing") << QStringList(8, "zoomout") << "30%" << "30%" << 7;
    // 100 goes to 110, 120 and back to 110, with one browser call per click.
    QTest::newRow("in then out") << QStringList{"zoomin", "zoomin", "zoomout"} << "110%" << "110%" << 3;
}

void TestWebPanels::zoom()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, label);
    QFETCH(QString, lastZoom);
    QFETCH(int, zooms);
    Panels p;
    for (const QString &key : clicks)
        p.panels.web_TB_ButtonClick(key);
    QCOMPARE(p.panels.Label24->text(), label);
    QCOMPARE(p.web.calls.size(), zooms);
    // last() needs a non-empty list, so every row has to expect at least one zoom.
    QCOMPARE(p.web.calls.last(), "zoom:" + lastZoom);
}

void TestWebPanels::zoomWithoutBodyKeepsLabel()
{
    Panels p;
    // Without a body the page cannot take a zoom, so the label must not claim one.
    p.web.hasBody = false;
    p.panels.web_TB_ButtonClick("zoomin");
    QCOMPARE(p.panels.Label24->text(), QString("100%"));
    // The next page has a body: the step starts from the stored value again.
    p.web.hasBody = true;
    p.panels.web_TB_ButtonClick("zoomin");
    // The second click gives 110%, not 120%: the step that failed was not counted, and it left no
    // call either.
    QCOMPARE(p.web.calls, QStringList{"zoom:110%"});
}

void TestWebPanels::zoomStepsBeforeThePageAnswers()
{
    Panels p;
    // The fake now holds its answers until answerAll, like a page that is slow to reply.
    p.web.answerLater = true;
    p.panels.web_TB_ButtonClick("zoomin");
    p.panels.web_TB_ButtonClick("zoomin");
    p.panels.web_TB_ButtonClick("zoomout");
    QCOMPARE(p.panels.Label24->text(), QString("100%"));
    p.web.answerAll();
    // Steps made while answers are outstanding build on the last value asked for. Counted from the
    // label, which still says 100%, the three clicks would ask for 110%, 110% and 90%.
    QCOMPARE(p.web.calls, (QStringList{"zoom:110%", "zoom:120%", "zoom:110%"}));
    QCOMPARE(p.panels.Label24->text(), QString("110%"));
    // Answered, the next step counts from the label again.
    p.web.answerLater = false;
    p.panels.web_TB_ButtonClick("zoomin");
    QCOMPARE(p.panels.Label24->text(), QString("120%"));
}

void TestWebPanels::addressBoxEnter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("calls");
    // An empty box is still sent on as an empty address; the panel neither blocks it nor fills in
    // a default. The next rows show that text is not given a scheme or changed in other ways.
    QTest::newRow("empty box") << "" << int(Qt::Key_Return) << QStringList{"navigate:"};
    QTest::newRow("bare host as typed") << "example.org" << int(Qt::Key_Enter) << QStringList{"navigate:example.org"};
    QTest::newRow("full address") << "https://example.org/a?b=c" << int(Qt::Key_Return)
                                  << QStringList{"navigate:https://example.org/a?b=c"};
    QTest::newRow("other key types") << "example.or" << int(Qt::Key_G) << QStringList{};
}

void TestWebPanels::addressBoxEnter()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QStringList, calls);
    Panels p;
    p.panels.http_txt->setText(text);
    QTest::keyClick(p.panels.http_txt, Qt::Key(key));
    QCOMPARE(p.web.calls, calls);
    // A key other than Enter has to reach the box as ordinary typing: "example.or" plus G reads
    // "example.org".
    if (key == Qt::Key_G)
        QCOMPARE(p.panels.http_txt->text(), text + "g");
}

void TestWebPanels::newWindow()
{
    Panels p;
    // The request is answered true only while Ctrl is down at that moment. The third request shows
    // that an earlier true is not remembered.
    QVERIFY(!p.web.requestNewWindow());
    p.ctrl = true;
    QVERIFY(p.web.requestNewWindow());
    p.ctrl = false;
    QVERIFY(!p.web.requestNewWindow());
}

void TestWebPanels::silentOnceForWebBrowserOnly()
{
    Panels p;
    p.panels.Timer1.start();
    // QTRY_VERIFY keeps the event loop running while it waits, without which the timer could not
    // fire. The first tick stops the timer.
    QTRY_VERIFY(p.web.Silent());
    QVERIFY(!p.panels.Timer1.isActive());
    QVERIFY(!p.youtube.Silent());
}

void TestWebPanels::startPages()
{
    Panels p;
    p.panels.navigateStartPages();
    QCOMPARE(p.web.calls, QStringList{"navigate:http://service.test/recorderweb.php"});
    QCOMPARE(p.youtube.calls, QStringList{"navigate:http://service.test/youtubeplayer.php"});
}

void TestWebPanels::playerAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::newRow("video id") << "aqz-KE-bpKQ" << "http://h/youtubeplayer.php?v=aqz-KE-bpKQ";
    // The typed text is always the value of "v", never parsed as an address. Its own "?", "&" and
    // "#" are percent-encoded, or "t=30s" would become a parameter of the player page and "x" its
    // fragment.
    QTest::newRow("full watch address is the value of v")
        << "https://www.youtube.com/watch?v=abc&t=30s#x"
        << "http://h/youtubeplayer.php?v=https%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3Dabc%26t%3D30s%23x";
    QTest::newRow("added parameters stay inside the value") << "abc&autoplay=0&next=http://evil.test"
        << "http://h/youtubeplayer.php?v=abc%26autoplay%3D0%26next%3Dhttp%3A%2F%2Fevil.test";
    // A space becomes %20 rather than "+", and the accented letter is encoded as its two UTF-8
    // bytes, C3 and A9.
    QTest::newRow("spaces and non-ASCII") << "a b\u00e9" << "http://h/youtubeplayer.php?v=a%20b%C3%A9";
    QTest::newRow("empty") << "" << "http://h/youtubeplayer.php?v=";
}

void TestWebPanels::playerAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    // The host is passed in directly, so these rows do not depend on the environment variable.
    QCOMPARE(WebPanels::playerAddress("h", typed), address);
    // Whatever was typed comes back whole as the page's "v".
    QCOMPARE(QUrlQuery(QUrl(address)).queryItemValue("v", QUrl::FullyDecoded), typed);
}

void TestWebPanels::youtubeButtonAndHiddenCommand()
{
    Panels p;
    p.panels.yturl_txt->setText("abc");
    p.panels.asxToolbar1->click("youtube");
    p.panels.Command3->click();
    p.panels.asxToolbar1_ButtonClick("other");
    // The toolbar button and the hidden Command3 each open the same address, and the unknown key
    // opens none, which makes two calls.
    QCOMPARE(p.youtube.calls, (QStringList(2, "navigate:http://service.test/youtubeplayer.php?v=abc")));
    QVERIFY(p.web.calls.isEmpty());
}

void TestWebPanels::placeholder_data()
{
    QTest::addColumn<QString>("text");
    // The text expected right after the box gains focus; "left" is the one after it loses focus,
    // with "typed" added in between.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("placeholder cleared, restored when left empty") << "Video URL" << "" << "" << "Video URL";
    QTest::newRow("placeholder cleared, typing kept") << "Video URL" << "" << "abc" << "abc";
    QTest::newRow("design text kept") << "https://www.youtube.com/watch?v=aqz-KE-bpKQ"
                                      << "https://www.youtube.com/watch?v=aqz-KE-bpKQ" << ""
                                      << "https://www.youtube.com/watch?v=aqz-KE-bpKQ";
    // The comparison is case-sensitive, so text that merely resembles the placeholder is treated
    // as the user's own and kept.
    QTest::newRow("only the exact text") << "video url" << "video url" << "" << "video url";
    QTest::newRow("empty box gets the placeholder") << "" << "" << "" << "Video URL";
}

void TestWebPanels::placeholder()
{
    QFETCH(QString, text);
    QFETCH(QString, focused);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    Panels p;
    QLineEdit *box = p.panels.yturl_txt;
    box->setText(text);
    // Focus events are sent straight to the box, so the test needs no visible or active window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    QCOMPARE(box->text(), focused);
    // Appends to whatever the focus left there, so kept text stays and a cleared box holds only
    // the typing.
    box->setText(box->text() + typed);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
    QCOMPARE(box->text(), left);
}

void TestWebPanels::beforeTheBrowsersJoin()
{
    QWidget PicWeb, yt_pic;
    WebPanels panels(PicWeb, yt_pic, [] { return false; });
    // All handlers must do nothing harmful while there is no browser to call, since the user can
    // click before the browsers have joined.
    for (const char *key : {"go", "back", "stop", "forward", "zoomin", "zoomout"})
        panels.web_TB_ButtonClick(key);
    panels.http_txt_KeyPress(13);
    panels.asxToolbar1_ButtonClick("youtube");
    panels.Timer1_Timer();
    panels.navigateStartPages();
    QCOMPARE(panels.Label24->text(), QString("100%"));
    // The silent tick came first: the web browser is silent as it joins.
    FakeBrowser web, youtube;
    panels.attachBrowsers(&web, &youtube);
    // The tick is remembered until attachBrowsers, which applies it to the web browser only; the
    // YouTube one stays as it was.
    QVERIFY(web.Silent());
    QVERIFY(!youtube.Silent());
}

QTEST_MAIN(TestWebPanels)
#include "tst_web_panels.moc"
