// The screen changes size while the program records (a resolution change, a
// projector plugged in), through RandR on an X server of the test's own with
// openbox on it: the real capture engine, the program's windows, Ctrl+R
// pressed by xdotool.
//
// Full-screen recording takes the screen as it is from the change on, with
// no second stood still; the stage is recorded where it stands. A picture
// that can't be taken any more pauses the recording as Pause does: the
// presenter is told, the clock stops with the picture, and Stop saves. The
// clock, the slide-timing log and the video agree throughout.
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "RealProgramFixture.h"
#include "audio/MixerTables.h"
#include "core/ProgramState.h"
#include "platform/fakes/sound/FakeMixer.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/x11/HotKey.h"
#include "platform/x11/WindowSystem.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"
#include "recording/MediaProbe.h"
#include "recording/RecordingSession.h"
#include "recording/ScreenRecordingMode.h"
#include "support/OwnScreen.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QSize FullSize(1920, 1080);

// Every tick a new colour, so that a picture standing still shows in the
// video as frames that repeat: grey levels on the stage, bright hues on the
// desktop.
class Changing : public QWidget {
public:
    explicit Changing(bool grey, QWidget *parent = nullptr) : QWidget(parent), m_grey(grey)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_n;
            update();
        });
        m_timer.start(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int step = int(m_n % 7);
        QPainter(this).fillRect(rect(), m_grey ? QColor::fromHsv(0, 0, 40 + step * 30)
                                               : QColor::fromHsv(step * 51, 255, 230));
    }

private:
    QTimer m_timer;
    bool m_grey;
    quint64 m_n = 0;
};

// The desktop behind the program: as large as the screen is, changing, with
// a black mark in its bottom right corner.
class Desktop : public Changing {
public:
    static constexpr int Mark = 200;
    Desktop() : Changing(false)
    {
        // The window manager keeps it below every other window.
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
        QScreen *screen = QGuiApplication::primaryScreen();
        setGeometry(screen->geometry());
        connect(screen, &QScreen::geometryChanged, this, [this](const QRect &g) { setGeometry(g); });
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        Changing::paintEvent(e);
        QPainter(this).fillRect(QRect(width() - Mark, height() - Mark, Mark, Mark), Qt::black);
    }
};

// The program on the real engine, the X server's window system and Ctrl+R,
// with a fake microphone; a talk of three slides open; the stage a changing
// colour.
struct ScreenProgram {
    TestSupport::ScopedAppData appData;
    QTemporaryDir saved;
    X11WindowSystem windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    const std::unique_ptr<HotKeySystem> hotKeys = createX11HotKeySystem();
    EngineProgram program{parts(), appData, &windows};
    WatchedBoxes &messages = program.messages;
    ScriptedDialogs &dialogs = program.dialogs;
    std::unique_ptr<RecorderApp> &app = program.app;
    Changing *stage = nullptr;

    RecorderApp::Components parts()
    {
        mixer.devices << MixerTables::headset();
        RecorderApp::Components c;
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.hotKeys = hotKeys.get();
        return c;
    }

    ScreenProgram()
    {
        stage = new Changing(true, w().Picture1);
        stage->setGeometry(w().Picture1->rect());
        stage->show();
    }
    ~ScreenProgram()
    {
        // The next test starts on a screen of the full size.
        QString error;
        TestSupport::setScreenSize(FullSize, &error);
        QTRY_COMPARE(QGuiApplication::primaryScreen()->size(), FullSize);
    }
    Quillmar_frm &w() { return app->window(); }
    QString panel(int i) { return w().StatusBar1->Panel(i); }
    QString state() { return app->state().RecordState; }

