#pragma once

#include <QByteArray>
#include <QVector>

#include <cstdint>

// The sound card's mixer as the wave-in code sees it: devices, their mixers,
// destination and source lines, and the controls on those lines. The shape
// follows the classic mixer API (device caps, line info by destination,
// source or component type, one control by type, control details read and
// written) so that the selection and volume rules above it stay the same on
// every sound system.
//
// Failure is never an exception: a call returns false (or a zero handle) and
// leaves the caller's record as it was passed in.

using MixerHandle = std::uintptr_t; // 0: no mixer

namespace MixerConst {
// Component types of lines.
inline constexpr uint32_t DstSpeakers = 4;
inline constexpr uint32_t DstWaveIn = 7;
inline constexpr uint32_t SrcUndefined = 0x1000;
inline constexpr uint32_t SrcDigital = 0x1001;
inline constexpr uint32_t SrcLine = 0x1002;
inline constexpr uint32_t SrcMicrophone = 0x1003;
inline constexpr uint32_t SrcCompactDisc = 0x1005;
inline constexpr uint32_t SrcAuxiliary = 0x1009;
inline constexpr uint32_t SrcAnalog = 0x100A;

// Control types.
inline constexpr uint32_t ControlVolume = 0x50030001;
inline constexpr uint32_t ControlMux = 0x70010001;
inline constexpr uint32_t ControlMixer = 0x71010001;
} // namespace MixerConst

// The product-name field of a wave-in device's capabilities, as the driver
// filled it (it may be padded with NUL characters).
struct WaveInCaps {
    QByteArray szPname;
};

struct MixerCaps {
    uint32_t cDestinations = 0;
};

// How mixerGetLineInfo finds the line: by dwDestination; by dwDestination
// and dwSource; or the first line (destination or source) whose
// dwComponentType matches.
enum class LineInfoBy { Destination = 0, Source = 1, ComponentType = 3 };

struct MixerLine {
    uint32_t dwDestination = 0;
    uint32_t dwSource = 0;
    uint32_t dwLineID = 0;
    uint32_t dwComponentType = 0;
    uint32_t cChannels = 0;
    uint32_t cConnections = 0; // source lines of a destination
    uint32_t cControls = 0;
    QByteArray szName; // full-name field, possibly NUL-padded
};

struct MixerControl {
    uint32_t dwControlID = 0;
    uint32_t dwControlType = 0;
    uint32_t cMultipleItems = 0; // items of a list control (multiplexer), else 0
};

class Mixer {
public:
    virtual ~Mixer() = default;

    virtual int waveInGetNumDevs() = 0;
    // Whether the sound system took the last question and never answered it
    // (a hung server): it then has no devices either, but for another reason.
    virtual bool soundSystemHung() { return false; }
    // False (caps untouched) when the device index is refused.
    virtual bool waveInGetDevCaps(int device, WaveInCaps &caps) = 0;

    // Opens the mixer that belongs to wave-in device `waveInDevice`; 0 on failure.
    virtual MixerHandle mixerOpen(int waveInDevice) = 0;
    virtual void mixerClose(MixerHandle mixer) = 0;
    virtual bool mixerGetDevCaps(MixerHandle mixer, MixerCaps &caps) = 0;
    virtual bool mixerGetLineInfo(MixerHandle mixer, MixerLine &line, LineInfoBy by) = 0;

    // The first control of `controlType` on line `lineId`, written into slot 0
    // of `controls` (the caller sizes the vector, zero-filled, to the slots it
    // offers; the other slots stay zeroed). False when the line has no such
    // control or `controls` is empty.
    virtual bool mixerGetLineControls(MixerHandle mixer, uint32_t lineId, uint32_t controlType,
                                      QVector<MixerControl> &controls) = 0;

    // Values of a control: one per channel for a plain control, one per item
    // (cChannels 1) for a list control. The caller sizes `values`.
    virtual bool mixerGetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t cChannels,
                                        uint32_t cMultipleItems, QVector<uint32_t> &values) = 0;
    virtual bool mixerSetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t cChannels,
                                        uint32_t cMultipleItems, const QVector<uint32_t> &values) = 0;
};
