// Where the capture puts its sound on the video's timeline: pauses, stalls
// and slow drift, without any device.

#include "platform/capture/module/FfmpegCaptureSync.h"

#include <QTest>

#include <cmath>
#include <optional>

namespace {

constexpr int Rate = 48000;
constexpr int Chunk = 960; // 20 ms

// Hands chunks to the synchronizer and applies each plan the way the encoder
// does (compensation lands exactly), keeping the totals.
struct Feeder {
    AudioSync sync{Rate};
    double fileTime = 0.0;
    int segment = 1;
    double segmentStart = 0.0;
    int64_t delivered = 0, silence = 0, dropped = 0, compensated = 0;

    void deliver(int64_t frames, double arrival, std::optional<double> captured = std::nullopt)
    {
        const AudioSync::Plan p = sync.place(frames, arrival, segment, segmentStart, captured);
        sync.advance(p.silence);
        sync.advance(frames - p.drop + p.compensation);
        delivered += frames;
        silence += p.silence;
        dropped += p.drop;
        compensated += p.compensation;
    }

    // `chunks` chunks of a microphone whose clock runs `ratio` times the
    // video's, arriving `latency` seconds late.
    void feed(int chunks, double ratio, double latency)
    {
        for (int i = 0; i < chunks; ++i) {
            fileTime += Chunk / (Rate * ratio);
            deliver(Chunk, fileTime + latency);
        }
    }
    double error() const { return double(sync.written()) / Rate - fileTime; }
};

} // namespace

class TestCaptureSync : public QObject {
    Q_OBJECT

private slots:
    void timelineLeavesPausesOut()
    {
        using Clock = CaptureTimeline::Clock;
        CaptureTimeline t;
        const Clock::time_point t0 = Clock::now();
        QVERIFY(!t.map(t0));
        t.resume(t0, 0.0);
        QCOMPARE(t.map(t0 + std::chrono::seconds(2))->seconds, 2.0);
        t.pause();
        QVERIFY(!t.map(t0 + std::chrono::seconds(3)));
        // The next segment starts where the video ended, however long the pause.
        const Clock::time_point t1 = t0 + std::chrono::seconds(10);
        t.resume(t1, 2.0);
        const auto s = t.map(t1 + std::chrono::milliseconds(500));
        QCOMPARE(s->seconds, 2.5);
        QCOMPARE(s->segment, 2);
        QCOMPARE(s->segmentStart, 2.0);
        // Sound captured before the segment began stands before its start.
        const Clock::time_point before = t1 - std::chrono::milliseconds(100);
        QCOMPARE(*t.map(t1 + std::chrono::milliseconds(20), &before)->captured, 1.9);
    }

    void steadyMicrophoneIsLeftAlone()
    {
        Feeder f;
        f.feed(3000, 1.0, 0.0); // a minute
        QCOMPARE(f.compensated, int64_t(0));
        QCOMPARE(f.silence + f.dropped, int64_t(0));
        QVERIFY(std::abs(f.error()) < 0.001);
    }

