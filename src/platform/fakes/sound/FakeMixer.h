/*
 * Answers the mixer calls from an in-memory table, so mixer code can run without a sound driver. A
 * caller opens a mixer for a device index and gets a handle; later calls turn that handle back
 * into the device, look up lines by position, type or id, and then read or write control values.
 * Reads and writes share the same table, so a written value is what the next read returns. Calls
 * with an unknown or closed handle fail and change nothing.
 */
#pragma once

#include "platform/sound/Mixer.h"

#include <QMap>

// A mixer built from a table of devices, their destinations with source
// lines, the controls on every line and the controls' values. Keeps every
// value written, in order, so a test can tell "wrote the same value" from
// "wrote nothing".
class FakeMixer : public Mixer {
public:
    struct Control {
        // Looked up across the whole device, not per line, and the first match wins, so ids should
        // be unique within a device.
        uint32_t id = 0;
        uint32_t type = 0;
        uint32_t items = 0;        // list controls: number of items
        QVector<uint32_t> values;  // per channel, or per item for a list
    };
    struct Line {
        uint32_t id = 0;
        uint32_t componentType = 0;
        uint32_t channels = 1;
        QByteArray name;
        QVector<Control> controls;
    };
    struct Destination {
        Line line;
        // The position in this list is the dwSource number, just as the position in
        // Device::destinations is the dwDestination number.
        QVector<Line> sources;
    };
    struct Device {
        QByteArray pname;          // the raw product-name field
        bool mixerOpens = true;
        QVector<Destination> destinations;
    };
    struct Write {
        uint32_t controlId;
        // Kept as passed in, even where the control holds fewer values.
        QVector<uint32_t> values;
    };

    QVector<Device> devices;
    QVector<Write> writes;

    // A name field of `size` bytes, NUL-padded as a driver fills it.
    static QByteArray field(const QByteArray &name, int size = 32)
    {
        // Cutting first keeps the padding length from going negative. "Mic" becomes 3 letters and
        // 29 NULs, while a name of 32 bytes or more fills the field and leaves no NUL at the end.
        QByteArray f = name.left(size);
        f.append(QByteArray(size - f.size(), '\0'));
        return f;
    }

    // Above zero once the code under test has finished, this shows a handle that was not closed.
    int openMixers() const { return int(m_open.size()); }

    // The current values of a control of the device (asserting tests read it).
    QVector<uint32_t> values(int device, uint32_t controlId)
    {
        // Takes a device index instead of a handle, so values can be read with no mixer open; an
        // unknown device or control gives an empty vector.
        Control *c = findControl(device, controlId);
        return c ? c->values : QVector<uint32_t>();
    }

    int waveInGetNumDevs() override { return int(devices.size()); }

    bool waveInGetDevCaps(int device, WaveInCaps &caps) override
    {
        if (device < 0 || device >= devices.size())
            return false;
        caps.szPname = devices[device].pname;
        return true;
    }

    MixerHandle mixerOpen(int waveInDevice) override
    {
        // 0 is the failure answer, which is why handles start above it.
        if (waveInDevice < 0 || waveInDevice >= devices.size() || !devices[waveInDevice].mixerOpens)
            return 0;
        // Handles count up and are not reused on closing, so a stale handle stays invalid. Opening
        // one device twice gives 0x100 and 0x101, each to be closed separately.
        const MixerHandle h = m_nextHandle++;
        m_open.insert(h, waveInDevice);
        return h;
    }

    void mixerClose(MixerHandle mixer) override { m_open.remove(mixer); }

    bool mixerGetDevCaps(MixerHandle mixer, MixerCaps &caps) override
    {
        Device *d = device(mixer);
        if (!d)
            return false;
        caps.cDestinations = uint32_t(d->destinations.size());
        return true;
    }

