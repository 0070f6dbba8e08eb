/*
 * Chooses a recording device and mixer line, reads and sets that line's volume, and captures sound
 * through a ring of reused buffers. SelectDevice has to succeed first, since the line and volume
 * calls work through the mixer handle it opens. Lines and multiplexer items count in opposite
 * directions, and the conversion sits in SelectMixerLine and SelectedMixerLine. A capture prepares
 * its buffers, starts the device and queues them; bufferDone then emits each filled one and queues
 * it again until StopRecord. A generation number, changed at every start and release, lets
 * bufferDone ignore reports from a capture that has ended.
 */
#include "WaveInRecorder.h"

#include <QPointer>

namespace {

// A driver's name field ends at its first NUL; the rest is padding.
QString fieldText(const QByteArray &field)
{
    // "Mic" followed by NULs gives "Mic"; a field with no NUL is used in full.
    const qsizetype nul = field.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}

// Every bit of ControlMux must be present, so a type that shares only some of them is not taken
// for a multiplexer.
bool isListControl(uint32_t type)
{
    return (type & MixerConst::ControlMux) == MixerConst::ControlMux;
}

} // namespace

WaveInRecorder::WaveInRecorder(Mixer &mixer, WaveIn &waveIn, QObject *parent)
    : QObject(parent), m_mixer(mixer), m_waveIn(waveIn)
{
}

// Ends the capture while the mixer and wave-in objects are still in use; both are held by
// reference and must outlive this recorder.
WaveInRecorder::~WaveInRecorder()
{
    if (IsRecording())
        StopRecord();
    if (m_handle)
        m_mixer.mixerClose(m_handle);
}

// ---- devices and lines --------------------------------------------------

qint32 WaveInRecorder::DeviceCount()
{
    return m_mixer.waveInGetNumDevs();
}

QString WaveInRecorder::DeviceName(qint32 index)
{
    WaveInCaps caps;
    m_mixer.waveInGetDevCaps(index, caps);
    return fieldText(caps.szPname);
}

// An index out of range leaves the current selection as it was. Past that check the old mixer is
// closed before the new one opens, so a failed open leaves no handle and a selected device of -1,
// not the previous device.
bool WaveInRecorder::SelectDevice(qint32 index)
{
    if (index < 0 || index >= DeviceCount())
        return false;
    m_selectedDevice = -1;
    if (m_handle) {
        m_mixer.mixerClose(m_handle);
        m_handle = 0;
    }
    m_handle = m_mixer.mixerOpen(index);
    if (!m_handle)
        return false;
    m_selectedDevice = index;
    return true;
}

// Asks for each destination by position and takes the first whose type is wave-in. The output
// argument is written only on success.
bool WaveInRecorder::findWaveInDestination(MixerLine &destination)
{
    MixerCaps caps;
    if (!m_mixer.mixerGetDevCaps(m_handle, caps))
        return false;
    for (uint32_t d = 0; d < caps.cDestinations; ++d) {
        MixerLine line;
        line.dwDestination = d;
        if (m_mixer.mixerGetLineInfo(m_handle, line, LineInfoBy::Destination)
            && line.dwComponentType == MixerConst::DstWaveIn) {
            destination = line;
            return true;
        }
    }
    return false;
}

// Negative indexes are refused before the cast to unsigned, where -1 would become 4294967295.
// Callers rely on this when SelectedMixerLine gives -1.
bool WaveInRecorder::sourceLine(qint32 index, MixerLine &line)
{
    MixerLine destination;
    if (index < 0 || !findWaveInDestination(destination))
        return false;
    line.dwDestination = destination.dwDestination;
    line.dwSource = uint32_t(index);
    return m_mixer.mixerGetLineInfo(m_handle, line, LineInfoBy::Source);
}

qint32 WaveInRecorder::MixerLineCount()
{
    MixerLine destination;
    if (m_selectedDevice < 0 || !findWaveInDestination(destination))
        return 0;
    // Each connection of the recording destination is one source line, so valid line indexes run
    // from 0 to this count less one.
    return qint32(destination.cConnections);
}

QString WaveInRecorder::MixerLineName(qint32 index)
{
    MixerLine line;
    if (m_selectedDevice < 0 || !sourceLine(index, line))
        return {};
    return fieldText(line.szName);
}

qint32 WaveInRecorder::MixerLineType(qint32 index)
{
    // -1 stands for the selected line. If there are no lines that again gives -1 (0 - 0 - 1),
    // which sourceLine refuses, and the result is 0.
    if (index == -1)
        index = SelectedMixerLine();
    MixerLine line;
    if (!sourceLine(index, line))
        return 0;
    return qint32(line.dwComponentType);
}