    void driftIsResampledAway_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("microphone 0.1 % fast") << 1.001;
        QTest::newRow("microphone 0.1 % slow") << 0.999;
    }

    void driftIsResampledAway()
    {
        QFETCH(double, ratio);
        Feeder f;
        f.feed(30000, ratio, 0.0); // ten minutes: uncorrected, 0.6 s apart
        QVERIFY2(std::abs(f.error()) < 0.02, qPrintable(QString::number(f.error())));
        // Corrected by resampling, not by jumps.
        QVERIFY((ratio > 1) == (f.compensated < 0));
        QVERIFY(f.silence + f.dropped <= Rate / 1000);
    }

    // However a source delivers, every sample it gives is kept, in order, and
    // silence goes only where it delivered nothing.
    void everySampleIsKept_data()
    {
        QTest::addColumn<int>("block");       // samples a delivery holds
        QTest::addColumn<double>("ahead");    // how far a delivery runs ahead of its arrival
        QTest::addColumn<double>("lateStart"); // nothing delivered before this
        QTest::addColumn<double>("silence");  // seconds of silence expected
        QTest::newRow("20 ms chunks") << Chunk << 0.0 << 0.0 << 0.0;
        // module-sine-source: two seconds at once, for the two seconds to come.
        QTest::newRow("2 s blocks, rendered ahead") << 2 * Rate << 2.0 << 0.0 << 0.0;
        QTest::newRow("2 s blocks, at their end") << 2 * Rate << 0.0 << 0.0 << 0.0;
        // Its first sample goes at the start: nothing of the recording came before it.
        QTest::newRow("starts 0.5 s late") << Chunk << 0.0 << 0.5 << 0.0;
    }

    void everySampleIsKept()
    {
        QFETCH(int, block);
        QFETCH(double, ahead);
        QFETCH(double, lateStart);
        QFETCH(double, silence);
        Feeder f;
        // Two minutes; a block arrives when the clock reaches its end, less
        // what it runs ahead; PulseAudio hands it over in 8192-sample pieces.
        int64_t produced = int64_t(lateStart * Rate);
        while (produced < 120 * Rate) {
            const double arrival = double(produced + block) / Rate - ahead;
            for (int64_t left = block; left > 0;) {
                const int64_t piece = std::min<int64_t>(left, 8192);
                f.deliver(piece, std::max(arrival, 0.001));
                left -= piece;
            }
            produced += block;
        }
        QCOMPARE(f.dropped, int64_t(0));
        QVERIFY2(std::abs(double(f.silence) / Rate - silence) < 0.03, qPrintable(QString::number(f.silence)));
        // No drift was there to correct.
        QVERIFY2(std::abs(double(f.compensated)) < 0.01 * Rate, qPrintable(QString::number(f.compensated)));
        QVERIFY2(std::abs(double(f.sync.written() - f.delivered - f.silence)) <= std::abs(double(f.compensated)),
                 "every sample in the file");
    }

    void newSegmentStartsInStep_data()
    {
        QTest::addColumn<double>("gap");    // video of the new segment after the sound so far
        QTest::addColumn<double>("arrives"); // the first delivery's arrival after the restart
        QTest::addColumn<int>("block");
        QTest::addColumn<double>("captured"); // its first sample's, after the restart; NaN: not told
        QTest::addColumn<double>("silence");
        QTest::addColumn<double>("drop");
        const double untold = std::nan("");
        QTest::newRow("sound 0.1 s short") << 0.1 << 0.02 << Chunk << untold << 0.1 << 0.0;
        QTest::newRow("sound 0.1 s over") << -0.1 << 0.02 << Chunk << untold << 0.0 << 0.1;
        // A whole block at the restart is placed from the segment's start.
        QTest::newRow("block at once") << 0.0 << 0.01 << 2 * Rate << untold << 0.0 << 0.0;
        QTest::newRow("late restart, not told") << 0.0 << 0.52 << Chunk << untold << 0.0 << 0.0;
        // Told: the first sample goes where it was captured, never earlier.
        QTest::newRow("late restart") << 0.0 << 0.52 << Chunk << 0.5 << 0.5 << 0.0;
        QTest::newRow("late restart, sound 0.1 s short") << 0.1 << 0.52 << Chunk << 0.5 << 0.6 << 0.0;
        QTest::newRow("late restart, sound 0.1 s over") << -0.1 << 0.07 << Chunk << 0.05 << 0.0 << 0.05;
        QTest::newRow("captured before the restart") << 0.0 << 0.02 << Chunk << -0.01 << 0.0 << 0.01;
        QTest::newRow("captured long before the restart") << 0.0 << 0.02 << Chunk << -0.05 << 0.0 << 0.05;
    }

    void newSegmentStartsInStep()
    {
        QFETCH(double, gap);
        QFETCH(double, arrives);
        QFETCH(int, block);
        QFETCH(double, captured);
        QFETCH(double, silence);
        QFETCH(double, drop);
        Feeder f;
        f.feed(100, 1.0, 0.0);
        const int64_t before = f.sync.written();
        f.segment = 2;
        f.segmentStart = double(before) / Rate + gap;
        f.fileTime = f.segmentStart + arrives;
        f.deliver(block, f.fileTime,
                  std::isnan(captured) ? std::nullopt : std::optional<double>(f.segmentStart + captured));
        f.feed(50, 1.0, 0.0);
        QVERIFY2(std::abs(double(f.silence) / Rate - silence) < 0.001, qPrintable(QString::number(f.silence)));
        QVERIFY2(std::abs(double(f.dropped) / Rate - drop) < 0.001, qPrintable(QString::number(f.dropped)));
    }

    void sourceThatDeliveredNothingGetsSilence()
    {
        Feeder f;
        f.feed(250, 1.0, 0.0); // 5 s
        f.fileTime += 1.0;     // a second without any sound
        f.feed(250, 1.0, 0.0);
        QVERIFY2(std::abs(double(f.silence) / Rate - 1.0) < 0.03, qPrintable(QString::number(f.silence)));
        QVERIFY(std::abs(f.error()) < 0.01);
    }

    void staleSoundIsDropped()
    {
        Feeder f;
        f.feed(250, 1.0, 0.0);
        // Three seconds delivered at once after their time: the picture went
        // on, and the sound would trail it from then on.
        for (int i = 0; i < 150; ++i)
            f.deliver(Chunk, f.fileTime);
        f.feed(500, 1.0, 0.0);
        QVERIFY2(std::abs(f.error()) < 0.1, qPrintable(QString::number(f.error())));
        QVERIFY(f.dropped > 2 * Rate);
    }

    void stallIsFilledOnlyWhenLong_data()
    {
        QTest::addColumn<double>("lastArrival");
        QTest::addColumn<double>("videoSeconds");
        QTest::addColumn<bool>("fills");
        QTest::newRow("in step") << 1.0 << 1.0 << false;
        QTest::newRow("latency") << 1.0 << 1.2 << false;
        QTest::newRow("waiting for the next 2 s block") << 1.0 << 3.1 << false;
        QTest::newRow("stalled") << 1.0 << 4.5 << true;
    }

    void stallIsFilledOnlyWhenLong()
    {
        QFETCH(double, lastArrival);
        QFETCH(double, videoSeconds);
        QFETCH(bool, fills);
        Feeder f;
        f.feed(int(lastArrival * Rate / Chunk), 1.0, 0.0);
        const int64_t fill = f.sync.stallFill(videoSeconds);
        QCOMPARE(fill > 0, fills);
        if (fills) {
            // Up to a little behind the video, so that late sound still fits.
            const double reached = double(f.sync.written() + fill) / Rate;
            QVERIFY(reached < videoSeconds && reached > videoSeconds - 0.5);
        }
        // A lost source follows the video at once.
        f.sync.loseSource();
        QCOMPARE(f.sync.stallFill(videoSeconds), f.sync.padTo(videoSeconds));
        QCOMPARE(f.sync.padTo(videoSeconds),
                 std::max<int64_t>(0, std::llround(videoSeconds * Rate) - f.sync.written()));
    }
};

QTEST_GUILESS_MAIN(TestCaptureSync)
#include "tst_capture_sync.moc"
