/*
 * Records from a sound-server source into buffers that the caller supplies. open() picks the
 * source and connects a stream that stays paused; the caller then queues buffers with addBuffer()
 * and calls start(). Audio arrives on the main-loop thread, where readLocked() takes fragments and
 * consumeLocked() copies them into the queued buffers in order. A full buffer leaves the queue and
 * is posted to the application's thread for the handler. Both threads use the queue and the stream
 * under the connection's lock.
 */
#include "platform/sound/PulseWaveIn.h"

#include "platform/sound/PulseMixer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pulse/pulseaudio.h>

#include <cstring>
#include <deque>

namespace {

// What a delivery on the user-interface thread needs; it outlives the device
// so that a delivery already posted when the device closes finds it closed.
struct Delivery {
    // Cleared by the device's destructor, which must therefore run on the thread that delivers.
    bool open = true; // user-interface thread only
    WaveIn::DataHandler handler;
};

class PulseCaptureDevice : public WaveInDevice {
public:
    PulseCaptureDevice(PulseConnection &connection, WaveIn::DataHandler handler, int frameBytes)
        : m_connection(connection), m_delivery(std::make_shared<Delivery>()), m_frameBytes(frameBytes)
    {
        m_delivery->handler = std::move(handler);
    }

    ~PulseCaptureDevice() override
    {
        // Closing the stream and emptying the queue under the lock ensures that no read callback
        // still writes into the owner's buffers. Deliveries already posted survive this and are
        // stopped by `open`.
        m_connection.lock();
        closeStreamLocked();
        m_queue.clear();
        m_connection.unlock();
        m_delivery->open = false;
    }

    bool connect(const pa_sample_spec &spec, const QByteArray &sourceName)
    {
        m_connection.lock();
        const bool ok = connectLocked(spec, sourceName);
        if (!ok)
            closeStreamLocked();
        m_connection.unlock();
        return ok;
    }

    bool prepareHeader(WaveBuffer &b) override
    {
        // Needs at least one frame, and storage as long as the stated length at two bytes a
        // sample, since consumeLocked() copies without looking at the array's size.
        return b.dwBufferLength >= m_frameBytes && qsizetype(b.samples.size()) * 2 >= b.dwBufferLength;
    }

    void unprepareHeader(WaveBuffer &) override {}

    bool addBuffer(WaveBuffer &b) override
    {
        // Taken here, on the owner's thread: the array is the owner's own from
        // now on, even if a handler kept a copy of it.
        char *data = reinterpret_cast<char *>(b.samples.data());
        m_connection.lock();
        // Whole frames only, so that no frame is split between buffers: with 4-byte frames, 1003
        // bytes count as 1000. The queue keeps bare pointers, so the buffer must stay in place
        // until it is delivered or dropped by reset() or the destructor.
        m_queue.push_back({&b, data, b.dwBufferLength - b.dwBufferLength % m_frameBytes, 0});
        m_connection.unlock();
        return true;
    }

    bool start() override { return cork(false); }
    void stop() override { cork(true); }

    void reset() override
    {
        // Unfilled buffers are dropped without a delivery; one already posted still reaches the
        // handler.
        m_connection.lock();
        m_queue.clear();
        m_connection.unlock();
    }

private:
    struct Queued {
        WaveBuffer *buffer;
        char *data;
        int capacity; // whole frames only
        int filled;
    };

