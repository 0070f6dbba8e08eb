// The program's windows as the X server shows them, under a window manager:
// the real browsers, player and camera, screen grabs rather than widget
// grabs, and clicks sent through the X server.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "core/Units.h"
#include "app/RecorderApp.h"
#include "audio/mic_frm.h"
#include "app/frmAbout.h"
#include "drawing/DrawingBoard.h"
#include "media/CameraPanel.h"
#include "platform/sound/Beep.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/widgets/ImageBox.h"
#include "platform/x11/WindowSystem.h"
#include "media/SlidesPanel.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"
#include "recording/preview_frm.h"
#include "support/PageServer.h"
#include "support/TestSupport.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QVideoWidget>
#include <QtTest>

namespace {

using Program = RealProgram;

QString hexId(WId id)
{
    return QStringLiteral("0x") + QString::number(quint64(id), 16);
}

// What xwininfo says of the window with this caption: its id and whether it is viewable.
QPair<QString, bool> xWindowNamed(const QString &caption)
{
    const QString info = TestSupport::runCommand("xwininfo", {"-name", caption});
    const QRegularExpressionMatch m = QRegularExpression(R"(Window id: (0x[0-9a-f]+))").match(info);
    return {m.hasMatch() ? m.captured(1) : QString(), info.contains("Map State: IsViewable")};
}

// A running window manager names a check window of its own on the root, and
// the window names itself; a manager that has gone leaves the root's entry.
bool windowManagerRuns()
{
    const QRegularExpression id(R"(window id # (0x[0-9a-f]+))");
    const QRegularExpressionMatch root =
        id.match(TestSupport::runCommand("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}));
    if (!root.hasMatch())
        return false;
    const QRegularExpressionMatch self =
        id.match(TestSupport::runCommand("xprop", {"-id", root.captured(1), "_NET_SUPPORTING_WM_CHECK"}));
    return self.hasMatch() && self.captured(1) == root.captured(1);
}

// Clicks through the X server at a point of the screen.
void xClick(QPoint global)
{
    TestSupport::runCommand("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                                        "click", "1"});
}

void xDrag(QPoint from, QPoint to)
{
    TestSupport::runCommand("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()),
                                        "mousedown", "1"});
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        TestSupport::runCommand("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
        QTest::qWait(20);
    }
    TestSupport::runCommand("xdotool", {"mouseup", "1"});
}

// Clicks what the presenter sees of a widget, through the X server.
void xClickOn(QWidget *widget)
{
    QTRY_VERIFY(widget->isVisible());
    xClick(widget->mapToGlobal(widget->rect().center()));
}

// How much of a button's own picture the screen shows at its place: the
// share of its pixels that the screen grab has alike.
double shownShare(QWidget *button)
{
    const QImage own = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QWidget *top = button->window();
    const QImage screen = TestSupport::grabScreen(top).convertToFormat(QImage::Format_RGB32);
    const QPoint at = button->mapToGlobal(QPoint(0, 0)) - top->frameGeometry().topLeft();
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = screen.pixel(at.x() + x, at.y() + y);
            same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
        }
    return double(same) / (own.width() * own.height());
}

// The stage as the screen shows it.
QImage stageOnScreen(Quillmar_frm &w)
{
    const QRect r = w.stageScreenRect();
    return w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool near(QRgb a, QColor b, int tolerance = 24)
{
    return qAbs(qRed(a) - b.red()) + qAbs(qGreen(a) - b.green()) + qAbs(qBlue(a) - b.blue()) < tolerance;
}

} // namespace

class TestWindowsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneMainWindowForTheWholeRun();
    void reviewButtonsAboveTheVideo();
    void reviewPlaysAfterAWebPage();
    void cameraWindowWithoutPicture();
    void boardWorkStopsAtTheSideEdge_data();
    void boardWorkStopsAtTheSideEdge();
    void pagesFillTheStage_data();
    void pagesFillTheStage();
    void screenshots();
    void messageBoxTitlesWhole_data();
    void messageBoxTitlesWhole();

private:
    // The program on the page server's start pages, made on first use; null
    // (and the test failed) when it could not start, then and after.
    Program *pageProgram();
    // Opens the review window on the fixture package and runs `whilePlaying`
    // once the video plays; the window is closed by the caller's click.
    void review(Program &p, const std::function<void(preview_frm &)> &whilePlaying);

    QTemporaryDir m_tmp;
    QString m_package;
    QProcess m_windowManager;
    // One program for every case of pagesFillTheStage, as one presenter
    // clicks through them, on the page server's start pages.
    PageServer m_pages;
    std::unique_ptr<Program> m_pageProgram;
    bool m_pageProgramTried = false;
};

void TestWindowsOnScreen::initTestCase()
{
    if (!windowManagerRuns()) {
        m_windowManager.start("openbox", {"--sm-disable"});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox could not be started");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
    }
    // A package holding a short moving picture.
    const QString video = m_tmp.filePath("talk.wmv");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                            "-t", "4", "-c:v", "wmv2", "-b:v", "400k", video});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    m_package = m_tmp.filePath("talk.asf");
    TestSupport::runCommand("zip", {"-j", "-q", m_package, video});
    QVERIFY(QFileInfo::exists(m_package));
}

