// One copy of the program at a time uses the data folder, whose work files
// have fixed names: a second copy says so and ends without touching them,
// while the first one records on; a lock left by a crash is taken over.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "core/DataFolderLock.h"
#include "media/DeckFixtures.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

namespace {

// Every file of the folder, hidden ones included, by name.
QStringList filesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The top-level windows that process `pid` has on the X server, by id.
QStringList windowsOf(qint64 pid)
{
    return TestSupport::runCommand("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

QString windowName(const QString &id)
{
    return TestSupport::runCommand("xdotool", {"getwindowname", id}).trimmed();
}

double durationSeconds(const QString &path)
{
    return TestSupport::runCommand("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                               "default=noprint_wrappers=1:nokey=1", path})
        .trimmed()
        .toDouble();
}

// The client windows in the window manager's stacking order, bottom first.
QList<quint64> stacking()
{
    QList<quint64> ids;
    const QString out = TestSupport::runCommand("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    for (const QString &word : out.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids << word.trimmed().toULongLong(nullptr, 16);
    return ids;
}

quint64 activeWindow()
{
    return TestSupport::runCommand("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).section('#', 1).trimmed().toULongLong(nullptr, 16);
}

// A window's rectangle on the screen, its frame left out.
QRect screenRect(const QString &id)
{
    const QString info = TestSupport::runCommand("xwininfo", {"-id", id});
    auto value = [&](const QString &key) { return info.section(key, 1).section('\n', 0, 0).trimmed().toInt(); };
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:"));
}

// The share of the pixels in `r` that differ between the two screen grabs.
double changedShare(const QImage &before, const QImage &after, const QRect &r)
{
    long long changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            changed += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 48;
        }
    return double(changed) / (double(r.width()) * r.height());
}

// Makes the lock file look as if it were written `seconds` ago.
void ageFile(const QString &path, int seconds)
{
    const time_t then = QDateTime::currentSecsSinceEpoch() - seconds;
    const utimbuf times{then, then};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

class TestSecondCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void claim_data();
    void claim();
    void secondCopyDuringARecording();

private:
    QTemporaryDir m_tmp;
    QString m_deck;
};

void TestSecondCopy::initTestCase()
{
    QString log;
    m_deck = DeckFixtures::pptxDeck(m_tmp.path(), QStringLiteral("talk3"), 3, &log);
    QVERIFY2(!m_deck.isEmpty(), qPrintable(log));
}

void TestSecondCopy::claim_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("first run, no data folder") << "none" << true;
    QTest::newRow("lock of a copy that crashed") << "crashed" << true;
    QTest::newRow("copy running for hours") << "running" << false;
}

// What start-up gets of the data folder with each kind of lock found there.
void TestSecondCopy::claim()
{
    QFETCH(QString, before);
    QFETCH(bool, claimed);
    TestSupport::ScopedAppData appData;
    const QString lockPath = appData.dataFolder() + '/' + DataFolderLock::lockFileName();
    std::unique_ptr<DataFolderLock> running;
    if (before == "crashed") {
        // The lock as a copy leaves it when it is killed: its process is gone.
        QProcess gone;
        gone.start("sleep", {"0"});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QVERIFY(QDir().mkpath(appData.dataFolder()));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nvantorel-recorder\n" + QSysInfo::machineHostName().toUtf8()
                   + "\n");
    } else if (before == "running") {
        running = std::make_unique<DataFolderLock>(appData.dataFolder());
        QCOMPARE(running->tryLock(), DataFolderLock::Outcome::Held);
        ageFile(lockPath, 3 * 3600);
    }
    QFile work(appData.dataFolder() + "/slide1.jpg");
    if (QDir(appData.dataFolder()).exists())
        QVERIFY(work.open(QIODevice::WriteOnly));
    const QStringList filesBefore = filesOf(appData.dataFolder());

    ScriptedMessageBoxes messages;
    const std::unique_ptr<DataFolderLock> lock = RecorderApp::claimDataFolder(messages);
    QCOMPARE(bool(lock), claimed);
    if (claimed) {
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(QFile::exists(lockPath));
        return;
    }
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QString("Vantorel Recorder is already running."));
    QCOMPARE(messages.shown[0].buttons, MsgButtons::OK);
    QCOMPARE(messages.parents[0], nullptr);
    QCOMPARE(filesOf(appData.dataFolder()), filesBefore);
}

// The first copy records; the program started again shows its message, over
// the first copy's window and with the focus, and no main window, and ends
// when it is answered. The first copy's package
// then holds its slides and a video of the whole take.
void TestSecondCopy::secondCopyDuringARecording()
{
    RealProgram p;
    const std::unique_ptr<DataFolderLock> lock = RecorderApp::claimDataFolder(p.messages);
    QVERIFY(lock);
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    p.dialogs.answerFile(m_deck);
    w.main_TB_ButtonClick("open");
    QCOMPARE(p.app->state().SlideCount, QString("3"));
    p.messages.answers << MsgResult::No; // should the level ask, record anyway
    w.main_TB_ButtonClick("record");
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString("record"), 10000);
    QElapsedTimer take;
    take.start();
    const int boxesBefore = p.messages.shown.size();
    QTest::qWait(1000);
    const QString video = p.w().TempVidFile_txt;
    const QStringList filesBefore = filesOf(p.data());
    for (const QString &name : {QString("Slide1.PNG"), QString("slide1.jpg"), QFileInfo(video).fileName()})
        QVERIFY2(filesBefore.contains(name), qPrintable(filesBefore.join(' ')));
    // The pointer off both windows; the screen as it is before the box.
    TestSupport::runCommand("xdotool", {"mousemove", "0", "0"});
    QTest::qWait(100);
    const QImage screenBefore = w.screen()->grabWindow(0).toImage();

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(VANTOREL_BINARY_DIR "/bin/vantorel-recorder"), {});
    QVERIFY(second.waitForStarted());
    const auto stopSecond = qScopeGuard([&] {
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
        }
    });
    QStringList boxes;
    QTRY_VERIFY_WITH_TIMEOUT(!(boxes = windowsOf(second.processId())).isEmpty(), 20000);
    // Give a main window that would follow the box the time to show.
    QTest::qWait(1000);
    boxes = windowsOf(second.processId());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(windowName(boxes[0]), QString("Vantorel Recorder"));
    const QString geometry = TestSupport::runCommand("xdotool", {"getwindowgeometry", boxes[0]});
    QVERIFY2(!geometry.contains(QString("%1x%2").arg(w.width()).arg(w.height())), qPrintable(geometry));
    QCOMPARE(second.state(), QProcess::Running);
    QCOMPARE(filesOf(p.data()), filesBefore);

    // The box stands over the first copy's window, which is kept on top
    // while it records, and it has the focus: the presenter sees it where
    // the slide was and answers it with the keyboard.
    const quint64 box = boxes[0].toULongLong();
    QTRY_VERIFY(stacking().indexOf(box) > stacking().indexOf(quint64(w.winId())));
    QVERIFY(stacking().contains(quint64(w.winId())));
    QTRY_COMPARE(activeWindow(), box);
    const QRect boxRect = screenRect(boxes[0]);
    QVERIFY2(w.frameGeometry().contains(boxRect), qPrintable(geometry));
    const QImage screenWithBox = w.screen()->grabWindow(0).toImage();
    screenWithBox.copy(w.frameGeometry()).save(TestSupport::artifactsFolder() + QStringLiteral("/second-copy-message.png"));
    QVERIFY2(changedShare(screenBefore, screenWithBox, boxRect) > 0.8,
             qPrintable(QString::number(changedShare(screenBefore, screenWithBox, boxRect))));

    // The presenter answers the box: the copy ends, the folder as it was.
    TestSupport::runCommand("xdotool", {"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 1, second.readAll().constData());
    QCOMPARE(filesOf(p.data()), filesBefore);
    QCOMPARE(p.app->state().RecordState, QString("record"));

    QTest::qWait(1500);
    const QString package = m_tmp.filePath("during second copy.asf");
    p.dialogs.answerFile(package, 0);
    const double seconds = take.elapsed() / 1000.0;
    w.main_TB_ButtonClick("stop");
    QCOMPARE(p.app->state().RecordState, QString("stop"));
    QCOMPARE(p.messages.shown.size(), boxesBefore + 1);
    QCOMPARE(p.messages.shown.last().text,
             QString("Congratulations!\r\rYour video presentation has been saved successfully!"));

    const QStringList entries =
        TestSupport::runCommand("unzip", {"-Z1", package}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(entries, (QStringList{"version.txt", "Slide1.PNG", "slide1.jpg", "slide2.jpg", "slide3.jpg",
                                   "slidetime.xml", QFileInfo(video).fileName()}));
    const QString unpacked = m_tmp.filePath("unpacked");
    TestSupport::runCommand("unzip", {"-q", "-o", package, "-d", unpacked});
    const double recorded = durationSeconds(unpacked + '/' + QFileInfo(video).fileName());
    QVERIFY2(qAbs(recorded - seconds) < 0.6, qPrintable(QString("%1 s recorded of %2 s").arg(recorded).arg(seconds)));
}

QTEST_MAIN(TestSecondCopy)
#include "tst_second_copy.moc"