    bool mixerGetLineInfo(MixerHandle mixer, MixerLine &line, LineInfoBy by) override
    {
        Device *d = device(mixer);
        if (!d)
            return false;
        const auto &dests = d->destinations;
        // The line is both input and output: the caller sets the fields that `by` calls for, and
        // fill() then overwrites them along with the rest.
        switch (by) {
        case LineInfoBy::Destination:
            if (line.dwDestination >= uint32_t(dests.size()))
                return false;
            fill(line, dests[line.dwDestination].line, line.dwDestination, 0, dests[line.dwDestination].sources.size());
            return true;
        case LineInfoBy::Source:
            if (line.dwDestination >= uint32_t(dests.size())
                || line.dwSource >= uint32_t(dests[line.dwDestination].sources.size()))
                return false;
            fill(line, dests[line.dwDestination].sources[line.dwSource], line.dwDestination, line.dwSource, 0);
            return true;
        case LineInfoBy::ComponentType:
            // Each destination is tried before its own sources, and those before the next
            // destination. If a source of destination 0 and the line of destination 1 share the
            // type, the source is returned.
            for (int di = 0; di < dests.size(); ++di) {
                if (dests[di].line.componentType == line.dwComponentType) {
                    fill(line, dests[di].line, di, 0, dests[di].sources.size());
                    return true;
                }
                for (int si = 0; si < dests[di].sources.size(); ++si) {
                    if (dests[di].sources[si].componentType == line.dwComponentType) {
                        fill(line, dests[di].sources[si], di, si, 0);
                        return true;
                    }
                }
            }
            return false;
        }
        return false;
    }

    bool mixerGetLineControls(MixerHandle mixer, uint32_t lineId, uint32_t controlType,
                              QVector<MixerControl> &controls) override
    {
        Device *d = device(mixer);
        // The caller sizes the vector beforehand; only its first element is written, with the
        // first control of the wanted type.
        if (!d || controls.isEmpty())
            return false;
        for (auto &dest : d->destinations) {
            // Pointers, not copies, with the destination's own line ahead of its sources.
            QVector<Line *> lines{&dest.line};
            for (auto &s : dest.sources)
                lines << &s;
            for (Line *l : lines) {
                if (l->id != lineId)
                    continue;
                for (const Control &c : l->controls) {
                    if (c.type == controlType) {
                        controls[0] = MixerControl{c.id, c.type, c.items};
                        return true;
                    }
                }
                // The line was found but lacks such a control, so the search ends here; line ids
                // are taken to be unique within a device.
                return false;
            }
        }
        return false;
    }

    bool mixerGetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t, uint32_t,
                                QVector<uint32_t> &values) override
    {
        auto it = m_open.constFind(mixer);
        Control *c = it == m_open.constEnd() ? nullptr : findControl(*it, controlId);
        if (!c)
            return false;
        // Copies as many values as both sides have. Asking for two from a one-value control fills
        // the first and leaves the second as the caller set it.
        for (int i = 0; i < values.size() && i < c->values.size(); ++i)
            values[i] = c->values[i];
        return true;
    }

    bool mixerSetControlDetails(MixerHandle mixer, uint32_t controlId, uint32_t, uint32_t,
                                const QVector<uint32_t> &values) override
    {
        auto it = m_open.constFind(mixer);
        Control *c = it == m_open.constEnd() ? nullptr : findControl(*it, controlId);
        if (!c)
            return false;
        // The shorter side sets the limit here too: three values sent to a two-value control
        // change two, while the log below keeps all three. A refused write is not logged.
        for (int i = 0; i < values.size() && i < c->values.size(); ++i)
            c->values[i] = values[i];
        writes << Write{controlId, values};
        return true;
    }

private:
    Device *device(MixerHandle h)
    {
        auto it = m_open.constFind(h);
        // Points into the table itself, so it must not be kept across a change to devices.
        return it == m_open.constEnd() ? nullptr : &devices[*it];
    }

    Control *findControl(int deviceIndex, uint32_t controlId)
    {
        if (deviceIndex < 0 || deviceIndex >= devices.size())
            return nullptr;
        for (auto &dest : devices[deviceIndex].destinations) {
            for (auto &c : dest.line.controls)
                if (c.id == controlId)
                    return &c;
            for (auto &s : dest.sources)
                for (auto &c : s.controls)
                    if (c.id == controlId)
                        return &c;
        }
        return nullptr;
    }

    static void fill(MixerLine &out, const Line &in, uint32_t dest, uint32_t source, qsizetype connections)
    {
        out.dwDestination = dest;
        out.dwSource = source;
        out.dwLineID = in.id;
        out.dwComponentType = in.componentType;
        out.cChannels = in.channels;
        out.cConnections = uint32_t(connections);
        out.cControls = uint32_t(in.controls.size());
        out.szName = in.name;
    }

    // Open handles, each mapped to its index in devices.
    QMap<MixerHandle, int> m_open;
    MixerHandle m_nextHandle = 0x100;
};
