// The main road with the real components: open a deck converted by
// LibreOffice, record the stage with the microphone while paging, stop, save
// the package, and play it back in the review window.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "core/ProgramState.h"
#include "media/DeckFixtures.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/sound/Beep.h"
#include "platform/widgets/StatusBar.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/MediaProbe.h"
#include "recording/preview_frm.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the program end to end: a three-slide deck is loaded and recorded while pages turn, then
// the saved result and the review window are checked. Both tests go through recordOnce, which
// hands back the slide and elapsed time read after each page turn; expectedLog builds from these
// the bytes the timing log must hold. The deck has to exist first, so it is made in initTestCase,
// which Qt Test runs before the tests. The checks on the review are queued before the call that
// opens it and run while it is open.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The timing log as a player reads it: slide 1 at zero, then each page turn.
QByteArray expectedLog(const QList<QPair<int, QString>> &turns)
{
    // Slide 1 has no page turn to report it, so its entry is fixed. The line ends are CRLF because
    // the log is compared byte for byte.
    QByteArray xml = "<slides>\r\n<slide currentS=\"1\">\r\n<minutes>00:00:00</minutes>\r\n<seconds>0</seconds>\r\n</slide>\r\n";
    for (const auto &[slide, elapsed] : turns) {
        const QStringList f = elapsed.split(':');
        // "00:01:05" splits into 0, 1 and 5 and gives 65 seconds. The text needs three fields, as
        // at() asserts on a missing one.
        const int seconds = f.at(0).toInt() * 3600 + f.at(1).toInt() * 60 + f.at(2).toInt();
        xml += "<slide currentS=\"" + QByteArray::number(slide) + "\">\r\n<minutes>" + elapsed.toLatin1()
               + "</minutes>\r\n<seconds>" + QByteArray::number(seconds) + "</seconds>\r\n</slide>\r\n";
    }
    return xml + "</slides>\r\n";
}

using Program = RealProgram;

} // namespace

class TestMainRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recordSaveAndReview();
    void savedAsBareVideo();

private:
    // Opens the deck, records about four seconds while paging, and stops
    // with the save dialog answered by `saveAs`, filter `filter` (0-based).
    void recordOnce(Program &p, const QString &saveAs, int filter, QList<QPair<int, QString>> *turns);

    // Shared by both tests, which therefore save under different names, and deleted with its
    // contents along with the test object.
    QTemporaryDir m_tmp;
    QString m_deck;
};

void TestMainRoad::initTestCase()
{
    QString log;
    m_deck = DeckFixtures::pptxDeck(m_tmp.path(), QStringLiteral("talk3"), 3, &log);
    // An empty path means the conversion failed; the log then says why.
    QVERIFY2(!m_deck.isEmpty(), qPrintable(log));
}

