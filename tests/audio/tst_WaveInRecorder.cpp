// WaveInRecorder's rules over a fake mixer and a fake wave-in device.
#include "MixerTables.h"
#include "audio/WaveInRecorder.h"
#include "platform/fakes/sound/FakeWaveIn.h"

#include <QtTest>

using namespace MixerTables;
// The device column of selectMixerLine_data travels through Qt's meta-type system between
// addColumn and QFETCH, so the fake's device struct is declared to it here.
Q_DECLARE_METATYPE(FakeMixer::Device)

class TestWaveInRecorder : public QObject {
    Q_OBJECT

private slots:
    void freshObjectIsNeutral();
    // QtTest pairs a slot with the one of the same name plus _data: the data slot runs first and
    // fills the table, then the test runs once for each row with a new recorder and new fakes.
    void selectDeviceOutOfRangeKeepsMixer_data();
    void selectDeviceOutOfRangeKeepsMixer();
    void failedOpenLeavesNoMixer();
    void namesWithoutPadding();
    void selectMixerLine_data();
    void selectMixerLine();
    void selectedMixerLineFollowsMux_data();
    void selectedMixerLineFollowsMux();
    void volumeOfSelectedLine();
    void lineWithoutVolumeControl();
    void lineTypes();

    void stopOnIdle();
    void startDeliversAndRecycles();
    void failedStartLeavesIdle_data();
    void failedStartLeavesIdle();
    void stopReturnsBuffers();
    void handlerMayStop();
};

// The mixer does hold a device here, so the neutral answers come from nothing being selected and
// not from an empty table. Selecting is left to SelectDevice; the constructor does not pick a
// device.
void TestWaveInRecorder::freshObjectIsNeutral()
{
    FakeMixer mixer;
    mixer.devices = {soundCard()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QCOMPARE(r.SelectedDevice(), -1);
    QCOMPARE(r.MixerLineCount(), 0);
    QCOMPARE(r.MixerLineName(0), QString());
    QCOMPARE(r.SelectedMixerLine(), -1);
    QCOMPARE(r.MixerLineVolume(), 0);
    QCOMPARE(r.MixerLineType(), 0);
    QVERIFY(!r.SelectMixerLine(0));
    // With no line to address the volume is dropped, not kept for a later selection or sent to a
    // default device, so the fake must log no write.
    r.setMixerLineVolume(1234);
    QVERIFY(mixer.writes.isEmpty());
    // The capture tests build on these defaults: five buffers give the calls "prepare 0" to
    // "prepare 4", and 10240 bytes give 5120 samples of 16 bits.
    QCOMPARE(r.BufferCount(), 5);
    QCOMPARE(r.BufferSize(), 10240);
    QVERIFY(!r.IsRecording());
}

void TestWaveInRecorder::selectDeviceOutOfRangeKeepsMixer_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // Two devices make 0 and 1 the valid indexes, so 2 is the first one past the end.
    QTest::newRow("DeviceCount") << 2;
}

