#pragma once

#include "platform/sound/PulseConnection.h"
#include "platform/sound/WaveIn.h"

// Wave-in capture over a PulseAudio record stream. Device numbers are those
// of PulseMixer (the inputs that are not monitors, in the server's order);
// -1 records from the server's default source. The stream fills the queued
// buffers on the main-loop thread; each filled buffer is handed to the data
// handler on the user-interface thread through its event queue, which must
// be running (a QCoreApplication). Sound that arrives while no buffer is
// queued is dropped, as a wave-in device does.
class PulseWaveIn : public WaveIn {
public:
    explicit PulseWaveIn(PulseConnection &connection);

    std::unique_ptr<WaveInDevice> open(int device, const WaveFormat &format, DataHandler onData) override;

private:
    PulseConnection &m_connection;
};
