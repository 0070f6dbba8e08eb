#pragma once

#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

// Capture of 16-bit PCM from a wave-in device into buffers the caller owns,
// in the shape of the classic wave-in API: open, prepare each buffer, start,
// hand buffers to the device, get each one back filled, stop, reset, close.

struct WaveFormat {
    uint16_t wFormatTag = 1; // PCM
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 16;
};

// One capture buffer and its header. The device writes whole sample frames
// into `samples`, up to `dwBufferLength` bytes, and sets `dwBytesRecorded`.
struct WaveBuffer {
    QVector<int16_t> samples;
    int32_t dwBufferLength = 0;
    int32_t dwBytesRecorded = 0;
    int32_t dwUser = 0;
};

// An open wave-in device. Destroying it closes the device; no buffer is
// reported after that.
class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;

    virtual bool prepareHeader(WaveBuffer &buffer) = 0;
    virtual void unprepareHeader(WaveBuffer &buffer) = 0;
    // The buffer stays the device's until it comes back through the data
    // handler (or a reset); the caller must not touch it meanwhile.
    virtual bool addBuffer(WaveBuffer &buffer) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Takes every queued buffer back from the device without reporting it.
    virtual void reset() = 0;
};

class WaveIn {
public:
    // Called on the user-interface thread with a filled buffer.
    using DataHandler = std::function<void(WaveBuffer &)>;

    virtual ~WaveIn() = default;

    // Opens wave-in device `device` (-1: the system's preferred input) for
    // `format`; null when the device can't be opened.
    virtual std::unique_ptr<WaveInDevice> open(int device, const WaveFormat &format, DataHandler onData) = 0;
};
