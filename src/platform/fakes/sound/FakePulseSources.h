/*
 * Stands in for the sound server's source list: callers get copies of table entries, and changes
 * go through the two setters, which return false and leave the table alone when they refuse.
 */
#pragma once

#include "platform/sound/PulseConnection.h"

// A sound server's sources as a table; port and volume changes land in the
// table. With `reachable` false every request fails, as with no server.
class FakePulseSources : public PulseSourceAccess {
public:
    QVector<PulseSource> sources;
    bool reachable = true;

    // Ignores `reachable`, so a test can still inspect the table while requests fail. The pointer
    // leads into the table.
    PulseSource *find(const QByteArray &name)
    {
        for (auto &s : sources)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    bool listSources(QVector<PulseSource> &out) override
    {
        if (!reachable)
            return false;
        out = sources;
        return true;
    }

    bool source(const QByteArray &name, PulseSource &out) override
    {
        PulseSource *s = reachable ? find(name) : nullptr;
        if (s)
            out = *s;
        return s != nullptr;
    }

    bool setSourcePort(const QByteArray &name, const QByteArray &port) override
    {
        PulseSource *s = reachable ? find(name) : nullptr;
        if (!s)
            return false;
        // Only a port the source lists can become active.
        for (const auto &p : s->ports) {
            if (p.name == port) {
                s->activePort = port;
                return true;
            }
        }
        return false;
    }

    bool setSourceVolume(const QByteArray &name, const QVector<uint32_t> &volume) override
    {
        PulseSource *s = reachable ? find(name) : nullptr;
        // The channel count must match: a two-channel source refuses a single value.
        if (!s || volume.size() != s->volume.size())
            return false;
        s->volume = volume;
        return true;
    }
};