void TestWindowsOnScreen::cleanupTestCase()
{
    m_pageProgram.reset();
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
        // The manager leaves its entries on the root; the tests after this
        // one would take them for a manager that runs.
        for (const char *property : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW"})
            TestSupport::runCommand("xprop", {"-root", "-remove", QString::fromLatin1(property)});
    }
}

void TestWindowsOnScreen::review(Program &p, const std::function<void(preview_frm &)> &whilePlaying)
{
    p.w().CommonDialog1.FileName = m_package;
    p.w().asf_name_lb = m_package;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        // A failed check below must not leave the window modal.
        const auto closeAnyway = qScopeGuard([&] {
            if (p.app->reviewWindow() && p.app->reviewWindow()->isVisible())
                p.app->reviewWindow()->close();
        });
        preview_frm *r = p.app->reviewWindow();
        QVERIFY(r);
        QVERIFY(QTest::qWaitForWindowExposed(r));
        QTRY_COMPARE_WITH_TIMEOUT(r->player->playbackState(), QMediaPlayer::PlayingState, 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(r->player->position() > 300,
                                  qPrintable(QStringLiteral("status %1, position %2, error \"%3\"")
                                                 .arg(r->player->mediaStatus())
                                                 .arg(r->player->position())
                                                 .arg(r->player->errorString())),
                                  20000);
        ran = true;
        whilePlaying(*r);
    });
    p.w().main_TB_ButtonClick("preview");
    QVERIFY(ran);
}

void TestWindowsOnScreen::oneMainWindowForTheWholeRun()
{
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    // The native window that showing made and mapped, before anything else runs.
    const WId first = w.winId();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(xWindowNamed(w.windowTitle()), qMakePair(hexId(first), true));

    // The review's player, then the browsers, which join and load their start pages.
    review(p, [](preview_frm &r) { QTest::qWait(300); r.Command1->click(); });
    QCOMPARE(w.winId(), first);
    QTRY_VERIFY_WITH_TIMEOUT(w.webBrowser1() && w.webBrowser2(), 20000);
    QTest::qWait(500);
    for (const char *media : {"web", "youtube"}) {
        w.main_TB_ButtonClick("more");
        w.main_TB_ButtonClick(QString::fromLatin1(media));
        QTest::qWait(800);
        QCOMPARE(w.winId(), first);
    }
    w.main_TB_ButtonClick("slides");

    // The camera panel, switched on (no camera here: a message) and off, in each layout that shows it.
    w.Picture19_Click();
    w.cameraPanel().Option6->click();
    w.Picture4_Click();
    w.cameraPanel().Option5->click();
    QTest::qWait(300);

    QCOMPARE(w.winId(), first);
    QCOMPARE(xWindowNamed(w.windowTitle()), qMakePair(hexId(first), true));
}

void TestWindowsOnScreen::reviewButtonsAboveTheVideo()
{
    Program p;
    p.w().Show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    bool closedByClick = false;
    review(p, [&](preview_frm &r) {
        QVERIFY(r.player->hasVideo());
        TestSupport::saveScreenGrab(&r, "review-window-playing.png");
        for (QPushButton *b : {r.Command3, r.Command1})
            QVERIFY2(shownShare(b) > 0.9, qPrintable(b->text() + ": " + QString::number(shownShare(b))));
        // After the end the buttons are still there.
        QTRY_COMPARE_WITH_TIMEOUT(r.player->mediaStatus(), QMediaPlayer::EndOfMedia, 20000);
        QTest::qWait(200);
        for (QPushButton *b : {r.Command3, r.Command1})
            QVERIFY2(shownShare(b) > 0.9, qPrintable(b->text() + " after the end"));
        // Close, clicked where the presenter sees it.
        QSignalSpy closed(&r, &preview_frm::unloaded);
        xClick(r.Command1->mapToGlobal(r.Command1->rect().center()));
        QTRY_COMPARE(closed.size(), 1);
        closedByClick = true;
    });
    QVERIFY(closedByClick);
}

