/*
 * Answers wave-in and mixer calls from what a sound server reports about its sources.
 * waveInGetNumDevs() takes a snapshot of the inputs, and mixerOpen() uses that snapshot to tie a
 * new handle to a source name, so devices must be counted before one is opened. The line and
 * control calls fetch the source again by that name through current(), then work out lines, ids
 * and values from the fresh copy. Changes go straight to the server and leave the snapshot as it
 * was.
 */
#include "platform/sound/PulseMixer.h"

#include <pulse/def.h>
#include <pulse/volume.h>

namespace {

uint32_t lineCount(const PulseSource &s)
{
    return s.ports.isEmpty() ? 1u : uint32_t(s.ports.size());
}

uint32_t activeLine(const PulseSource &s)
{
    for (qsizetype i = 0; i < s.ports.size(); ++i)
        if (s.ports[i].name == s.activePort)
            return uint32_t(i);
    return 0;
}

uint32_t componentTypeOf(int portType)
{
    switch (portType) {
    case PA_DEVICE_PORT_TYPE_MIC:
    case PA_DEVICE_PORT_TYPE_HEADSET:
    case PA_DEVICE_PORT_TYPE_HANDSET:
    case PA_DEVICE_PORT_TYPE_HANDSFREE:
        return MixerConst::SrcMicrophone;
    case PA_DEVICE_PORT_TYPE_LINE:
        return MixerConst::SrcLine;
    case PA_DEVICE_PORT_TYPE_AUX:
        return MixerConst::SrcAuxiliary;
    case PA_DEVICE_PORT_TYPE_SPDIF:
    case PA_DEVICE_PORT_TYPE_HDMI:
        return MixerConst::SrcDigital;
    case PA_DEVICE_PORT_TYPE_ANALOG:
        return MixerConst::SrcAnalog;
    default:
        return MixerConst::SrcUndefined;
    }
}

uint32_t channelCount(const PulseSource &s)
{
    return uint32_t(qMax<qsizetype>(1, s.volume.size()));
}

void destinationLine(const PulseSource &s, MixerLine &line)
{
    line.dwDestination = 0;
    line.dwSource = 0;
    line.dwLineID = PulseMixer::DestinationLineId;
    line.dwComponentType = MixerConst::DstWaveIn;
    line.cChannels = channelCount(s);
    line.cConnections = lineCount(s);
    line.cControls = 1;
    line.szName = QByteArrayLiteral("Recording");
}

// `index` must be below lineCount(s), as the ports are read without a check. It is taken by value,
// so a caller may pass the dwSource of the very line being filled.
void sourceLine(const PulseSource &s, uint32_t index, MixerLine &line)
{
    line.dwDestination = 0;
    line.dwSource = index;
    line.dwLineID = PulseMixer::FirstSourceLineId + index;
    line.dwComponentType = s.ports.isEmpty() ? MixerConst::SrcUndefined : componentTypeOf(s.ports[index].type);
    line.cChannels = channelCount(s);
    line.cConnections = 0;
    line.cControls = 1;
    line.szName = s.ports.isEmpty() ? s.description : s.ports[index].description;
}

} // namespace

PulseMixer::PulseMixer(PulseSourceAccess &server) : m_server(server) {}

// A device number is a position in this filtered list, so skipping a monitor moves every later
// input down by one.
QVector<PulseSource> PulseMixer::waveInSources(const QVector<PulseSource> &all)
{
    QVector<PulseSource> inputs;
    for (const PulseSource &s : all)
        if (!s.monitor)
            inputs << s;
    return inputs;
}

// The mixer reads a level as Fix(value / 65535 x 100) per cent, while the
// server's whole percentage N is N x 65536 / 100 cut to a whole number. The
// two scales are tied at every whole percentage (N per cent on the server is
// the smallest mixer value that reads N) and run side by side, one step for
// one step, in between; so a level set in whole per cent on the server reads
// the same in the window and goes back unchanged.
namespace {

// Rounds down: 33 per cent gives 2162688 / 100 = 21626.
uint64_t pulseAtPercent(uint64_t n)
{
    return n * PA_VOLUME_NORM / 100;
}

// Rounds up, because the reader cuts its percentage down: 33 per cent gives 21627, while 21626
// would read as 32.
uint64_t mixerAtPercent(uint64_t n)
{
    return (n * 65535 + 99) / 100;
}

} // namespace