// A bad index has to be refused before the current mixer is given up. Device 0 therefore stays
// selected with its one open mixer and its three lines, unlike in failedOpenLeavesNoMixer, where
// the index is valid and the open itself fails.
void TestWaveInRecorder::selectDeviceOutOfRangeKeepsMixer()
{
    QFETCH(int, index);
    FakeMixer mixer;
    mixer.devices = {soundCard(), headset()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QVERIFY(!r.SelectDevice(index));
    QCOMPARE(r.SelectedDevice(), 0);
    QCOMPARE(mixer.openMixers(), 1);
    QCOMPARE(r.MixerLineCount(), 3);
}

// Moving to a device that exists but does not open gives up the previous mixer as well. The
// recorder ends with no device, no lines and no open handle, and it does not fall back to device
// 0.
void TestWaveInRecorder::failedOpenLeavesNoMixer()
{
    FakeMixer mixer;
    mixer.devices = {soundCard(), unopenable()};
    FakeWaveIn waveIn;
    {
        // The recorder lives in an inner scope so that its destructor has run before the last
        // check on the fake, which outlives it.
        WaveInRecorder r(mixer, waveIn);
        QVERIFY(r.SelectDevice(0));
        QVERIFY(!r.SelectDevice(1));
        QCOMPARE(r.SelectedDevice(), -1);
        QCOMPARE(mixer.openMixers(), 0);
        QCOMPARE(r.MixerLineCount(), 0);
        // A failed open is not final: the same object can select again. This also leaves a mixer
        // open for the destructor to close.
        QVERIFY(r.SelectDevice(0));
    }
    QCOMPARE(mixer.openMixers(), 0); // the end of the object closes its mixer
}

// The names are compared whole, so trailing filler from a fixed-size name field would fail the
// comparison. Device names can be read before a device is selected, line names only afterwards,
// and an index one past the end gives an empty string.
void TestWaveInRecorder::namesWithoutPadding()
{
    FakeMixer mixer;
    mixer.devices = {soundCard(), headset()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QCOMPARE(r.DeviceName(0), QStringLiteral("Fake Sound Card"));
    QCOMPARE(r.DeviceName(1), QStringLiteral("USB Headset"));
    QCOMPARE(r.DeviceName(2), QString());
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.MixerLineName(1), QStringLiteral("Line In"));
    QCOMPARE(r.MixerLineName(3), QString());
}

void TestWaveInRecorder::selectMixerLine_data()
{
    QTest::addColumn<FakeMixer::Device>("device");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QVector<uint32_t>>("muxAfter"); // empty: nothing may be written
    QTest::addColumn<int>("selectedAfter");

    // Two items are set at the start, so the row shows that choosing a line rewrites the whole
    // item array and does not merely add the new item: {1, 1, 0} becomes {0, 0, 1}.
    QTest::newRow("line 0 sets item 2, clears 0 and 1")
        << soundCard({1, 1, 0}) << 0 << true << QVector<uint32_t>{0, 0, 1} << 0;
    QTest::newRow("line 2 sets item 0") << soundCard() << 2 << true << QVector<uint32_t>{1, 0, 0} << 2;
    QTest::newRow("index past the lines writes nothing") << soundCard() << 3 << true << QVector<uint32_t>{} << 0;
    // Without a multiplexer in the first destination there is nothing to switch, and the call
    // counts as a success. In the "later destination without mux" row the same lack gives false.
    QTest::newRow("first destination without mux") << headset() << 0 << true << QVector<uint32_t>{} << 0;
    QTest::newRow("first destination with mux is switched")
        << recordingFirst({1, 0, 0}) << 1 << true << QVector<uint32_t>{0, 1, 0} << 1;
    QTest::newRow("later destination without mux") << bareLine() << 0 << false << QVector<uint32_t>{} << 0;
    // With no recording destination there is no line at all, hence -1 afterwards, though the call
    // still succeeds.
    QTest::newRow("no recording destination") << playbackOnly() << 0 << true << QVector<uint32_t>{} << -1;
}

void TestWaveInRecorder::selectMixerLine()
{
    QFETCH(FakeMixer::Device, device);
    QFETCH(int, index);
    QFETCH(bool, result);
    QFETCH(QVector<uint32_t>, muxAfter);
    QFETCH(int, selectedAfter);

    FakeMixer mixer;
    mixer.devices = {device};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.SelectMixerLine(index), result);
    // An empty vector stands for "no write", since a multiplexer state always has one value for
    // each item. Otherwise a single write has to carry the complete new state.
    if (muxAfter.isEmpty()) {
        QVERIFY(mixer.writes.isEmpty());
    } else {
        QCOMPARE(mixer.writes.size(), 1);
        QCOMPARE(mixer.values(0, MuxId), muxAfter);
    }
    QCOMPARE(r.SelectedMixerLine(), selectedAfter);
}

void TestWaveInRecorder::selectedMixerLineFollowsMux_data()
{
    QTest::addColumn<QVector<uint32_t>>("items");
    QTest::addColumn<int>("line");
    QTest::newRow("item 1") << QVector<uint32_t>{0, 1, 0} << 1;
    QTest::newRow("item 2") << QVector<uint32_t>{0, 0, 1} << 0;
    QTest::newRow("item 0") << QVector<uint32_t>{1, 0, 0} << 2;
}