namespace {

// The moving picture as the screen shows it over the middle of the video:
// the fixture's bars and patterns, not a black or uniform window.
bool screenShowsPicture(QWidget *video, QString *why)
{
    QWidget *top = video->window();
    const QImage screen = TestSupport::grabScreen(top).convertToFormat(QImage::Format_RGB32);
    const QRect r = video->rect().adjusted(video->width() / 4, video->height() / 4, -video->width() / 4,
                                           -video->height() / 4);
    const QPoint at = video->mapToGlobal(r.topLeft()) - top->frameGeometry().topLeft();
    QHash<int, int> colours;
    int dark = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const QRgb c = screen.pixel(at.x() + x, at.y() + y);
            dark += qGray(c) < 24;
            ++colours[(qRed(c) >> 6) << 4 | (qGreen(c) >> 6) << 2 | (qBlue(c) >> 6)];
        }
    const int pixels = r.width() * r.height();
    int distinct = 0;
    for (const int n : std::as_const(colours))
        distinct += n > pixels / 100;
    *why = QStringLiteral("%1% dark, %2 colours").arg(100 * dark / pixels).arg(distinct);
    return dark < pixels / 3 && distinct >= 4;
}

} // namespace

// A web page on the stage, then the review, twice: each plays what was saved.
void TestWindowsOnScreen::reviewPlaysAfterAWebPage()
{
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(w.webBrowser1(), 20000);
    QFile page(m_tmp.filePath("page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<body style='background:#3a6'><h1>A web page</h1></body>");
    page.close();
    w.main_TB_ButtonClick("more");
    w.main_TB_ButtonClick("web");
    w.webBrowser1()->Navigate(page.fileName());
    QTest::qWait(1500);
    for (int round = 1; round <= 2; ++round) {
        bool played = false;
        review(p, [&](preview_frm &r) {
            const qint64 from = r.player->position();
            QTRY_VERIFY_WITH_TIMEOUT(r.player->position() > from + 500, 10000);
            QString why;
            QTRY_VERIFY2_WITH_TIMEOUT(screenShowsPicture(r.WindowsMediaPlayer1, &why), qPrintable(why), 5000);
            TestSupport::saveScreenGrab(&r, QStringLiteral("review-after-web-page-%1.png").arg(round));
            played = true;
            r.Command1->click();
        });
        QVERIFY2(played, qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(p.messages.shown.isEmpty());
        w.main_TB_ButtonClick("more");
        w.main_TB_ButtonClick("web");
        QTest::qWait(500);
    }
}

void TestWindowsOnScreen::cameraWindowWithoutPicture()
{
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();

    // Side by side shows the "Change Background" button; camera only then
    // covers the whole stage, button and slide included, with no camera.
    w.Picture4_Click();
    QVERIFY(!w.changeback_btn->isHidden());
    w.Picture19_Click();
    QTest::qWait(300);
    const QImage stage = stageOnScreen(w);
    TestSupport::saveScreenGrab(&w, "camera-only-no-camera.png");
    const QRect icon = w.cam_icon_trans->geometry();
    int bright = 0;
    for (int y = 2; y < stage.height() - 2; ++y)
        for (int x = 2; x < stage.width() - 2; ++x) {
            if (icon.contains(x, y))
                continue;
            const QColor c = QColor::fromRgb(stage.pixel(x, y));
            bright += std::max({c.red(), c.green(), c.blue()}) > 130;
        }
    QCOMPARE(bright, 0);
    QVERIFY(!w.cam_icon_trans->isHidden());

    // The camera in the bottom right corner over the slide, then media only,
    // the camera switched on (there is none) and off: the camera window shows
    // again at that corner without a picture, in front of the slide, and the
    // slide takes the red marker where the presenter drags it beside it.
    xClickOn(w.findChild<QWidget *>("Picture23"));
    const QRect corner = twipsRect(8500, 4250, 2600, 1950);
    QTRY_COMPARE(w.VideoCap1_back->geometry(), corner);
    xClickOn(w.findChild<QWidget *>("Picture26"));
    QTRY_VERIFY(w.VideoCap1_back->isHidden());
    const auto brightIn = [](const QImage &image, const QRect &r) {
        int n = 0;
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            for (int x = r.left() + 2; x < r.right() - 1; ++x) {
                const QColor c = QColor::fromRgb(image.pixel(x, y));
                n += std::max({c.red(), c.green(), c.blue()}) > 130;
            }
        return n;
    };
    QTRY_VERIFY2(brightIn(stageOnScreen(w), corner) > 0, "the slide shows bright in that corner");
    // The layout closed the menu's camera group: the presenter opens it.
    xClickOn(w.ebDemo->findGroup("camera")->titleBar());
    xClickOn(w.cameraPanel().Option6);
    QTRY_COMPARE(p.messages.shown.size(), 1);
    xClickOn(w.cameraPanel().Option5);
    QTRY_VERIFY(w.cameraPanel().Option5->isChecked());
    QVERIFY(!w.CamPreview());
    QVERIFY(!w.VideoCap1_back->isHidden());
    QCOMPARE(w.VideoCap1_back->geometry(), corner);
    QCOMPARE(w.myWindowMode, QString("full"));
    QTRY_COMPARE(brightIn(stageOnScreen(w), corner), 0);
    QCOMPARE(TestSupport::runCommand("xwininfo", {"-id", hexId(w.VideoCap1_back->winId())})
                 .contains("Map State: IsViewable"),
             true);
    xClickOn(w.slidesPanel().pens_TB->buttonWidget("red"));
    QTest::qWait(200);
    const QPoint from = w.slide_img->mapToGlobal(QPoint(100, 300));
    const QPoint to = w.slide_img->mapToGlobal(QPoint(520, 300));
    xDrag(from, to);
    const QPoint origin = w.slide_img->mapTo(w.Picture1, QPoint(0, 0));
    const auto redOnStroke = [&] {
        const QImage inked = stageOnScreen(w);
        int red = 0;
        for (int x = 120; x <= 500; x += 10) {
            const QColor c = QColor::fromRgb(inked.pixel(origin.x() + x, origin.y() + 300));
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
        return red;
    };
    QTRY_VERIFY2(redOnStroke() >= 35, qPrintable(QString::number(redOnStroke())));
    QCOMPARE(brightIn(stageOnScreen(w), corner), 0);
    TestSupport::saveScreenGrab(&w, "full-after-camera-off-inked.png");
}

void TestWindowsOnScreen::boardWorkStopsAtTheSideEdge_data()
{
    QTest::addColumn<int>("tool");
    QTest::newRow("polygon") << int(DrawingBoard::PolygonTool);
    QTest::newRow("curve") << int(DrawingBoard::Curve);
    QTest::newRow("selection") << int(DrawingBoard::SelectArea);
}

// Begun and finished in "Media beside the camera", a polygon whose vertex is
// dragged out over the camera window, a curve across the board's edge and a
// selection dragged across it stop at that edge: back in "Media only", the
// screen shows the board beyond it as the presenter left it there.
void TestWindowsOnScreen::boardWorkStopsAtTheSideEdge()
{
    QFETCH(int, tool);
    constexpr int Edge = 558; // the side board's width inside its border
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    xClickOn(w.main_TB->buttonWidget("more"));
    xClickOn(w.main_TB->buttonWidget("draw"));
    QTRY_VERIFY(w.picPaint->isVisible());
    DrawingBoard &board = w.board();
    auto *scroll = w.ebDemo->findChild<QScrollArea *>();
    const auto panelItem = [&](const char *name) {
        auto *item = w.Picture2->findChild<QWidget *>(QString::fromLatin1(name));
        if (item && scroll)
            scroll->ensureWidgetVisible(item);
        return item;
    };
    // A board pixel on the screen: the picture starts inside the view's border.
    const auto at = [&](int x, int y) { return w.picPaint->mapToGlobal(QPoint(x + 1, y + 1)); };
    const auto boardOnScreen = [&] {
        const QPoint o = at(0, 0);
        return w.screen()->grabWindow(0, o.x(), o.y(), 745, 418).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Pixels where the screen differs from the board's picture.
    const auto unlikeBoard = [&](const QImage &shown) {
        const QImage &picture = board.surface().Image();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += (shown.pixel(x, y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
        return n;
    };
    const auto blackIn = [](const QImage &image, int from, int to) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < to; ++x)
                n += (image.pixel(x, y) & 0xffffff) == 0;
        return n;
    };
    QWidget *mediaOnly = w.findChild<QWidget *>("Picture26");
    QWidget *beside = w.findChild<QWidget *>("Picture4");
    xClickOn(mediaOnly);
    QTRY_COMPARE(board.surface().width(), 745);

    // What the presenter keeps beside the side board for the full layout, in
    // red, and a black stroke for the selection to carry.
    xClickOn(panelItem("lblColor5"));
    QTRY_COMPARE(board.lblForeColor, 0x0000FFu);
    for (int y = 90; y <= 330; y += 30)
        xDrag(at(570, y), at(735, y));
    xClickOn(panelItem("lblColor0"));
    QTRY_COMPARE(board.lblForeColor, 0u);
    xDrag(at(450, 120), at(530, 120));
    QTRY_COMPARE(board.surface().GetPixel(530, 120), qint64(0));
    for (int y = 90; y <= 330; y += 30)
        QCOMPARE(board.surface().GetPixel(735, y), qint64(0x0000FF));
    QImage before;
    QTRY_COMPARE((before = boardOnScreen(), unlikeBoard(before)), 0);
    QCOMPARE(blackIn(before, 540, Edge), 0);

    xClickOn(beside);
    QTRY_COMPARE(board.surface().width(), Edge);
    if (tool == DrawingBoard::PolygonTool) {
        xClickOn(panelItem("optTools12"));
        QTRY_COMPARE(board.ActiveTool, tool);
        xClick(at(400, 100));
        xDrag(at(500, 300), at(700, 150)); // released over the camera window
        xClick(at(450, 320));
        QTRY_COMPARE(board.PolygonPoints.size(), 3);
    } else {
        // The Curve and Select Area buttons lie below the panel's visible
        // part, out of the mouse's reach: chosen as their press and click do.
        board.optTools_MouseDown(tool, 1, 0, 0, 0);
        board.optTools_Click(tool);
        if (tool == DrawingBoard::Curve) {
            xDrag(at(520, 200), at(545, 230));
            QTRY_VERIFY(board.imgBezier[0].Visible);
        } else {
            xDrag(at(440, 80), at(540, 160));
            QTRY_VERIFY(board.picSelect.Visible);
            xDrag(at(480, 120), at(560, 120)); // grabbed inside, dropped 80 pixels further right
            QTRY_COMPARE(board.picSelect.Left, 441 + 80);
        }
    }
    // Choosing the Pencil finishes the work.
    xClickOn(panelItem("optTools4"));
    QTRY_COMPARE(board.ActiveTool, int(DrawingBoard::Pencil));
    QVERIFY(!board.PolygonActive && !board.imgBezier[0].Visible && !board.picSelect.Visible);

    xClickOn(mediaOnly);
    QTRY_COMPARE(board.surface().width(), 745);
    const auto changedBeyond = [&](const QImage &now) {
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = Edge; x < now.width(); ++x)
                n += now.pixel(x, y) != before.pixel(x, y);
        return n;
    };
    QImage after;
    QTRY_COMPARE((after = boardOnScreen(), unlikeBoard(after)), 0);
    QCOMPARE(changedBeyond(after), 0);
    // The figure itself reaches the edge.
    QVERIFY(blackIn(after, 540, Edge) > 0);
    TestSupport::saveScreenGrab(&w, QStringLiteral("board-side-edge-%1.png").arg(QTest::currentDataTag()));
}

namespace {

const QColor WebPageColour(0, 150, 80);
const QColor PlayerPageColour(190, 40, 140);

} // namespace

Program *TestWindowsOnScreen::pageProgram()
{
    if (m_pageProgram || m_pageProgramTried)
        return m_pageProgram.get();
    m_pageProgramTried = true;
    m_pages.pages = {{QStringLiteral("/recorderweb.php"), PageServer::colourPage(WebPageColour)},
                     {QStringLiteral("/youtubeplayer.php"), PageServer::colourPage(PlayerPageColour)}};
    [&] {
        QVERIFY(m_pages.isListening());
        const QByteArray previous = qgetenv("VANTOREL_SERVICE_HOST");
        qputenv("VANTOREL_SERVICE_HOST", m_pages.host().toLatin1());
        const auto restore = qScopeGuard([&] {
            if (previous.isEmpty())
                qunsetenv("VANTOREL_SERVICE_HOST");
            else
                qputenv("VANTOREL_SERVICE_HOST", previous);
        });
        auto p = std::make_unique<Program>();
        Quillmar_frm &w = p->w();
        w.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.webBrowser1() && w.webBrowser2(), 20000);
        // The browser asks for more than the pages (an icon, say) when it likes.
        QTRY_VERIFY_WITH_TIMEOUT(m_pages.targets.contains("/recorderweb.php")
                                     && m_pages.targets.contains("/youtubeplayer.php"),
                                 20000);
        xClickOn(w.main_TB->buttonWidget("more"));
        QTRY_VERIFY(w.main_TB->buttonWidget("web")->isVisible());
        m_pageProgram = std::move(p);
    }();
    return m_pageProgram.get();
}

// Web and YouTube from the toolbar in each layout, chosen before or after
// it: the page covers the media area the layout gives, beside or under the
// camera window, as the screen shows it.
void TestWindowsOnScreen::pagesFillTheStage_data()
{
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QString>("layout");  // the chooser's picture
    QTest::addColumn<bool>("mediumFirst");
    const QList<QPair<const char *, const char *>> layouts = {
        {"full", "Picture26"},        {"side", "Picture4"},
        {"side small", "Picture24"},  {"camera only", "Picture19"},
        {"top left", "Picture17"},    {"top right", "Picture21"},
        {"bottom left", "Picture22"}, {"bottom right", "Picture23"},
    };
    // YouTube first: its page's first showing is one of the cases.
    for (const char *medium : {"youtube", "web"})
        for (const auto &[name, picture] : layouts)
            for (const bool mediumFirst : {true, false})
                QTest::addRow("%s, %s %s", medium, name, mediumFirst ? "after" : "before")
                    << QString::fromLatin1(medium) << QString::fromLatin1(picture) << mediumFirst;
}

void TestWindowsOnScreen::pagesFillTheStage()
{
    QFETCH(QString, medium);
    QFETCH(QString, layout);
    QFETCH(bool, mediumFirst);
    Program *p = pageProgram();
    QVERIFY(p);
    Quillmar_frm &w = p->w();
    // Each case starts from the slides over the whole stage.
    xClickOn(w.main_TB->buttonWidget("slides"));
    xClickOn(w.Picture_cont1->findChild<QWidget *>("Picture26"));
    QTRY_VERIFY(w.WebBrowser1->isHidden() && !w.VideoCap1_back->isVisible());

    QWidget *chooser = w.Picture_cont1->findChild<QWidget *>(layout);
    QVERIFY(chooser);
    if (mediumFirst) {
        xClickOn(w.main_TB->buttonWidget(medium));
        xClickOn(chooser);
    } else {
        xClickOn(chooser);
        xClickOn(w.main_TB->buttonWidget(medium));
    }
    QTRY_COMPARE(w.myMediaType, medium);

    // Where the page belongs: the layout's media area, less the camera
    // window in front of it. Camera only chosen last leaves it no room;
    // chosen first, the medium brings the whole stage back.
    const QRect stage(QPoint(0, 0), w.Picture1->size());
    QRegion expected;
    if (layout == u"Picture4" || layout == u"Picture24")
        expected = QRect(0, 0, 560, 420);
    else if (layout != u"Picture19" || !mediumFirst)
        expected = stage;
    if (w.VideoCap1_back->isVisible())
        expected -= w.VideoCap1_back->geometry();
    const QColor colour = medium == u"web" ? WebPageColour : PlayerPageColour;

    QImage shown;
    double inside = 0, outside = 0;
    const auto measure = [&] {
        shown = stageOnScreen(w);
        int in = 0, inCount = 0, out = 0, outCount = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const bool page = near(shown.pixel(x, y), colour);
                if (expected.contains(QPoint(x, y))) {
                    ++inCount;
                    in += page;
                } else {
                    ++outCount;
                    out += page;
                }
            }
        inside = inCount ? double(in) / inCount : 1;
        outside = outCount ? double(out) / outCount : 0;
        return inside >= 0.9 && outside < 0.02;
    };
    if (!QTest::qWaitFor(measure, 5000)) {
        const QString name = QStringLiteral("stage-%1-%2-%3.png").arg(medium, layout, mediumFirst ? "after" : "before");
        shown.save(TestSupport::artifactsFolder() + u'/' + name);
        QFAIL(qPrintable(QStringLiteral("%1% of the page's area and %2% of the rest show the page (%3)")
                             .arg(int(inside * 100))
                             .arg(int(outside * 100))
                             .arg(name)));
    }
}

namespace {

// What the screen shows of the stage, against what the layout puts where:
// the medium's colour over its area less the camera window, the camera
// window's dark face (the no-camera icon apart), and in the side layout the
// background picture's blue beside them. Empty when all holds.
QString stageFaults(Quillmar_frm &w, const QImage &stage, const QRegion &mediaArea, QColor medium)
{
    const QRect camera = w.VideoCap1_back->isVisible() ? w.VideoCap1_back->geometry() : QRect();
    const QRect icon = w.cam_icon_trans_s->isVisible() ? w.cam_icon_trans_s->geometry()
                       : w.cam_icon_trans->isVisible() ? w.cam_icon_trans->geometry()
                                                       : QRect();
    const QRect button = w.changeback_btn->isVisible() ? w.changeback_btn->geometry() : QRect();
    int media = 0, mediaRight = 0, cam = 0, camRight = 0, rest = 0, restRight = 0;
    for (int y = 0; y < stage.height(); ++y)
        for (int x = 0; x < stage.width(); ++x) {
            const QPoint at(x, y);
            const QRgb c = stage.pixel(x, y);
            if (camera.contains(at)) {
                if (!icon.contains(at)) {
                    ++cam;
                    camRight += std::max({qRed(c), qGreen(c), qBlue(c)}) < 110;
                }
            } else if (mediaArea.contains(at)) {
                ++media;
                mediaRight += near(c, medium);
            } else if (!button.contains(at)) {
                ++rest;
                restRight += qBlue(c) > qGreen(c) + 30 && qBlue(c) > qRed(c) + 60;
            }
        }
    QStringList faults;
    const auto share = [](int right, int all) { return all ? 100 * right / all : 100; };
    if (share(mediaRight, media) < 90)
        faults << QStringLiteral("%1% of the media area shows %2").arg(share(mediaRight, media)).arg(medium.name());
    if (share(camRight, cam) < 90)
        faults << QStringLiteral("%1% of the camera window shows it").arg(share(camRight, cam));
    if (share(restRight, rest) < 90)
        faults << QStringLiteral("%1% of the rest shows the background picture").arg(share(restRight, rest));
    return faults.join(u"; ");
}

} // namespace

// Each medium in each layout, and the program's other windows, as the
// screen shows them; the pictures are kept for a person to look at.
void TestWindowsOnScreen::screenshots()
{
    Program *p = pageProgram();
    QVERIFY(p);
    Quillmar_frm &w = p->w();
    // One slide of one colour, as an import leaves it.
    const QColor slideColour(230, 150, 40);
    QImage slide(960, 720, QImage::Format_RGB32);
    slide.fill(slideColour);
    QVERIFY(slide.save(p->data() + "/Slide1.PNG"));
    p->app->state().SlideCount = "1";
    p->app->state().CurrentSlide = "1";
    const quint32 board = w.board().boardBackColor();
    const QHash<QString, QColor> colours = {
        {"slides", slideColour},
        {"text", Qt::white},
        {"draw", QColor(board & 0xff, (board >> 8) & 0xff, (board >> 16) & 0xff)},
        {"web", WebPageColour},
        {"youtube", PlayerPageColour},
    };

    const QRegion stage(QRect(QPoint(0, 0), w.Picture1->size()));
    const QList<std::tuple<const char *, std::function<void()>, QRegion>> layouts = {
        {"full", [&] { w.Picture26_Click(); }, stage},
        {"fullcam", [&] { w.Picture19_Click(); }, QRegion()},
        {"side", [&] { w.Picture4_Click(); }, QRegion(0, 0, 560, 420)},
        {"mix", [&] { w.Picture23_Click(); }, stage},
    };
    QStringList faults;
    for (const char *media : {"slides", "text", "draw", "web", "youtube"}) {
        for (const auto &[layout, choose, area] : layouts) {
            w.main_TB_ButtonClick(QString::fromLatin1(media));
            choose();
            const QColor colour = colours.value(QString::fromLatin1(media));
            QString fault;
            QTest::qWaitFor([&] { return (fault = stageFaults(w, stageOnScreen(w), area, colour)).isEmpty(); },
                            3000);
            TestSupport::saveScreenGrab(&w, QStringLiteral("main-%1-%2.png").arg(QLatin1String(media), QLatin1String(layout)));
            if (!fault.isEmpty())
                faults << QStringLiteral("%1 in %2: %3").arg(QLatin1String(media), QLatin1String(layout), fault);
        }
    }
    // The toolbar, the menu, the chooser and the side layout's button stand
    // where the presenter sees them.
    w.main_TB_ButtonClick("slides");
    w.Picture4_Click();
    QStringList notShown;
    QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(&w)).isEmpty(); }, 3000);
    for (const QString &fault : std::as_const(notShown))
        faults << QStringLiteral("main window: ") + fault;
    w.Picture26_Click();

    const auto shoot = [&](QWidget *window, const char *name) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList notShown;
        QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(window)).isEmpty(); }, 3000);
        TestSupport::saveScreenGrab(window, QString::fromLatin1(name));
        window->hide();
        for (const QString &fault : std::as_const(notShown))
            faults << QString::fromLatin1(name) + QStringLiteral(": ") + fault;
    };
    shoot(&p->app->micWindow(), "microphone-window.png");
    shoot(&p->app->optionsWindow(), "options-window.png");
    shoot(&w.aboutBox(), "about-box.png");
    shoot(&p->app->fullScreenWindow(), "screen-mode-window.png");
    // The review window playing is taken by reviewButtonsAboveTheVideo.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