bool WaveInRecorder::SelectMixerLine(qint32 index)
{
    if (m_selectedDevice < 0)
        return false;
    return SelectMuxItem(MixerLineCount() - index - 1);
}

qint32 WaveInRecorder::SelectedMixerLine()
{
    return MixerLineCount() - GetSelectedMuxItem() - 1;
}

// The volume control of a line; 0 when it has none.
uint32_t WaveInRecorder::GetLineControl(const MixerLine &line)
{
    // This lookup serves only as a test that the mixer knows a line of this type; the control
    // itself is sought by the line's own ID.
    MixerLine check;
    check.dwComponentType = line.dwComponentType;
    if (!m_mixer.mixerGetLineInfo(m_handle, check, LineInfoBy::ComponentType))
        return 0;
    QVector<MixerControl> controls(1);
    if (!m_mixer.mixerGetLineControls(m_handle, line.dwLineID, MixerConst::ControlVolume, controls))
        return 0;
    return controls[0].dwControlID;
}

// Gives the first channel's level as the volume of the whole line. A 0 can mean silence, but also
// that there is no line, no volume control or no readable value.
qint32 WaveInRecorder::MixerLineVolume()
{
    MixerLine line;
    if (!sourceLine(SelectedMixerLine(), line))
        return 0;
    const uint32_t control = GetLineControl(line);
    if (!control)
        return 0;
    QVector<uint32_t> values(line.cChannels, 0);
    if (values.isEmpty() || !m_mixer.mixerGetControlDetails(m_handle, control, line.cChannels, 0, values))
        return 0;
    return qint32(values[0]);
}

void WaveInRecorder::setMixerLineVolume(qint32 value)
{
    MixerLine line;
    if (!sourceLine(SelectedMixerLine(), line))
        return;
    const uint32_t control = GetLineControl(line);
    if (!control)
        return;
    // Every channel gets the same value, so a difference in level between left and right is evened
    // out.
    const QVector<uint32_t> values(line.cChannels, uint32_t(value));
    m_mixer.mixerSetControlDetails(m_handle, control, line.cChannels, 0, values);
}

// The recording destination as the multiplexer routines find it: looked up by
// component type, then read again by the index that lookup gave (0 when it
// found nothing, so a mixer without one reads its first destination).
bool WaveInRecorder::readRecordingDestination(MixerLine &destination)
{
    MixerLine byType;
    byType.dwComponentType = MixerConst::DstWaveIn;
    m_mixer.mixerGetLineInfo(m_handle, byType, LineInfoBy::ComponentType);
    destination = MixerLine{};
    destination.dwDestination = byType.dwDestination;
    return m_mixer.mixerGetLineInfo(m_handle, destination, LineInfoBy::Destination);
}

// Makes multiplexer item `item` the only one set. The multiplexer is read and
// written whatever the destination's position in the mixer, so that a mixer
// whose recording destination comes first (the only kind the PulseAudio
// mixer has) still switches lines.
bool WaveInRecorder::SelectMuxItem(qint32 item)
{
    MixerLine destination;
    if (!readRecordingDestination(destination))
        return false;
    if (destination.dwComponentType != MixerConst::DstWaveIn)
        return true; // no recording destination: nothing to select
    QVector<MixerControl> controls(destination.cControls);
    if (!m_mixer.mixerGetLineControls(m_handle, destination.dwLineID, MixerConst::ControlMux, controls))
        // A first destination without a multiplexer has a single fixed input.
        return destination.dwDestination == 0;
    // Out-of-range items write nothing: a write with no item set would leave
    // the destination recording from no line at all.
    if (item < 0 || uint32_t(item) >= controls[0].cMultipleItems)
        return true;
    for (const MixerControl &control : controls) {
        if (!isListControl(control.dwControlType))
            continue;
        QVector<uint32_t> values(control.cMultipleItems, 0);
        m_mixer.mixerGetControlDetails(m_handle, control.dwControlID, 1, control.cMultipleItems, values);
        // Item 2 of 4 gives 0, 0, 1, 0. The whole list goes out in one write, which clears the old
        // item as it sets the new one.
        for (qsizetype k = 0; k < values.size(); ++k)
            values[k] = k == item ? 1 : 0;
        m_mixer.mixerSetControlDetails(m_handle, control.dwControlID, 1, control.cMultipleItems, values);
    }
    return true;
}