    void record()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        w().main_TB_ButtonClick(QStringLiteral("record")); // the fake microphone's low level: No
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString(RecordStates::Record), 10000);
    }
    // Screen recording by the toolbar and the chooser's Start; returns the
    // seconds the chooser was open, which are paused time.
    double toTheScreen()
    {
        QElapsedTimer chooser;
        chooser.start();
        w().main_TB_ButtonClick(QStringLiteral("desktop"));
        if (!QTest::qWaitForWindowExposed(&app->fullScreenWindow())) // clicked once it shows
            return -1;
        QTest::mouseClick(app->fullScreenWindow().Command1, Qt::LeftButton);
        return app->screenMode().stage() == ScreenRecordingMode::Stage::ScreenRecording ? chooser.elapsed() / 1000.0
                                                                                        : -1;
    }
    void ctrlR()
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+r")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(app->screenMode().stage(), ScreenRecordingMode::Stage::OnStage, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }
    // Stop, the package saved; returns the video taken out of it.
    QString stopAndSave()
    {
        const QString package = QDir(saved.path()).filePath(QStringLiteral("talk.asf"));
        dialogs.answerFile(package, 0);
        w().main_TB_ButtonClick(QStringLiteral("stop"));
        if (state() != RecordStates::Stop || messages.shown.isEmpty()
            || messages.shown.last().text
                   != QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"))
            return {};
        const QString video = QFileInfo(w().TempVidFile_txt).fileName();
        if (QProcess::execute(QStringLiteral("unzip"),
                              {QStringLiteral("-o"), QStringLiteral("-q"), package, video, QStringLiteral("-d"),
                               saved.path()})
            != 0)
            return {};
        return QDir(saved.path()).filePath(video);
    }
};

void changeScreen(QSize size)
{
    QString error;
    QVERIFY2(TestSupport::setScreenSize(size, &error), qPrintable(error));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->size(), size);
}

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(10);
}

// What a frame of the video shows.
struct Look {
    QColor middle;     // its middle
    QColor corner;     // where the desktop's mark lands
    int saturation = 0; // the whole frame's mean: low for the grey stage
};

std::vector<Look> lookAt(const QString &video, const QRect &corner)
{
    std::vector<Look> looks;
    forEachFrame(video, [&](const QImage &f, int) {
        Look l;
        l.middle = meanColor(f, QRect(f.width() / 2 - 30, f.height() / 2 - 30, 60, 60));
        l.corner = meanColor(f, corner);
        long long sum = 0, n = 0;
        for (int y = 0; y < f.height(); y += 6)
            for (int x = 0; x < f.width(); x += 6, ++n)
                sum += QColor(f.pixel(x, y)).hsvSaturation();
        l.saturation = n ? int(sum / n) : 0;
        looks.push_back(l);
    });
    return looks;
}