namespace {

// The window manager's windows of a top-level window's frame, from xwininfo:
// id, size and place in the parent, one per line under `id`.
QList<QPair<QString, QRect>> childWindows(const QString &id)
{
    QList<QPair<QString, QRect>> children;
    const QRegularExpression line(R"((0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+[-+]\d+[-+]\d+$)");
    for (const QString &l : TestSupport::runCommand("xwininfo", {"-children", "-id", id}).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l.trimmed());
        if (m.hasMatch())
            children << qMakePair(m.captured(1), QRect(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.captured(2).toInt(), m.captured(3).toInt()));
    }
    return children;
}

// The window the manager has put a top-level window into; empty while it
// still lies on the root.
QString frameWindow(const QString &id)
{
    const QString info = TestSupport::runCommand("xwininfo", {"-children", "-id", id});
    const QString root = QRegularExpression(R"(Root window id: (0x[0-9a-f]+))").match(info).captured(1);
    const QString parent = QRegularExpression(R"(Parent window id: (0x[0-9a-f]+))").match(info).captured(1);
    return parent == root ? QString() : parent;
}

} // namespace

void TestWindowsOnScreen::messageBoxTitlesWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title"); // empty: the application's title
    QTest::newRow("application title") << "Couldn't select device!" << QString();
    QTest::newRow("short title") << "Please click Open button to load your slides before recording!" << "Vantorel";
    QTest::newRow("one-word text") << "Saved." << QString();
}