// The current line is read from the multiplexer and translated from item to line, so it is right
// even if the recorder never chose it. Selecting a device and asking for its line must not write.
void TestWaveInRecorder::selectedMixerLineFollowsMux()
{
    QFETCH(QVector<uint32_t>, items);
    QFETCH(int, line);
    FakeMixer mixer;
    mixer.devices = {soundCard(items)};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.SelectedMixerLine(), line);
    QVERIFY(mixer.writes.isEmpty());
}

void TestWaveInRecorder::volumeOfSelectedLine()
{
    FakeMixer mixer;
    mixer.devices = {soundCard({0, 1, 0})}; // line in
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.MixerLineVolume(), 12000);
    r.setMixerLineVolume(30000);
    QCOMPARE(mixer.values(0, LineVolumeId), (QVector<uint32_t>{30000, 30000}));
    QCOMPARE(mixer.values(0, MicVolumeId), (QVector<uint32_t>{40000, 40000}));
    QCOMPARE(r.MixerLineVolume(), 30000);
    QVERIFY(r.SelectMixerLine(0));
    QCOMPARE(r.MixerLineVolume(), 40000);
}

// A line can be selected and still have no volume control. It then reads as 0, and a new volume is
// dropped without a write.
void TestWaveInRecorder::lineWithoutVolumeControl()
{
    FakeMixer mixer;
    mixer.devices = {bareLine()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.SelectedMixerLine(), 0);
    QCOMPARE(r.MixerLineVolume(), 0);
    r.setMixerLineVolume(30000);
    QVERIFY(mixer.writes.isEmpty());
}

void TestWaveInRecorder::lineTypes()
{
    FakeMixer mixer;
    mixer.devices = {soundCard()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(uint32_t(r.MixerLineType()), MixerConst::SrcMicrophone);
    QCOMPARE(uint32_t(r.MixerLineType(2)), MixerConst::SrcCompactDisc);
    QCOMPARE(r.MixerLineType(7), 0);
}

// ---- capture --------------------------------------------------------------

void TestWaveInRecorder::stopOnIdle()
{
    FakeMixer mixer;
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    // Stopping an idle recorder is a success that must not reach the device, so callers can stop
    // without asking IsRecording() first.
    QVERIFY(r.StopRecord());
    QVERIFY(waveIn.calls.isEmpty());
    QVERIFY(!r.IsRecording());
}

void TestWaveInRecorder::startDeliversAndRecycles()
{
    FakeMixer mixer;
    mixer.devices = {soundCard(), headset()};
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(1));

    QList<QPair<qsizetype, qint32>> got;
    // The handler gets the whole sample array each time, and only the byte count tells how much of
    // it is new.
    connect(&r, &WaveInRecorder::GotData, this, [&](QVector<qint16> &samples, qint32 &bytes) {
        got.append({samples.size(), bytes});
        QCOMPARE(samples[0], qint16(1));
    });

    QVERIFY(r.StartRecord(44100, 2));
    QVERIFY(r.IsRecording());
    QCOMPARE(waveIn.openedDevice, 1);
    QCOMPARE(waveIn.openedFormat.nChannels, uint16_t(2));
    QCOMPARE(waveIn.openedFormat.nSamplesPerSec, 44100u);
    // One block is 2 channels x 2 bytes = 4, and the byte rate is 44100 x 4 = 176400.
    QCOMPARE(waveIn.openedFormat.nBlockAlign, uint16_t(4));
    QCOMPARE(waveIn.openedFormat.nAvgBytesPerSec, 176400u);
    // The order is part of the rule: all buffers are prepared before the start, and they are
    // queued only once the start has succeeded. That is why a failed start has no queued buffers
    // to take back.
    QCOMPARE(waveIn.calls, (QStringList{"open 1", "prepare 0", "prepare 1", "prepare 2", "prepare 3", "prepare 4",
                                        "start", "add 0", "add 1", "add 2", "add 3", "add 4"}));
    waveIn.calls.clear();

    // A full buffer and a partly filled one: 10240 bytes are 5120 samples, while 4000 bytes fill
    // only the first 2000 of the same 5120 places.
    QVERIFY(waveIn.deliver(10240));
    QVERIFY(waveIn.deliver(4000));
    QCOMPARE(got, (QList<QPair<qsizetype, qint32>>{{5120, 10240}, {5120, 4000}}));
    QCOMPARE(waveIn.calls, (QStringList{"add 0", "add 1"})); // each buffer goes back to the device
    QCOMPARE(waveIn.queued(), 5);
}

