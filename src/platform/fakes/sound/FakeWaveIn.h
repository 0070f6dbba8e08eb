#pragma once

#include "platform/sound/WaveIn.h"

#include <QStringList>

#include <deque>

// A wave-in device driven by the test: it logs every call, can be told to
// fail at opening, at the n-th buffer preparation or at start, and reports
// filled buffers when the test calls deliver().
class FakeWaveIn : public WaveIn {
public:
    bool failOpen = false;
    int failPrepareAt = -1; // 0-based number of the preparation that fails
    bool failStart = false;

    QStringList calls;
    int openedDevice = -2;
    WaveFormat openedFormat;

    bool isOpen() const { return m_device != nullptr; }
    int queued() const { return int(m_queue.size()); }

    // Fills the oldest queued buffer with `bytes` bytes of a ramp (1, 2, 3...)
    // and reports it, as the device does when a buffer is full.
    bool deliver(int bytes)
    {
        if (!m_device || m_queue.empty())
            return false;
        WaveBuffer *b = m_queue.front();
        m_queue.pop_front();
        const int n = qMin(bytes, b->dwBufferLength) / 2;
        for (int i = 0; i < n && i < b->samples.size(); ++i)
            b->samples[i] = int16_t(i + 1);
        b->dwBytesRecorded = qMin(bytes, b->dwBufferLength);
        m_handler(*b);
        return true;
    }

    std::unique_ptr<WaveInDevice> open(int device, const WaveFormat &format, DataHandler onData) override
    {
        calls << QStringLiteral("open %1").arg(device);
        openedDevice = device;
        openedFormat = format;
        if (failOpen)
            return nullptr;
        m_handler = std::move(onData);
        m_prepared = 0;
        auto d = std::make_unique<Device>(this);
        m_device = d.get();
        return d;
    }

private:
    class Device : public WaveInDevice {
    public:
        explicit Device(FakeWaveIn *owner) : m_owner(owner) {}
        ~Device() override
        {
            m_owner->calls << QStringLiteral("close");
            m_owner->m_queue.clear();
            m_owner->m_device = nullptr;
        }
        bool prepareHeader(WaveBuffer &b) override
        {
            m_owner->calls << QStringLiteral("prepare %1").arg(b.dwUser);
            return m_owner->m_prepared++ != m_owner->failPrepareAt;
        }
        void unprepareHeader(WaveBuffer &b) override
        {
            m_owner->calls << QStringLiteral("unprepare %1").arg(b.dwUser);
        }
        bool addBuffer(WaveBuffer &b) override
        {
            m_owner->calls << QStringLiteral("add %1").arg(b.dwUser);
            m_owner->m_queue.push_back(&b);
            return true;
        }
        bool start() override
        {
            m_owner->calls << QStringLiteral("start");
            return !m_owner->failStart;
        }
        void stop() override { m_owner->calls << QStringLiteral("stop"); }
        void reset() override
        {
            m_owner->calls << QStringLiteral("reset");
            m_owner->m_queue.clear();
        }

    private:
        FakeWaveIn *m_owner;
    };

    Device *m_device = nullptr;
    DataHandler m_handler;
    std::deque<WaveBuffer *> m_queue;
    int m_prepared = 0;
};