// Appends to turns without clearing it, so callers pass an empty list.
void TestMainRoad::recordOnce(Program &p, const QString &saveAs, int filter, QList<QPair<int, QString>> *turns)
{
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The answer must be queued before the click, since the deck is expected to be loaded when the
    // click returns.
    p.dialogs.answerFile(m_deck);
    w.main_TB_ButtonClick("open");
    QCOMPARE(p.app->state().SlideCount, QString("3"));
    QCOMPARE(w.ppt_txt, QString("ppt"));

    p.messages.answers << MsgResult::No; // should the level ask, record anyway
    QElapsedTimer countdown;
    countdown.start();
    w.main_TB_ButtonClick("record");
    // The click merely starts the countdown: the state stays "stop" until it has run out.
    QCOMPARE(p.app->state().RecordState, QString("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString("record"), 10000);
    // The lower bound shows that the countdown really ran, while the timeout above limits the wait
    // for it.
    QVERIFY2(countdown.elapsed() >= 4800, qPrintable(QString::number(countdown.elapsed())));
    QCOMPARE(w.StatusBar1->Panel(1), QString("Recording ..."));

    // The stage goes from slide 1 to 2, 3 and back to 2. With the wait after the loop, four waits
    // of a second make up the recording.
    for (const char *key : {"next", "next", "pre"}) {
        QTest::qWait(1000);
        w.navigation_TB->click(QString::fromLatin1(key));
        turns->append({p.app->state().CurrentSlide.toInt(), p.app->state().ElapsedTime});
    }
    QTest::qWait(1000);
    // What is being recorded: the stage shows the slide paged to, slide 2.
    const QPoint spot = w.slide_img->mapToGlobal(DeckFixtures::colourSpot(w.slide_img->size()));
    // Read from the screen and not from the widget, so a window covering the stage would be
    // noticed.
    const QImage shown = w.screen()->grabWindow(0, spot.x() - 3, spot.y() - 3, 7, 7).toImage();
    TestSupport::saveScreenGrab(&w, "recording.png");
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // The differences of the three channels are added up: 5 in each makes 15 and passes,
            // 10 in each makes 30 and fails.
            const QColor c = shown.pixelColor(x, y), want = DeckFixtures::slideColor(2);
            QVERIFY2(qAbs(c.red() - want.red()) + qAbs(c.green() - want.green()) + qAbs(c.blue() - want.blue()) < 24,
                     qPrintable(c.name() + " instead of " + want.name()));
        }

    p.dialogs.answerFile(saveAs, filter);
    w.main_TB_ButtonClick("stop");
    QCOMPARE(p.app->state().RecordState, QString("stop"));
    QCOMPARE(w.StatusBar1->Panel(1), QString("Ready..."));
    QCOMPARE(p.messages.shown.last().text,
             QString("Congratulations!\r\rYour video presentation has been saved successfully!"));
}

void TestMainRoad::recordSaveAndReview()
{
    Program p;
    QList<QPair<int, QString>> turns;
    // Typed without an extension: saved as talk.asf, and the review opens that.
    const QString package = m_tmp.filePath("talk.asf");
    recordOnce(p, m_tmp.filePath("talk"), 0, &turns);
    QCOMPARE(p.w().CommonDialog1.FileName, package);
    QCOMPARE(p.w().asf_name_lb, package);
    // One entry for each click in recordOnce: slides 2, 3 and 2.
    QCOMPARE(turns.size(), 3);
    QCOMPARE(turns.at(0).first, 2);
    QCOMPARE(turns.at(2).first, 2);

    QStringList entries = TestSupport::runCommand("unzip", {"-Z1", package}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(entries.size(), 7);
    QCOMPARE(entries.mid(0, 6), (QStringList{"version.txt", "Slide1.PNG", "slide1.jpg", "slide2.jpg", "slide3.jpg",
                                             "slidetime.xml"}));
    // The video's name is not fixed, so its ending is checked apart from the six known entries.
    QVERIFY(entries.last().endsWith(".wmv"));
    QVERIFY(!entries.join(' ').contains('/'));

    QCOMPARE(readAll(p.data() + "/slidetime.xml"), expectedLog(turns));
    QCOMPARE(readAll(p.data() + "/version.txt"), QByteArray("Version 3.13.0\r\n"));

    const ProbedFile video = probeFile(p.w().TempVidFile_txt);
    QVERIFY(video.opened);
    QVERIFY(video.video());
    QVERIFY(video.audio());
    // Four waits of 1000 ms were recorded, so a length between 3.5 and 4.5 seconds passes.
    QVERIFY2(qAbs(video.durationSeconds - 4.0) < 0.5, qPrintable(QString::number(video.durationSeconds)));

    // The review window opens on the package: unpacked into Preview and playing.
    bool playing = false;
    // The zero timer fires once events are processed, which is while the preview click below is
    // still under way. The flag is set after the last check, so a failed one leaves it false and
    // fails the test as well.
    QTimer::singleShot(0, [&] {
        preview_frm *review = p.app->reviewWindow();
        QVERIFY(review);
        QTRY_COMPARE_WITH_TIMEOUT(review->player->playbackState(), QMediaPlayer::PlayingState, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(review->player->duration() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(review->player->hasVideo(), 20000);
        playing = true;
        review->Command1->click();
    });
    p.w().main_TB_ButtonClick("preview");
    QVERIFY(playing);
    QStringList unpacked = QDir(preview_frm::previewFolder()).entryList(QDir::Files);
    unpacked.sort();
    QCOMPARE(unpacked.size(), 7);
    QVERIFY(unpacked.contains("slidetime.xml"));
}

void TestMainRoad::savedAsBareVideo()
{
    Program p;
    QList<QPair<int, QString>> turns;
    const QString bare = m_tmp.filePath("bare.wmv");
    // Filter 1 is the second one in the save dialog and saves the video alone, as a copy of the
    // recorded file.
    recordOnce(p, bare, 1, &turns);
    QCOMPARE(p.w().asf_name_lb, QString("no_video"));
    QCOMPARE(readAll(bare), readAll(p.w().TempVidFile_txt));
    QVERIFY(QFileInfo(bare).size() > 0);

    bool unpackedNothing = false;
    QTimer::singleShot(0, [&] {
        preview_frm *review = p.app->reviewWindow();
        QVERIFY(review);
        // Both are read while the review is open: without a package nothing is unpacked and the
        // player gets no source.
        unpackedNothing = QDir(preview_frm::previewFolder()).isEmpty() && review->player->source().isEmpty();
        review->Command1->click();
    });
    p.w().main_TB_ButtonClick("preview");
    QVERIFY(unpackedNothing);
}

QTEST_MAIN(TestMainRoad)
#include "tst_main_road.moc"