bool same(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// The longest run of frames, among those `counted`, whose middle stands still.
int longestStill(const std::vector<Look> &looks, const std::function<bool(const Look &)> &counted)
{
    int longest = 0, run = 0;
    for (size_t i = 0; i < looks.size(); ++i) {
        if (!counted(looks[i])) {
            run = 0;
            continue;
        }
        run = run > 0 && same(looks[i].middle, looks[i - 1].middle) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The clock shows whole seconds: those of the video's length, give or take
// the moment between its last tick and the end of the picture.
bool showsTheSecondsOf(int clock, double length)
{
    return clock <= length + 0.1 && length < clock + 1.1;
}

int secondsOf(const QString &hhmmss)
{
    const QStringList f = hhmmss.split(u':');
    return f.size() == 3 ? f[0].toInt() * 3600 + f[1].toInt() * 60 + f[2].toInt() : -1;
}

// The seconds of the slide-timing log's last entry.
int lastLoggedSeconds(const QString &dataFolder)
{
    QFile f(dataFolder + QStringLiteral("/slidetime.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression re(QStringLiteral("<seconds>(\\d+)</seconds>"));
    int last = -1;
    for (auto it = re.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();)
        last = it.next().captured(1).toInt();
    return last;
}

const QString CouldNotGoOn = QStringLiteral("The recording could not go on: ");

QStringList failuresTold(const ScriptedMessageBoxes &boxes)
{
    QStringList told;
    for (const MessageRequest &m : boxes.shown)
        if (m.text.startsWith(CouldNotGoOn) || m.text.startsWith(QStringLiteral("The recording stopped")))
            told << m.text;
    return told;
}

} // namespace

class TestScreenChanges : public QObject {
    Q_OBJECT
private slots:
    void screenRecordingFollowsTheScreen_data();
    void screenRecordingFollowsTheScreen();
    void stageOnAScreenThatShrinks_data();
    void stageOnAScreenThatShrinks();
    void clockAfterAFailedReturn();
};

void TestScreenChanges::screenRecordingFollowsTheScreen_data()
{
    QTest::addColumn<bool>("aroundTheMouse");
    QTest::addColumn<QRect>("mark"); // where the desktop's mark lands in the frame
    // 16:9 at both sizes, so the whole frame is the screen.
    QTest::newRow("Fullscreen") << false << QRect(690, 360, 45, 45);
    // The pointer in the screen's bottom right corner: the area stays on the
    // screen, and so takes in the mark.
    QTest::newRow("Around the mouse") << true << QRect(580, 250, 100, 100);
}

// From 1920 x 1080 to 1280 x 720 and back while recording the screen: every
// frame shows the whole screen as it is then, and the picture never stands
// still.
void TestScreenChanges::screenRecordingFollowsTheScreen()
{
    QFETCH(bool, aroundTheMouse);
    QFETCH(QRect, mark);
    Desktop desktop;
    desktop.show();
    ScreenProgram p;
    p.record();
    runFor(1000);
    if (aroundTheMouse)
        p.app->fullScreenWindow().mouse_opt->setChecked(true);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "5000", "5000"}), 0);
    QVERIFY(p.toTheScreen() >= 0);
    QElapsedTimer onTheScreen;
    onTheScreen.start();
    runFor(1500);
    changeScreen(QSize(1280, 720));
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "5000", "5000"}), 0);
    runFor(2000);
    changeScreen(FullSize);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "5000", "5000"}), 0);
    runFor(1500);
    p.ctrlR();
    const double screenSeconds = onTheScreen.elapsed() / 1000.0;
    runFor(1000);
    QCOMPARE(failuresTold(p.messages), QStringList());
    QCOMPARE(p.state(), QString(RecordStates::Record));
    QCOMPARE(p.panel(1), QStringLiteral("Recording ..."));
    const QString video = p.stopAndSave();
    QVERIFY(!video.isEmpty());

    const std::vector<Look> looks = lookAt(video, mark);
    const auto screen = [](const Look &l) { return l.corner.value() < 50 && l.saturation > 150; };
    const int screenFrames = int(std::count_if(looks.begin(), looks.end(), screen));
    const int still = longestStill(looks, screen);
    qInfo("%d frames of the screen for %.2f s recorded, at most %d frames alike in a row", screenFrames,
          screenSeconds, still);
    QVERIFY2(qAbs(screenFrames / 24.0 - screenSeconds) <= 0.7,
             qPrintable(QStringLiteral("%1 frames of the screen, recorded for %2 s")
                            .arg(screenFrames)
                            .arg(screenSeconds)));
    QVERIFY2(still < 24, qPrintable(QStringLiteral("the screen stood still for %1 frames").arg(still)));
}

void TestScreenChanges::stageOnAScreenThatShrinks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("moved"); // the window put back onto the screen, as a window manager may
    QTest::addColumn<bool>("paused");
    QTest::newRow("partly on the smaller screen") << QSize(1280, 720) << false << false;
    QTest::newRow("moved onto the smaller screen") << QSize(1280, 720) << true << false;
    QTest::newRow("off the smaller screen") << QSize(640, 360) << false << true;
}