// If several items are set, the last one found wins. A failed read or a list with none set gives
// 0, which SelectedMixerLine turns into the last line: with 3 lines, 3 - 0 - 1 = 2.
qint32 WaveInRecorder::GetSelectedMuxItem()
{
    MixerLine destination;
    if (!readRecordingDestination(destination) || destination.dwComponentType != MixerConst::DstWaveIn)
        return 0;
    QVector<MixerControl> controls(destination.cControls);
    if (!m_mixer.mixerGetLineControls(m_handle, destination.dwLineID, MixerConst::ControlMux, controls))
        return 0;
    qint32 selected = 0;
    for (const MixerControl &control : controls) {
        if (!isListControl(control.dwControlType))
            continue;
        QVector<uint32_t> values(control.cMultipleItems, 0);
        if (!m_mixer.mixerGetControlDetails(m_handle, control.dwControlID, 1, control.cMultipleItems, values))
            return 0;
        for (qsizetype k = 0; k < values.size(); ++k)
            if (values[k] != 0)
                selected = qint32(k);
    }
    return selected;
}

// ---- capture -------------------------------------------------------------

bool WaveInRecorder::StartRecord(qint32 samplesPerSec, qint16 channels)
{
    // Starting again while the device still holds the buffers would free them
    // under it.
    if (IsRecording())
        StopRecord();

    // A changed buffer count takes effect here, at the next start. Each buffer is allocated on its
    // own so that its address stays fixed while the device refers to it.
    m_buffers.clear();
    for (qint32 i = 0; i < m_bufferCount; ++i)
        m_buffers.push_back(std::make_unique<WaveBuffer>());

    WaveFormat format;
    format.nChannels = uint16_t(channels);
    format.nSamplesPerSec = uint32_t(samplesPerSec);
    format.wBitsPerSample = 16;
    // Two bytes per 16-bit sample: stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes
    // per second.
    format.nBlockAlign = uint16_t(2 * channels);
    format.nAvgBytesPerSec = uint32_t(format.nBlockAlign) * format.nSamplesPerSec;

    // The callback keeps this capture's number, so its reports can be told from those of a later
    // one; the guarded pointer covers a recorder deleted in the meantime.
    const quint64 generation = ++m_generation;
    QPointer<WaveInRecorder> self(this);
    m_device = m_waveIn.open(m_selectedDevice, format, [self, generation](WaveBuffer &buffer) {
        if (self)
            self->bufferDone(buffer, generation);
    });
    if (!m_device)
        return false;

    // Sizes are set in bytes but stored as 16-bit samples: 10240 bytes need 5120 samples, 10241
    // need 5121.
    const qint32 samples = m_bufferSize > 0 ? (m_bufferSize + 1) / 2 : 0; // covers an odd size
    for (qint32 i = 0; i < m_bufferCount; ++i) {
        WaveBuffer &b = *m_buffers[size_t(i)];
        b.samples = QVector<qint16>(samples, 0);
        b.dwBufferLength = m_bufferSize;
        b.dwBytesRecorded = 0;
        b.dwUser = i;
        if (!m_device->prepareHeader(b)) {
            // Only the buffers before the failing one were prepared: a failure at index 2 undoes 0
            // and 1.
            for (qint32 j = 0; j < i; ++j)
                m_device->unprepareHeader(*m_buffers[size_t(j)]);
            releaseBuffers();
            return false;
        }
    }
    if (!m_device->start()) {
        for (auto &b : m_buffers)
            m_device->unprepareHeader(*b);
        releaseBuffers();
        return false;
    }
    // Buffers are queued only once the device has started, so the failure path above has none to
    // take back.
    for (auto &b : m_buffers)
        m_device->addBuffer(*b);
    return true;
}

// Succeeds without doing anything when no capture runs. Stop and reset come before unprepare, so
// that the device is done with the queued buffers before they are given up.
bool WaveInRecorder::StopRecord()
{
    if (!m_device)
        return true;
    m_device->stop();
    m_device->reset();
    for (auto &b : m_buffers)
        m_device->unprepareHeader(*b);
    releaseBuffers();
    return true;
}

// Drops the device, which makes IsRecording false, and makes outstanding reports stale. The
// buffers' memory stays until the next StartRecord or the destructor.
void WaveInRecorder::releaseBuffers()
{
    m_device.reset();
    ++m_generation;
}

void WaveInRecorder::bufferDone(WaveBuffer &buffer, quint64 generation)
{
    if (generation != m_generation || !m_device)
        return;
    // Handlers get a reference to this copy, so changing the count doesn't reach the buffer,
    // whereas the sample array they get is the buffer's own.
    qint32 bytes = buffer.dwBytesRecorded;
    QPointer<WaveInRecorder> self(this);
    emit GotData(buffer.samples, bytes);
    // A handler may have stopped the capture, started a new one or deleted us.
    if (!self || generation != m_generation || !m_device)
        return;
    // A handler may have left the array at another length, so its size is restored before the
    // device fills it again.
    const qsizetype samples = m_bufferSize > 0 ? (m_bufferSize + 1) / 2 : 0;
    if (buffer.samples.size() != samples)
        buffer.samples.resize(samples);
    buffer.dwBytesRecorded = 0;
    m_device->addBuffer(buffer);
}