uint32_t PulseMixer::toMixerVolume(uint32_t pulseVolume)
{
    const uint64_t p = pulseVolume;
    // The +1 and -1 undo the rounding down in pulseAtPercent(). For p = 21626 this gives 2162699 /
    // 65536 = 33, where a plain p * 100 / 65536 would give 32.
    const uint64_t n = ((p + 1) * 100 - 1) / PA_VOLUME_NORM; // the whole percentage at or below p
    // A percentage step can be one value longer on one scale than on the other; the cap keeps the
    // last value of a step from spilling into the next percentage.
    const uint64_t m = qMin(mixerAtPercent(n) + (p - pulseAtPercent(n)), mixerAtPercent(n + 1) - 1);
    return uint32_t(qMin<uint64_t>(m, UINT32_MAX));
}

uint32_t PulseMixer::toPulseVolume(uint32_t mixerVolume)
{
    const uint64_t m = mixerVolume;
    // Needs no correction, since mixerAtPercent() rounds up: 21627 gives 2162700 / 65535 = 33, and
    // so 21626 on the server again.
    const uint64_t n = m * 100 / 65535;
    const uint64_t p = qMin(pulseAtPercent(n) + (m - mixerAtPercent(n)), pulseAtPercent(n + 1) - 1);
    return uint32_t(qMin<uint64_t>(p, PA_VOLUME_MAX));
}

int PulseMixer::waveInGetNumDevs()
{
    QVector<PulseSource> all;
    // A failed listing empties the snapshot, so old device numbers stop working instead of naming
    // stale sources.
    m_devices = m_server.listSources(all) ? waveInSources(all) : QVector<PulseSource>();
    return int(m_devices.size());
}

bool PulseMixer::soundSystemHung()
{
    return m_server.serverHung();
}

bool PulseMixer::waveInGetDevCaps(int device, WaveInCaps &caps)
{
    // Counts on demand, so this call works without an earlier count; while there are no devices,
    // each call asks the server again.
    if (m_devices.isEmpty())
        waveInGetNumDevs();
    if (device < 0 || device >= m_devices.size())
        return false;
    caps.szPname = m_devices[device].description;
    return true;
}

MixerHandle PulseMixer::mixerOpen(int waveInDevice)
{
    if (waveInDevice < 0 || waveInDevice >= m_devices.size())
        return 0;
    PulseSource s;
    if (!m_server.source(m_devices[waveInDevice].name, s))
        return 0;
    // Handles start at 1 and count up, which leaves 0 free to mean failure. The name is stored
    // rather than the device number, so a later recount doesn't point an open handle at another
    // source.
    const MixerHandle h = m_nextHandle++;
    m_open.insert(h, s.name);
    return h;
}

void PulseMixer::mixerClose(MixerHandle mixer)
{
    m_open.remove(mixer);
}

// Fails for an unknown or closed handle, and when the server access can't supply the source.
bool PulseMixer::current(MixerHandle mixer, PulseSource &source)
{
    const auto it = m_open.constFind(mixer);
    return it != m_open.constEnd() && m_server.source(*it, source);
}

bool PulseMixer::mixerGetDevCaps(MixerHandle mixer, MixerCaps &caps)
{
    if (!m_open.contains(mixer))
        return false;
    caps.cDestinations = 1;
    return true;
}

