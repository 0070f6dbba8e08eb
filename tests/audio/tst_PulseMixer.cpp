// The PulseAudio mapping of devices, lines, multiplexer and volume, seen
// through WaveInRecorder, over a table of sources.
#include "audio/WaveInRecorder.h"
#include "audio/mic_frm.h"
#include "platform/sound/PulseMixer.h"
#include "platform/fakes/sound/FakePulseSources.h"
#include "platform/fakes/sound/FakeWaveIn.h"

#include <QtTest>

#include <pulse/def.h>
#include <pulse/volume.h>

namespace {

// PA_VOLUME_NORM is 65536, the server's 100%, while the mixer scale used here ends at 65535, so
// values near the top can differ by one between the two.
constexpr uint32_t Norm = PA_VOLUME_NORM;

// The true flag marks this source as the monitor of an output, and devicesAreTheInputs expects it
// to be left out of the device list.
PulseSource monitor()
{
    return {1, "speakers.monitor", "Monitor of Built-in Audio", true, {}, {}, {Norm, Norm}};
}

// Ports in the server's order; the line-in port is active.
PulseSource builtIn()
{
    // The two channels differ, 32768 and 16384, so a volume averaged over them would not pass for
    // the first channel's.
    return {2,
            "alsa_input.pci",
            "Built-in Audio Analog Stereo",
            false,
            {{"analog-input-mic", "Microphone", PA_DEVICE_PORT_TYPE_MIC},
             {"analog-input-linein", "Line In", PA_DEVICE_PORT_TYPE_LINE},
             {"analog-input-headset", "Headset Microphone", PA_DEVICE_PORT_TYPE_HEADSET}},
            "analog-input-linein",
            {Norm / 2, Norm / 4}};
}

PulseSource nullInput()
{
    return {3, "test_microphone", "Null Input", false, {}, {}, {Norm, Norm}};
}

} // namespace

// The cases that need devices build their own fake server, mixer and recorder, so a port or volume
// written in one case does not reach the next. The mixer writes through to the fake server, which
// is declared first and so outlives it.
class TestPulseMixer : public QObject {
    Q_OBJECT

private slots:
    void devicesAreTheInputs();
    void portsAreLinesInReverseMuxOrder();
    void sourceWithoutPorts();
    void volumeIsTheSourceVolume();
    void volumeScaleRoundTrips();
    void unreachableServerHasNoDevices();
};

void TestPulseMixer::devicesAreTheInputs()
{
    // The monitor stands first in the table, so the count and the names also show that device
    // numbers skip it without a gap: source 2 becomes device 0. An index past the end gives an
    // empty name.
    FakePulseSources server;
    server.sources = {monitor(), builtIn(), nullInput()};
    PulseMixer mixer(server);
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QCOMPARE(r.DeviceCount(), 2);
    QCOMPARE(r.DeviceName(0), QStringLiteral("Built-in Audio Analog Stereo"));
    QCOMPARE(r.DeviceName(1), QStringLiteral("Null Input"));
    QCOMPARE(r.DeviceName(2), QString());
}

void TestPulseMixer::portsAreLinesInReverseMuxOrder()
{
    FakePulseSources server;
    server.sources = {builtIn()};
    PulseMixer mixer(server);
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.MixerLineCount(), 3);
    QCOMPARE(r.MixerLineName(0), QStringLiteral("Microphone"));
    QCOMPARE(r.MixerLineName(2), QStringLiteral("Headset Microphone"));
    QCOMPARE(r.SelectedMixerLine(), 1);
    QCOMPARE(uint32_t(r.MixerLineType()), MixerConst::SrcLine);
    QCOMPARE(uint32_t(r.MixerLineType(0)), MixerConst::SrcMicrophone);

    // The multiplexer's items run backwards: line 1 of 3 is item 1, line 2 item 0.
    QVector<uint32_t> items(3);
    QVERIFY(mixer.mixerGetControlDetails(1, PulseMixer::MuxControlId, 1, 3, items));
    QCOMPARE(items, (QVector<uint32_t>{0, 1, 0}));

    QVERIFY(r.SelectMixerLine(2));
    QCOMPARE(server.sources[0].activePort, QByteArray("analog-input-headset"));
    QCOMPARE(r.SelectedMixerLine(), 2);
    QVERIFY(r.SelectMixerLine(0));
    QCOMPARE(server.sources[0].activePort, QByteArray("analog-input-mic"));
    QCOMPARE(r.SelectedMixerLine(), 0);
}