// The screen shrinks under the stage while it is recorded: the picture goes
// on with the stage where it now stands, or, once none of it is on the
// screen, the recording pauses and says why, and goes on at Resume once the
// screen is back. Stop saves it.
void TestScreenChanges::stageOnAScreenThatShrinks()
{
    QFETCH(QSize, size);
    QFETCH(bool, moved);
    QFETCH(bool, paused);
    Desktop desktop;
    desktop.show();
    ScreenProgram p;
    p.record();
    QElapsedTimer recording;
    recording.start();
    runFor(1500);
    qint64 toldAt = -1;
    p.messages.onShow = [&](const MessageRequest &m) {
        if (toldAt < 0 && m.text.startsWith(CouldNotGoOn))
            toldAt = recording.elapsed();
    };
    const qint64 changedAt = recording.elapsed();
    changeScreen(size);
    if (moved) {
        const QRect before = p.w().stageScreenRect();
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {"windowmove", QString::number(p.w().winId()), "0", "0"}),
                 0);
        QTRY_VERIFY(p.w().stageScreenRect() != before);
        ScreenCapture &engine = p.app->optionsWindow().CaptureEngine();
        QTRY_COMPARE(QPoint(engine.CaptureLeft, engine.CaptureTop), p.w().stageScreenRect().topLeft());
    }
    // Stopped half-way through a second: the clock shows whole seconds, and
    // a take stopped on a second's edge may show either.
    runFor(2000);
    qint64 recorded = recording.elapsed();
    if (paused) {
        QVERIFY2(toldAt >= 0 && toldAt - changedAt < 1500,
                 qPrintable(QStringLiteral("changed at %1 ms, told at %2 ms").arg(changedAt).arg(toldAt)));
        QCOMPARE(failuresTold(p.messages).size(), 1);
        QCOMPARE(p.state(), QString(RecordStates::Pause));
        QCOMPARE(p.panel(1), QStringLiteral("Paused ..."));
        QVERIFY(p.w().main_TB->ButtonVisible(QStringLiteral("resume")));
        QVERIFY(!p.w().main_TB->ButtonVisible(QStringLiteral("pause")));
        QVERIFY(!p.w().countDown_trans->isVisible());
        QVERIFY(!p.app->optionsWindow().Timer2->isActive());
        // The screen back, Resume goes on in the same video.
        changeScreen(FullSize);
        p.w().main_TB_ButtonClick(QStringLiteral("resume"));
        QCOMPARE(p.state(), QString(RecordStates::Record));
        QCOMPARE(p.panel(1), QStringLiteral("Recording ..."));
        QElapsedTimer resumed;
        resumed.start();
        runFor(2000);
        recorded = changedAt + resumed.elapsed();
    } else {
        QCOMPARE(failuresTold(p.messages), QStringList());
        QCOMPARE(p.state(), QString(RecordStates::Record));
        QCOMPARE(p.panel(1), QStringLiteral("Recording ..."));
    }
    const QString video = p.stopAndSave();
    QVERIFY(!video.isEmpty());
    const QString clock = p.app->state().ElapsedTime; // as Stop left it

    const ProbedFile f = probeFile(video);
    QVERIFY2(qAbs(f.pictureSeconds() - recorded / 1000.0) <= 0.7,
             qPrintable(QStringLiteral("%1 s of video, %2 ms recorded").arg(f.pictureSeconds()).arg(recorded)));
    QVERIFY2(showsTheSecondsOf(secondsOf(clock), f.pictureSeconds()),
             qPrintable(QStringLiteral("%1 s of video, the clock at %2").arg(f.pictureSeconds()).arg(clock)));
    // Every frame is the stage (grey), none the desktop behind it, and it never stands still.
    const std::vector<Look> looks = lookAt(video, QRect(0, 0, 2, 2));
    QVERIFY(!looks.empty());
    const auto notStage = std::find_if(looks.begin(), looks.end(), [](const Look &l) { return l.saturation > 60; });
    QVERIFY2(notStage == looks.end(), qPrintable(QStringLiteral("frame %1 of %2 is not the stage")
                                                     .arg(notStage - looks.begin()).arg(looks.size())));
    const int still = longestStill(looks, [](const Look &) { return true; });
    qInfo("video %.2f s for %lld ms recorded, clock %s, at most %d frames alike in a row", f.pictureSeconds(),
          recorded, qPrintable(clock), still);
    QVERIFY2(still < 24, qPrintable(QStringLiteral("the stage stood still for %1 frames").arg(still)));
}