// `line` is both question and answer: the field that `by` selects is read first, then the whole
// line is filled in.
bool PulseMixer::mixerGetLineInfo(MixerHandle mixer, MixerLine &line, LineInfoBy by)
{
    PulseSource s;
    if (!current(mixer, s))
        return false;
    switch (by) {
    case LineInfoBy::Destination:
        if (line.dwDestination != 0)
            return false;
        destinationLine(s, line);
        return true;
    case LineInfoBy::Source:
        if (line.dwDestination != 0 || line.dwSource >= lineCount(s))
            return false;
        sourceLine(s, line.dwSource, line);
        return true;
    case LineInfoBy::ComponentType:
        if (line.dwComponentType == MixerConst::DstWaveIn) {
            destinationLine(s, line);
            return true;
        }
        for (uint32_t i = 0; i < lineCount(s); ++i) {
            // Built apart from `line`, which still holds the type searched for and stays unchanged
            // when nothing matches. The first matching port wins.
            MixerLine candidate;
            sourceLine(s, i, candidate);
            if (candidate.dwComponentType == line.dwComponentType) {
                line = candidate;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool PulseMixer::mixerGetLineControls(MixerHandle mixer, uint32_t lineId, uint32_t controlType,
                                      QVector<MixerControl> &controls)
{
    PulseSource s;
    if (controls.isEmpty() || !current(mixer, s))
        return false;
    if (lineId == DestinationLineId && controlType == MixerConst::ControlMux) {
        controls[0] = MixerControl{MuxControlId, MixerConst::ControlMux, lineCount(s)};
        return true;
    }
    // Wraps round to a large number for ids below FirstSourceLineId, so the result counts only
    // together with the lineId test below.
    const uint32_t line = lineId - FirstSourceLineId;
    if (lineId >= FirstSourceLineId && line < lineCount(s) && controlType == MixerConst::ControlVolume) {
        controls[0] = MixerControl{FirstVolumeControlId + line, MixerConst::ControlVolume, 0};
        return true;
    }
    return false;
}

bool PulseMixer::mixerGetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t, uint32_t,
                                        QVector<uint32_t> &values)
{
    PulseSource s;
    if (!current(mixer, s))
        return false;
    const uint32_t lines = lineCount(s);
    if (controlId == MuxControlId) {
        const qsizetype set = lines - activeLine(s) - 1;
        for (qsizetype k = 0; k < values.size(); ++k)
            values[k] = k == set ? 1 : 0;
        return true;
    }
    if (controlId >= FirstVolumeControlId && controlId - FirstVolumeControlId < lines) {
        if (s.volume.isEmpty())
            return false;
        // Channels beyond those the source has repeat its last one, so a caller asking for two
        // values of a mono source gets the same level twice.
        for (qsizetype c = 0; c < values.size(); ++c)
            values[c] = toMixerVolume(s.volume[qMin(c, s.volume.size() - 1)]);
        return true;
    }
    return false;
}

bool PulseMixer::mixerSetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t, uint32_t,
                                        const QVector<uint32_t> &values)
{
    PulseSource s;
    if (values.isEmpty() || !current(mixer, s))
        return false;
    const uint32_t lines = lineCount(s);
    if (controlId == MuxControlId) {
        qsizetype item = -1;
        // Only the first non-zero item counts; any set after it are ignored.
        for (qsizetype k = 0; k < values.size() && item < 0; ++k)
            if (values[k] != 0)
                item = k;
        if (item < 0 || item >= qsizetype(lines))
            return true; // no line taken: nothing to switch to
        const qsizetype line = lines - item - 1;
        // Succeeds without a server call when there is no port to choose or the wanted one is
        // already active.
        if (s.ports.isEmpty() || s.ports[line].name == s.activePort)
            return true;
        return m_server.setSourcePort(s.name, s.ports[line].name);
    }
    if (controlId >= FirstVolumeControlId && controlId - FirstVolumeControlId < lines) {
        // Sized by the source's channels, not by `values`: one value given for a stereo source
        // sets both channels, and surplus values are dropped. The line number plays no part, so
        // writing any line's volume changes them all.
        QVector<uint32_t> volume(channelCount(s));
        for (qsizetype c = 0; c < volume.size(); ++c)
            volume[c] = toPulseVolume(values[qMin(c, values.size() - 1)]);
        return m_server.setSourceVolume(s.name, volume);
    }
    return false;
}

// Lists the sources afresh, so after inputs come or go the same number may name a different source
// here than in countedSourceName().
QByteArray PulseMixer::sourceNameOfDevice(PulseSourceAccess &server, int device)
{
    QVector<PulseSource> all;
    if (!server.listSources(all))
        return {};
    const QVector<PulseSource> devices = waveInSources(all);
    return device >= 0 && device < devices.size() ? devices.at(device).name : QByteArray();
}

QByteArray PulseMixer::countedSourceName(int device) const
{
    return device >= 0 && device < m_devices.size() ? m_devices.at(device).name : QByteArray();
}