void TestPulseMixer::sourceWithoutPorts()
{
    FakePulseSources server;
    server.sources = {nullInput()};
    PulseMixer mixer(server);
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    // Without ports the source still offers one line, named after the source itself. It counts as
    // selected, and choosing it succeeds although there is no port to switch.
    QCOMPARE(r.MixerLineCount(), 1);
    QCOMPARE(r.MixerLineName(0), QStringLiteral("Null Input"));
    QCOMPARE(r.SelectedMixerLine(), 0);
    QVERIFY(r.SelectMixerLine(0));
    QCOMPARE(r.MixerLineVolume(), 65535);
}

void TestPulseMixer::volumeIsTheSourceVolume()
{
    FakePulseSources server;
    server.sources = {builtIn()};
    PulseMixer mixer(server);
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QVERIFY(r.SelectDevice(0));
    QCOMPARE(r.MixerLineVolume(), 32768); // the first channel's
    r.setMixerLineVolume(49152); // three quarters (75% is 49152 on the server), on every channel
    // One value replaces both channels, so the earlier 2:1 balance between them is gone.
    QCOMPARE(server.sources[0].volume, (QVector<uint32_t>{49152, 49152}));
    QCOMPARE(r.MixerLineVolume(), 49152);
}

void TestPulseMixer::volumeScaleRoundTrips()
{
    QCOMPARE(PulseMixer::toMixerVolume(Norm), 65535u);
    QCOMPARE(PulseMixer::toPulseVolume(65535), Norm);
    QCOMPARE(PulseMixer::toPulseVolume(0), 0u);
    // A whole percentage set on the server (pactl cuts N x 65536 / 100 to a
    // whole number) reads N in the window and goes back unchanged; a boosted
    // source too.
    for (uint32_t n = 0; n <= 300; ++n) {
        // For n = 7 the server holds 4587, which is 6.9993% of 65535 and would be cut to 6%. The
        // mixer value therefore has to be 4588 to read 7%, and must still convert back to 4587.
        const uint32_t server = n * Norm / 100;
        const uint32_t mixer = PulseMixer::toMixerVolume(server);
        if (mic_frm::volumePercent(mixer, 65535) != QString::number(n) + u'%')
            QFAIL(qPrintable(QStringLiteral("%1% on the server reads %2").arg(n).arg(mic_frm::volumePercent(mixer, 65535))));
        if (PulseMixer::toPulseVolume(mixer) != server)
            QFAIL(qPrintable(QStringLiteral("%1% on the server comes back as %2").arg(n).arg(PulseMixer::toPulseVolume(mixer))));
    }
    // A slider value comes back as itself or its neighbour, never at another percentage.
    for (uint32_t v = 0; v <= 65535; ++v) {
        const uint32_t back = PulseMixer::toMixerVolume(PulseMixer::toPulseVolume(v));
        // Adding to back instead of subtracting from v keeps the unsigned comparison from wrapping
        // at v = 0. The percentage is compared too because neighbours can differ there: 58981
        // reads 89%, 58982 reads 90%.
        if (back + 1 < v || back > v + 1 || mic_frm::volumePercent(back, 65535) != mic_frm::volumePercent(v, 65535))
            QFAIL(qPrintable(QStringLiteral("mixer volume %1 comes back as %2").arg(v).arg(back)));
    }
}

void TestPulseMixer::unreachableServerHasNoDevices()
{
    FakePulseSources server;
    server.sources = {nullInput()};
    // The table still holds a usable source, so the empty device list comes from the failed
    // connection alone.
    server.reachable = false;
    PulseMixer mixer(server);
    FakeWaveIn waveIn;
    WaveInRecorder r(mixer, waveIn);
    QCOMPARE(r.DeviceCount(), 0);
    QCOMPARE(r.DeviceName(0), QString());
    QVERIFY(!r.SelectDevice(0));
}

QTEST_GUILESS_MAIN(TestPulseMixer)
#include "tst_PulseMixer.moc"