void TestWaveInRecorder::failedStartLeavesIdle_data()
{
    QTest::addColumn<bool>("failOpen");
    QTest::addColumn<int>("failPrepareAt");
    QTest::addColumn<bool>("failStart");
    QTest::addColumn<QStringList>("calls");
    // A failed open leaves nothing to undo, not even a close. No device was selected in these
    // rows, so the open is logged with -1.
    QTest::newRow("open") << true << -1 << false << QStringList{"open -1"};
    // The failing preparation is logged as "prepare 2", but only buffers 0 and 1 became prepared,
    // so only these are unprepared before the close.
    QTest::newRow("third preparation")
        << false << 2 << false
        << QStringList{"open -1", "prepare 0", "prepare 1", "prepare 2", "unprepare 0", "unprepare 1", "close"};
    QTest::newRow("start") << false << -1 << true
                           << QStringList{"open -1",     "prepare 0",   "prepare 1",   "prepare 2",
                                          "prepare 3",   "prepare 4",   "start",       "unprepare 0",
                                          "unprepare 1", "unprepare 2", "unprepare 3", "unprepare 4",
                                          "close"};
}

void TestWaveInRecorder::failedStartLeavesIdle()
{
    QFETCH(bool, failOpen);
    QFETCH(int, failPrepareAt);
    QFETCH(bool, failStart);
    QFETCH(QStringList, calls);
    FakeMixer mixer;
    FakeWaveIn waveIn;
    waveIn.failOpen = failOpen;
    waveIn.failPrepareAt = failPrepareAt;
    waveIn.failStart = failStart;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(!r.StartRecord(22050, 1));
    QVERIFY(!r.IsRecording());
    QVERIFY(!waveIn.isOpen());
    QCOMPARE(waveIn.calls, calls);
    // After the clean-up the recorder counts as idle, so a stop succeeds as it does in stopOnIdle.
    QVERIFY(r.StopRecord());
}

void TestWaveInRecorder::stopReturnsBuffers()
{
    FakeMixer mixer;
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    r.setBufferCount(2);
    // 101 bytes need (101 + 1) / 2 = 51 samples; plain halving would give 50 and leave the last
    // byte without room.
    r.setBufferSize(101); // odd: the sample array still covers every byte
    int reports = 0;
    connect(&r, &WaveInRecorder::GotData, this, [&](QVector<qint16> &samples, qint32 &) {
        QCOMPARE(samples.size(), 51);
        ++reports;
    });
    QVERIFY(r.StartRecord(8000, 1));
    QVERIFY(waveIn.deliver(100));
    waveIn.calls.clear();
    QVERIFY(r.StopRecord());
    // Reset has to come before the unpreparing, because it makes the device hand back the buffers
    // still queued, and a wave-in header cannot be unprepared while the device holds it. The close
    // comes last.
    QCOMPARE(waveIn.calls, (QStringList{"stop", "reset", "unprepare 0", "unprepare 1", "close"}));
    QVERIFY(!r.IsRecording());
    QVERIFY(!waveIn.deliver(100));
    // Only the first delivery reached the handler: neither the stop nor the delivery refused
    // afterwards adds a report.
    QCOMPARE(reports, 1);
}

void TestWaveInRecorder::handlerMayStop()
{
    FakeMixer mixer;
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    // The signal arrives while the recorder is still handling the buffer, so StopRecord closes the
    // device underneath it. The recorder must look at its state again after the signal before it
    // queues the buffer; otherwise "add 0" would follow "close" in the log.
    connect(&r, &WaveInRecorder::GotData, this, [&](QVector<qint16> &, qint32 &) { r.StopRecord(); });
    QVERIFY(r.StartRecord(8000, 1));
    QVERIFY(waveIn.deliver(10240));
    QVERIFY(!r.IsRecording());
    QCOMPARE(waveIn.calls.last(), QStringLiteral("close")); // the buffer was not handed to a closed device
}

// Nothing here needs a window, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWaveInRecorder)
#include "tst_WaveInRecorder.moc"
