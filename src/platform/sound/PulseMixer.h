#pragma once

#include "platform/sound/Mixer.h"
#include "platform/sound/PulseConnection.h"

#include <QMap>

// The mixer over a PulseAudio server. Each input source that is not the
// monitor of an output is a wave-in device named by its description. Its
// mixer has one destination, the recording (wave-in) destination, whose
// source lines are the source's ports (a source without ports has one line,
// named after the source). The destination's multiplexer has one item per
// line, in the reverse order of the lines, and the set item is the active
// port; each line's volume control is the source's volume per channel, with
// 65535 standing for the server's normal (100 %) volume. Writing the
// multiplexer switches the active port and writing a volume sets the
// source's volume, in the server, so both outlast the program.
//
// A server that can't be reached has no devices.
class PulseMixer : public Mixer {
public:
    explicit PulseMixer(PulseSourceAccess &server);

    int waveInGetNumDevs() override;
    bool soundSystemHung() override;
    bool waveInGetDevCaps(int device, WaveInCaps &caps) override;
    MixerHandle mixerOpen(int waveInDevice) override;
    void mixerClose(MixerHandle mixer) override;
    bool mixerGetDevCaps(MixerHandle mixer, MixerCaps &caps) override;
    bool mixerGetLineInfo(MixerHandle mixer, MixerLine &line, LineInfoBy by) override;
    bool mixerGetLineControls(MixerHandle mixer, uint32_t lineId, uint32_t controlType,
                              QVector<MixerControl> &controls) override;
    bool mixerGetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t cChannels,
                                uint32_t cMultipleItems, QVector<uint32_t> &values) override;
    bool mixerSetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t cChannels,
                                uint32_t cMultipleItems, const QVector<uint32_t> &values) override;

    // The sources that count as wave-in devices, in device order.
    static QVector<PulseSource> waveInSources(const QVector<PulseSource> &all);
    // The server's name of wave-in device `device`; empty when there is none.
    static QByteArray sourceNameOfDevice(PulseSourceAccess &server, int device);
    // The same from the devices as last counted, without asking the server
    // (which may have stopped answering by the time a capture starts).
    QByteArray countedSourceName(int device) const;

    // Volume scales: the server's 0 .. PA_VOLUME_NORM and the mixer's
    // 0 .. 65535 (and above, for a boosted source), equal at every whole
    // percentage.
    static uint32_t toMixerVolume(uint32_t pulseVolume);
    static uint32_t toPulseVolume(uint32_t mixerVolume);

    // Line and control ids of the mapping.
    static constexpr uint32_t DestinationLineId = 0xFFFF0000;
    static constexpr uint32_t FirstSourceLineId = 0x00010000;
    static constexpr uint32_t MuxControlId = 1;
    static constexpr uint32_t FirstVolumeControlId = 0x100;

private:
    bool current(MixerHandle mixer, PulseSource &source);

    PulseSourceAccess &m_server;
    QVector<PulseSource> m_devices; // as last counted
    QMap<MixerHandle, QByteArray> m_open; // handle -> source name
    MixerHandle m_nextHandle = 1;
};