    bool connectLocked(const pa_sample_spec &spec, const QByteArray &sourceName)
    {
        pa_context *context = m_connection.connectLocked();
        if (!context)
            return false;
        m_stream = pa_stream_new(context, "Vantorel Recorder capture", &spec, nullptr);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(
            m_stream, [](pa_stream *, void *self) { static_cast<PulseCaptureDevice *>(self)->m_connection.signalLocked(); },
            this);
        pa_stream_set_read_callback(
            m_stream, [](pa_stream *s, size_t, void *self) { static_cast<PulseCaptureDevice *>(self)->readLocked(s); },
            this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        // Fragments of 20 ms: at 44100 Hz in stereo that is 882 frames of 4 bytes, or 3528 bytes.
        // The other fields are left to the server.
        attr.fragsize = uint32_t(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &spec));
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(m_stream, sourceName.isEmpty() ? nullptr : sourceName.constData(), &attr, flags)
            < 0)
            return false;
        pa_stream *stream = m_stream;
        m_connection.waitLocked([stream] {
            const pa_stream_state_t s = pa_stream_get_state(stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
    }

    void closeStreamLocked()
    {
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        // A stream that failed or lost its context has nothing to disconnect, but its reference
        // must still be given back.
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    // `request` may live on the stack because awaitLocked() cancels an unanswered operation before
    // returning. Fails without asking when the stream isn't ready.
    bool cork(bool corked)
    {
        struct Request {
            PulseConnection *connection;
            bool done = false;
            bool ok = false;
        } request{&m_connection};
        m_connection.lock();
        bool ok = false;
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            pa_operation *op = pa_stream_cork(
                m_stream, corked ? 1 : 0,
                [](pa_stream *, int success, void *userdata) {
                    auto *r = static_cast<Request *>(userdata);
                    r->ok = success != 0;
                    r->done = true;
                    r->connection->signalLocked();
                },
                &request);
            ok = m_connection.awaitLocked(op, request.done) && request.ok;
        }
        m_connection.unlock();
        return ok;
    }

    // Main-loop thread, lock held.
    void readLocked(pa_stream *s)
    {
        while (pa_stream_readable_size(s) > 0) {
            const void *data = nullptr;
            size_t bytes = 0;
            // With nothing peeked there is nothing to drop. After a real peek the drop is
            // required, or the next peek would return the same fragment.
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                return;
            consumeLocked(static_cast<const char *>(data), bytes); // no data: a hole, recorded as silence
            pa_stream_drop(s);
        }
    }

    void consumeLocked(const char *data, size_t bytes)
    {
        // One fragment may span buffers: with 100 bytes left in the front buffer, 300 bytes put
        // 100 there and 200 in the next. When the queue runs empty the rest is thrown away, so the
        // owner must queue buffers in time to avoid gaps.
        while (bytes > 0 && !m_queue.empty()) {
            Queued &q = m_queue.front();
            const size_t n = qMin(bytes, size_t(q.capacity - q.filled));
            if (data) {
                std::memcpy(q.data + q.filled, data, n);
                data += n;
            } else {
                std::memset(q.data + q.filled, 0, n);
            }
            q.filled += int(n);
            bytes -= n;
            if (q.filled >= q.capacity) {
                WaveBuffer *buffer = q.buffer;
                buffer->dwBytesRecorded = q.filled;
                m_queue.pop_front();
                // Posted instead of called, so the handler runs without the main-loop lock and may
                // queue the buffer again. The shared delivery record is captured and not the
                // device, which may be gone by then.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [delivery = m_delivery, buffer] {
                        if (delivery->open)
                            delivery->handler(*buffer);
                    },
                    Qt::QueuedConnection);
            }
        }
    }

    PulseConnection &m_connection;
    std::shared_ptr<Delivery> m_delivery;
    int m_frameBytes;
    pa_stream *m_stream = nullptr;
    std::deque<Queued> m_queue; // guarded by the main-loop lock
};

} // namespace

PulseWaveIn::PulseWaveIn(PulseConnection &connection) : m_connection(connection) {}

std::unique_ptr<WaveInDevice> PulseWaveIn::open(int device, const WaveFormat &format, DataHandler onData)
{
    // The application object is needed as the target of the deliveries.
    if (!QCoreApplication::instance() || format.wFormatTag != 1 || format.wBitsPerSample != 16)
        return nullptr;
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = format.nSamplesPerSec;
    spec.channels = uint8_t(qMin<uint16_t>(format.nChannels, 255));
    if (format.nChannels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec))
        return nullptr;

    QByteArray sourceName;
    // A negative device leaves the name empty, which lets the server choose its default source.
    if (device >= 0) {
        QVector<PulseSource> all;
        if (!m_connection.listSources(all))
            return nullptr;
        const QVector<PulseSource> inputs = PulseMixer::waveInSources(all);
        if (device >= inputs.size())
            return nullptr;
        sourceName = inputs[device].name;
    }
    auto capture = std::make_unique<PulseCaptureDevice>(m_connection, std::move(onData), int(pa_frame_size(&spec)));
    if (!capture->connect(spec, sourceName))
        return nullptr;
    return capture;
}