// A message box over the main window, under the window manager: the frame's
// title label, as the X server has it, holds the whole title in the
// manager's font (openbox's default: sans, 8 points, bold).
void TestWindowsOnScreen::messageBoxTitlesWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    QFont wmFont(QStringLiteral("Sans"));
    wmFont.setPointSize(8);
    wmFont.setBold(true);
    const int needed = QFontMetrics(wmFont).horizontalAdvance(shownTitle);
    int label = -1;
    QtMessageBoxes boxes;
    QTimer::singleShot(0, [&] {
        QWidget *box = nullptr;
        const auto closeAnyway = qScopeGuard([&] {
            if (box)
                box->close();
        });
        QTRY_VERIFY((box = QApplication::activeModalWidget()));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowTitle(), shownTitle);
        // The frame holds the box and, above it, the title bar, whose widest
        // window is the title's label.
        const QString client = hexId(box->winId());
        QString frame;
        QTRY_VERIFY(!(frame = frameWindow(client)).isEmpty());
        QRect clientRect;
        QString titleBar;
        QTRY_VERIFY([&] {
            const auto children = childWindows(frame);
            for (const auto &[id, r] : children)
                if (id == client)
                    clientRect = r;
            for (const auto &[id, r] : children)
                if (r.bottom() < clientRect.top() && r.width() >= clientRect.width() / 2 && r.height() > 8)
                    titleBar = id;
            return !titleBar.isEmpty();
        }());
        for (const auto &[id, r] : childWindows(titleBar))
            label = std::max(label, r.width());
        TestSupport::saveScreenGrab(box, QStringLiteral("message-box-%1.png")
                                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    });
    boxes.MsgBox(&w, text, MsgButtons::OK, MsgIcon::Exclamation, title);
    QVERIFY2(label >= needed + 4, qPrintable(QStringLiteral("label %1, title %2").arg(label).arg(needed)));
}

QTEST_MAIN(TestWindowsOnScreen)
#include "tst_windows_on_screen.moc"
