#pragma once

#include "platform/sound/Mixer.h"
#include "platform/sound/WaveIn.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// The recording side of the sound card: the wave-in devices, the mixer of
// the chosen device, the source lines feeding its recording (wave-in)
// destination, which of them the recording multiplexer takes, the selected
// line's volume, and a small buffered 16-bit PCM capture.
//
// No line selection or volume is stored here: both live in the system mixer
// and are read back from it each time, and whatever is written stays set
// there after the program ends. Mixer failures never raise; they give the
// neutral result of the member (false, 0, an empty name, no write).
class WaveInRecorder : public QObject {
    Q_OBJECT

public:
    WaveInRecorder(Mixer &mixer, WaveIn &waveIn, QObject *parent = nullptr);
    ~WaveInRecorder() override;

    // Capture.
    bool IsRecording() const { return m_device != nullptr; }
    bool StopRecord();
    bool StartRecord(qint32 samplesPerSec, qint16 channels);
    qint32 BufferCount() const { return m_bufferCount; }
    void setBufferCount(qint32 count) { m_bufferCount = count; }
    qint32 BufferSize() const { return m_bufferSize; }
    void setBufferSize(qint32 bytes) { m_bufferSize = bytes; }

    // Devices and mixer lines.
    qint32 DeviceCount();
    QString DeviceName(qint32 index);
    bool SelectDevice(qint32 index);
    qint32 MixerLineCount();
    QString MixerLineName(qint32 index);
    bool SelectMixerLine(qint32 index);
    qint32 SelectedDevice() const { return m_selectedDevice; }
    qint32 SelectedMixerLine();
    qint32 MixerLineType(qint32 index = -1);
    qint32 MixerLineVolume();
    void setMixerLineVolume(qint32 value);
    // Whether the sound system hung at the last question (see Mixer).
    bool soundSystemHung() { return m_mixer.soundSystemHung(); }

signals:
    // A filled capture buffer: its whole sample array and the bytes the
    // device recorded into it. Raised on the user-interface thread; the
    // buffer goes back to the device when the handlers return.
    void GotData(QVector<qint16> &buffer, qint32 &bytesRecorded);

private:
    bool findWaveInDestination(MixerLine &destination);
    bool sourceLine(qint32 index, MixerLine &line);
    uint32_t GetLineControl(const MixerLine &line);
    bool readRecordingDestination(MixerLine &destination);
    bool SelectMuxItem(qint32 item);
    qint32 GetSelectedMuxItem();
    void bufferDone(WaveBuffer &buffer, quint64 generation);
    void releaseBuffers();

    Mixer &m_mixer;
    WaveIn &m_waveIn;
    MixerHandle m_handle = 0;
    qint32 m_selectedDevice = -1;

    qint32 m_bufferCount = 5;
    qint32 m_bufferSize = 10240;
    std::vector<std::unique_ptr<WaveBuffer>> m_buffers;
    std::unique_ptr<WaveInDevice> m_device;
    quint64 m_generation = 0; // tells a report of the running capture from a stale one
};
