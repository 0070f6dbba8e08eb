// Where the capture puts its sound on the video's timeline: pauses, stalls
// and slow drift, without any device.

#include "platform/FfmpegCaptureSync.h"

#include <QTest>

#include <cmath>

namespace {

constexpr int Rate = 48000;
constexpr int Chunk = 960; // 20 ms

// Feeds `chunks` chunks of a microphone whose clock runs `ratio` times the
// video's, arriving `latency` seconds late, from file time `start`; applies
// each plan the way the encoder does (compensation lands exactly).
struct Feeder {
    AudioSync sync{Rate};
    double fileTime = 0.0;
    int64_t compensated = 0;

    void feed(int chunks, double ratio, double latency, int segment)
    {
        for (int i = 0; i < chunks; ++i) {
            fileTime += Chunk / (Rate * ratio);
            const AudioSync::Plan p = sync.place(Chunk, fileTime + latency, segment);
            sync.advance(p.silence);
            sync.advance(Chunk - p.drop + p.compensation);
            compensated += p.compensation;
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
    }

    void steadyMicrophoneIsLeftAlone()
    {
        Feeder f;
        f.feed(1, 1.0, 0.0, 1);
        f.feed(3000, 1.0, 0.0, 1); // a minute
        QCOMPARE(f.compensated, int64_t(0));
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
        f.feed(30000, ratio, 0.0, 1); // ten minutes: uncorrected, 0.6 s apart
        QVERIFY2(std::abs(f.error()) < 0.02, qPrintable(QString::number(f.error())));
        // Corrected by resampling, not by jumps.
        QVERIFY((ratio > 1) == (f.compensated < 0));
    }

    void newSegmentStartsInStep()
    {
        Feeder f;
        f.feed(100, 1.0, 0.0, 1);
        // A pause: the sound that came in the meantime is gone, and the video
        // of the next segment starts 0.1 s after the sound written so far.
        f.fileTime += 0.1;
        const AudioSync::Plan p = f.sync.place(Chunk, f.fileTime + double(Chunk) / Rate, 2);
        QCOMPARE(p.silence, int64_t(0.1 * Rate));
        QCOMPARE(p.drop, int64_t(0));
    }

    void soundAheadIsDropped()
    {
        AudioSync s(Rate);
        s.place(Chunk, 0.02, 1);
        s.advance(Rate); // a second written, where 20 ms belong
        const AudioSync::Plan p = s.place(Chunk, 0.04, 1);
        QCOMPARE(p.drop, int64_t(Chunk)); // all of it, and no more than it
        QCOMPARE(p.silence, int64_t(0));
    }

    void stallIsFilledOnlyWhenLong_data()
    {
        QTest::addColumn<double>("soundSeconds");
        QTest::addColumn<double>("videoSeconds");
        QTest::addColumn<bool>("fills");
        QTest::newRow("in step") << 1.0 << 1.0 << false;
        QTest::newRow("latency") << 1.0 << 1.2 << false;
        QTest::newRow("stalled") << 1.0 << 2.0 << true;
    }

    void stallIsFilledOnlyWhenLong()
    {
        QFETCH(double, soundSeconds);
        QFETCH(double, videoSeconds);
        QFETCH(bool, fills);
        AudioSync s(Rate);
        s.advance(int64_t(soundSeconds * Rate));
        const int64_t fill = s.stallFill(videoSeconds);
        QCOMPARE(fill > 0, fills);
        if (fills) {
            // Up to a little behind the video, so that late sound still fits.
            const double reached = double(s.written() + fill) / Rate;
            QVERIFY(reached < videoSeconds && reached > videoSeconds - AudioSync::StallLimit);
        }
        QCOMPARE(s.padTo(videoSeconds), std::max<int64_t>(0, std::llround((videoSeconds - soundSeconds) * Rate)));
    }
};

QTEST_GUILESS_MAIN(TestCaptureSync)
#include "test_capture_sync.moc"
