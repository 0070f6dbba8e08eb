/*
 * Plays page turns into the timing log and compares the slidetime.xml it writes with golden files,
 * byte for byte. Each turn goes through the ProgramState that the log was built on:
 * updateXMLSlideTime() takes no arguments, so the record state, elapsed time and slide must be set
 * before it is called. XMLSlideFinish() then writes the file and returns whether that worked. The
 * folder has to exist by then, which is why most tests create it first.
 */
#include "core/ProgramState.h"
#include "media/SlideTimingLog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The timing log as bytes: a package reader depends on every CR LF.
class TestSlideTimingLog : public QObject {
    Q_OBJECT
private slots:
    void writesTheLogByteForByte_data();
    void writesTheLogByteForByte();
    void secondRecordingOverwritesTheFile();
    void unwritableFolderIsReported();
};

static QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, just like a file of no bytes, so a caller that
    // must tell them apart has to check.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSlideTimingLog::writesTheLogByteForByte_data()
{
    // Page turns as "state elapsed slide", separated by ";" ("-" is an
    // empty elapsed time, as before the clock's first tick).
    QTest::addColumn<QString>("turns");
    QTest::addColumn<QString>("golden");
    QTest::newRow("no page turn") << "" << "no_turns.xml";
    QTest::newRow("a slide shown again")
        << "record 00:00:05 2;record 00:00:10 3;record 00:00:12 2;record 00:00:20 3" << "repeated_slide.xml";
    QTest::newRow("turns while paused")
        << "record 00:00:04 2;pause 00:00:07 3;pause 00:00:07 4;record 00:00:09 5" << "turn_while_paused.xml";
    QTest::newRow("one hour two minutes three seconds") << "record 01:02:03 2" << "one_hour.xml";
    QTest::newRow("turns during the countdown are not logged") << "stop 00:00:00 2;stop 00:00:00 1" << "no_turns.xml";
    // An empty time, one with too few parts and one with a letter in it all have to leave the same
    // file as no turns at all.
    QTest::newRow("before the first clock tick") << "record - 2;record 5:3 3;record 00:0x:01 4" << "no_turns.xml";
}

void TestSlideTimingLog::writesTheLogByteForByte()
{
    QFETCH(QString, turns);
    QFETCH(QString, golden);
    TestSupport::ScopedAppData appData;
    QDir().mkpath(appData.dataFolder());

    ProgramState state;
    SlideTimingLog log(state);
    // Without SkipEmptyParts the empty row would give one empty turn, and f.at(1) would be out of
    // range.
    for (const QString &turn : turns.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = turn.split(u' ');
        state.RecordState = f.at(0);
        state.ElapsedTime = f.at(1) == u"-" ? QString() : f.at(1);
        state.CurrentSlide = f.at(2);
        log.updateXMLSlideTime();
    }
    QVERIFY(log.XMLSlideFinish());
    const QByteArray expected = readFile(QStringLiteral(VANTOREL_SOURCE_DIR "/tests/media/golden/") + golden);
    // Without this, a missing golden file and a missing log would both read as empty and compare
    // equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readFile(appData.dataFolder() + QStringLiteral("/slidetime.xml")), expected);
}

void TestSlideTimingLog::secondRecordingOverwritesTheFile()
{
    TestSupport::ScopedAppData appData;
    QDir().mkpath(appData.dataFolder());
    ProgramState state;
    SlideTimingLog log(state);
    state.RecordState = RecordStates::Record;
    state.ElapsedTime = QStringLiteral("00:00:05");
    state.CurrentSlide = QStringLiteral("2");
    log.updateXMLSlideTime();
    QVERIFY(log.XMLSlideFinish());
    // Taken now, because the second finish replaces the file.
    const qint64 longer = QFileInfo(appData.dataFolder() + QStringLiteral("/slidetime.xml")).size();

    // The entries live in the state, so clearing them there is enough for the same log object to
    // start afresh.
    state.SlideTimeEntries.clear(); // the next recording's preparation
    QVERIFY(log.XMLSlideFinish());
    QCOMPARE(readFile(appData.dataFolder() + QStringLiteral("/slidetime.xml")),
             readFile(QStringLiteral(VANTOREL_SOURCE_DIR "/tests/media/golden/no_turns.xml")));
    QVERIFY(longer > QFileInfo(appData.dataFolder() + QStringLiteral("/slidetime.xml")).size());
}

void TestSlideTimingLog::unwritableFolderIsReported()
{
    TestSupport::ScopedAppData appData; // no Vantorel folder in it
    ProgramState state;
    SlideTimingLog log(state);
    QVERIFY(!log.XMLSlideFinish());
}

QTEST_GUILESS_MAIN(TestSlideTimingLog)
#include "tst_slide_timing_log.moc"