// A return from screen recording that fails (the screen shrank away from the
// stage), Resume once the screen is back, a trip that goes well, Stop: the
// clock, the log's last page turn and the video hold the same time.
void TestScreenChanges::clockAfterAFailedReturn()
{
    Desktop desktop;
    desktop.show();
    ScreenProgram p;
    p.record();
    QElapsedTimer segment;
    segment.start();
    double recorded = 0;
    runFor(1500);
    p.w().navigation_TB->click(QStringLiteral("next"));
    double inTheChooser = p.toTheScreen();
    QVERIFY(inTheChooser >= 0);
    runFor(1500);
    changeScreen(QSize(640, 360));
    runFor(500);
    p.ctrlR();
    recorded += segment.elapsed() / 1000.0 - inTheChooser;
    const QStringList told = failuresTold(p.messages);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QStringLiteral("outside the screen")), qPrintable(told[0]));
    QCOMPARE(p.state(), QString(RecordStates::Pause));
    QCOMPARE(p.panel(1), QStringLiteral("Paused ..."));
    QVERIFY(p.w().main_TB->ButtonVisible(QStringLiteral("resume")));
    QVERIFY(!p.w().countDown_trans->isVisible());
    const QString atFailure = p.panel(4);
    runFor(3000); // paused: in neither the clock nor the video
    QCOMPARE(p.panel(4), atFailure);
    p.w().navigation_TB->click(QStringLiteral("next")); // logged at the pause's time

    changeScreen(FullSize);
    p.w().main_TB_ButtonClick(QStringLiteral("resume"));
    QCOMPARE(p.state(), QString(RecordStates::Record));
    QCOMPARE(p.panel(1), QStringLiteral("Recording ..."));
    QVERIFY(p.w().main_TB->ButtonVisible(QStringLiteral("pause")));
    QVERIFY(p.w().countDown_trans->isVisible());
    segment.restart();
    runFor(1500);
    inTheChooser = p.toTheScreen();
    QVERIFY(inTheChooser >= 0);
    runFor(1500);
    p.ctrlR();
    QCOMPARE(p.state(), QString(RecordStates::Record));
    QCOMPARE(p.panel(1), QStringLiteral("Recording ..."));
    runFor(1500);
    p.w().navigation_TB->click(QStringLiteral("first"));
    recorded += segment.elapsed() / 1000.0 - inTheChooser;
    QCOMPARE(failuresTold(p.messages).size(), 1);
    const QString video = p.stopAndSave();
    QVERIFY(!video.isEmpty());

    const double length = probeFile(video).pictureSeconds();
    const int clock = secondsOf(p.app->state().ElapsedTime);
    const int logged = lastLoggedSeconds(p.appData.dataFolder());
    const QString figures = QStringLiteral("video %1 s, clock %2 s, last page turn at %3 s, recorded %4 s")
                                .arg(length).arg(clock).arg(logged).arg(recorded);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(qAbs(length - recorded) <= 0.7, qPrintable(figures));
    QVERIFY2(showsTheSecondsOf(clock, length), qPrintable(figures));
    // The last page turn, just before Stop, is logged at that moment's clock.
    QVERIFY2(logged <= clock && clock - logged <= 1, qPrintable(figures));
}

int main(int argc, char **argv)
{
    TestSupport::OwnScreen screen(FullSize);
    if (!screen.ok()) {
        std::fprintf(stderr, "Xvfb and openbox of the test's own could not be started\n");
        return 1;
    }
    QApplication app(argc, argv);
    TestScreenChanges test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_changes.moc"
