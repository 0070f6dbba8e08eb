/*
 * Turns libpulse's asynchronous calls into blocking requests. A request takes the main loop's
 * lock, obtains a ready context, starts an operation and sleeps; callbacks on the loop's thread
 * fill a record on the requester's stack and signal it awake. Callers that must not sleep leave a
 * function instead, which runs when the pending connection settles. The context, the waiters and
 * the hang state are shared between both threads, so functions ending in Locked expect the lock to
 * be held.
 */
#include "platform/sound/PulseConnection.h"

#include <pulse/pulseaudio.h>

namespace {

// A hung server is left alone this long after it timed out.
constexpr qint64 HangBackoffMs = 10000;

// Lives on the stack of waitLocked, which frees the timer event before returning, so the callback
// can't reach a dead record.
struct Deadline {
    pa_threaded_mainloop *loop;
    bool passed = false;
};

void deadlinePassed(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata)
{
    auto *d = static_cast<Deadline *>(userdata);
    d->passed = true;
    pa_threaded_mainloop_signal(d->loop, 0);
}

// Copies every string and value, because libpulse keeps the info structure valid only while the
// callback runs.
PulseSource toSource(const pa_source_info &i)
{
    PulseSource s;
    s.index = i.index;
    s.name = i.name ? QByteArray(i.name) : QByteArray();
    s.description = i.description ? QByteArray(i.description) : s.name;
    // A real input has no sink behind it, which libpulse reports as PA_INVALID_INDEX.
    s.monitor = i.monitor_of_sink != PA_INVALID_INDEX;
    for (uint32_t p = 0; p < i.n_ports; ++p) {
        const pa_source_port_info *port = i.ports[p];
        s.ports.append({port->name, port->description ? QByteArray(port->description) : QByteArray(port->name),
                        int(port->type)});
    }
    if (i.active_port)
        s.activePort = i.active_port->name;
    for (uint8_t c = 0; c < i.volume.channels; ++c)
        s.volume.append(i.volume.values[c]);
    return s;
}

// `done` says that the reply has ended, `ok` that it ended without an error; a failed reply sets
// only `done`.
struct ListRequest {
    PulseConnection *connection;
    QVector<PulseSource> *out;
    bool done = false;
    bool ok = false;
};

// Source-info answers, one source at a time, then the end of the list.
void collectSource(pa_context *, const pa_source_info *i, int eol, void *userdata)
{
    auto *r = static_cast<ListRequest *>(userdata);
    if (eol == 0 && i) {
        r->out->append(toSource(*i));
        return;
    }
    // A positive eol is the regular end of the list, a negative one an error such as an unknown
    // source name.
    r->ok = eol > 0;
    r->done = true;
    r->connection->signalLocked();
}

struct SuccessRequest {
    PulseConnection *connection;
    bool done = false;
    bool ok = false;
};

} // namespace

PulseConnection::PulseConnection(QByteArray server, int timeoutMs)
    : m_server(std::move(server)), m_timeoutMs(timeoutMs)
{
    m_loop = pa_threaded_mainloop_new();
    // Without a running loop m_loop stays null: lock and unlock then do nothing, and requests fail
    // because connectLocked returns null.
    if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    // The context goes first, under the lock, and waiters still queued are run with null. The lock
    // must be released before the stop, which joins the loop's thread; that thread may need the
    // lock to finish.
    lock();
    dropContextLocked();
    unlock();
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::lock()
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

void PulseConnection::unlock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

void PulseConnection::signalLocked()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

// Needs a running loop and must not be called on the loop's own thread, which would be waiting for
// itself. Each call has a fresh deadline: at 100 ms, a request that must connect first can take
// about 200 ms, 100 for the connection and 100 for the answer.
bool PulseConnection::waitLocked(const std::function<bool()> &done)
{
    if (done())
        return true;
    Deadline deadline{m_loop};
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    struct timeval tv;
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, pa_usec_t(m_timeoutMs) * PA_USEC_PER_MSEC);
    pa_time_event *event = api->time_new(api, &tv, deadlinePassed, &deadline);
    // The wait releases the lock while it sleeps. Any signal on the loop wakes it, including one
    // meant for another request, so the condition is tested again each time.
    while (!done() && !deadline.passed)
        pa_threaded_mainloop_wait(m_loop);
    api->time_free(event);
    // An answer that arrived together with the deadline still counts as an answer.
    if (done())
        return true;
    m_sinceHang.start();
    m_hung = true;
    dropContextLocked();
    return false;
}

void PulseConnection::dropContextLocked()
{
    if (!m_context)
        return;
    // Removing the callback first keeps the disconnect from re-entering contextChangedLocked.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    // Cleared before the waiters run, so that one asking again finds no context and can begin a
    // new connection.
    m_context = nullptr;
    settleWaitersLocked(nullptr);
}

void PulseConnection::contextChangedLocked()
{
    signalLocked();
    const pa_context_state_t s = pa_context_get_state(m_context);
    if (s == PA_CONTEXT_READY) {
        m_hung = false;
        settleWaitersLocked(m_context);
    } else if (!PA_CONTEXT_IS_GOOD(s)) {
        m_hung = false; // refused or gone: there is no server, it did not hang
        settleWaitersLocked(nullptr);
    }
}

void PulseConnection::settleWaitersLocked(pa_context *ready)
{
    // A waiter may ask again; it joins the next round.
    QVector<std::function<void(pa_context *)>> waiters;
    waiters.swap(m_whenReady);
    for (const auto &then : waiters)
        then(ready);
}

void PulseConnection::whenReadyLocked(std::function<void(pa_context *)> then)
{
    if (pa_context *c = readyContextLocked()) {
        then(c);
        return;
    }
    // Not even begun (the server hung a moment ago), or refused at once.
    if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        dropContextLocked();
    // `then` has not been queued yet, so dropping the context above did not run it; it is called
    // here, once.
    if (!m_context) {
        then(nullptr);
        return;
    }
    m_whenReady.append(std::move(then));
}

bool PulseConnection::serverHung()
{
    lock();
    const bool hung = m_hung;
    unlock();
    return hung;
}

bool PulseConnection::beginConnectLocked()
{
    // The timer is invalid until the first timeout. After one, an attempt 4 seconds later is
    // refused and one after 10 seconds goes ahead; m_hung stays set in between.
    if (m_sinceHang.isValid() && m_sinceHang.elapsed() < HangBackoffMs)
        return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vantorel Recorder");
    if (!m_context)
        return false;
    pa_context_set_state_callback(
        m_context, [](pa_context *, void *self) { static_cast<PulseConnection *>(self)->contextChangedLocked(); },
        this);
    if (pa_context_connect(m_context, m_server.isEmpty() ? nullptr : m_server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr)
        < 0) {
        dropContextLocked();
        return false;
    }
    return true;
}

pa_context *PulseConnection::connectLocked()
{
    if (!m_loop)
        return nullptr;
    if (m_context) {
        const pa_context_state_t s = pa_context_get_state(m_context);
        if (s == PA_CONTEXT_READY)
            return m_context;
        // A connection under way (begun without waiting) is waited for.
        if (!PA_CONTEXT_IS_GOOD(s))
            dropContextLocked();
    }
    if (!m_context && !beginConnectLocked())
        return nullptr;
    pa_context *context = m_context;
    const bool settled = waitLocked([context] {
        const pa_context_state_t s = pa_context_get_state(context);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    // After a timeout waitLocked has already dropped the context. A refused connection is dropped
    // here without starting the back-off, so the next request may try at once.
    if (!settled || !m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        dropContextLocked();
        return nullptr;
    }
    return m_context;
}

// Null covers a connection under way as well as one that could not begin; whenReadyLocked tells
// them apart by looking at m_context.
pa_context *PulseConnection::readyContextLocked()
{
    if (!m_loop)
        return nullptr;
    if (m_context) {
        const pa_context_state_t s = pa_context_get_state(m_context);
        if (s == PA_CONTEXT_READY)
            return m_context;
        if (PA_CONTEXT_IS_GOOD(s))
            return nullptr;
        dropContextLocked();
    }
    beginConnectLocked();
    return nullptr;
}

pa_mainloop_api *PulseConnection::apiLocked()
{
    return m_loop ? pa_threaded_mainloop_get_api(m_loop) : nullptr;
}

// Waits for `op` to answer (its callback sets `done`). An operation that the
// server never answers is cancelled, so its callback can't run after the
// request data on the caller's stack is gone.
bool PulseConnection::awaitLocked(pa_operation *op, const bool &done)
{
    if (!op)
        return false;
    pa_context *context = m_context;
    // `done` is a reference because the callback changes it during this wait. A cancelled
    // operation or a lost connection ends the wait early, without being recorded as a hang.
    waitLocked([&] {
        return done || pa_operation_get_state(op) != PA_OPERATION_RUNNING
               || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
    });
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

bool PulseConnection::listSources(QVector<PulseSource> &sources)
{
    lock();
    QVector<PulseSource> found;
    ListRequest request{this, &found};
    bool ok = false;
    if (pa_context *c = connectLocked()) {
        pa_operation *op = pa_context_get_source_info_list(c, collectSource, &request);
        ok = awaitLocked(op, request.done) && request.ok;
    }
    unlock();
    // The caller's list is replaced only by a complete reply; a partial one is discarded.
    if (ok)
        sources = found;
    return ok;
}

bool PulseConnection::source(const QByteArray &name, PulseSource &out)
{
    lock();
    QVector<PulseSource> found;
    ListRequest request{this, &found};
    bool ok = false;
    if (pa_context *c = connectLocked()) {
        pa_operation *op = pa_context_get_source_info_by_name(c, name.constData(), collectSource, &request);
        // Requiring exactly one entry makes the first() below valid.
        ok = awaitLocked(op, request.done) && request.ok && found.size() == 1;
    }
    unlock();
    if (ok)
        out = found.first();
    return ok;
}

namespace {

void successDone(pa_context *, int success, void *userdata)
{
    auto *r = static_cast<SuccessRequest *>(userdata);
    r->ok = success != 0;
    r->done = true;
    r->connection->signalLocked();
}

} // namespace

bool PulseConnection::setSourcePort(const QByteArray &name, const QByteArray &port)
{
    lock();
    SuccessRequest request{this};
    bool ok = false;
    if (pa_context *c = connectLocked()) {
        pa_operation *op =
            pa_context_set_source_port_by_name(c, name.constData(), port.constData(), successDone, &request);
        ok = awaitLocked(op, request.done) && request.ok;
    }
    unlock();
    return ok;
}

bool PulseConnection::setSourceVolume(const QByteArray &name, const QVector<uint32_t> &volume)
{
    // cv.values is a fixed array of PA_CHANNELS_MAX entries, so a longer list must be refused
    // before the copy.
    if (volume.isEmpty() || volume.size() > PA_CHANNELS_MAX)
        return false;
    pa_cvolume cv;
    pa_cvolume_init(&cv);
    cv.channels = uint8_t(volume.size());
    // Values above PA_VOLUME_MAX are lowered to it: 4000000000 becomes 2147483647.
    for (qsizetype c = 0; c < volume.size(); ++c)
        cv.values[c] = qMin<uint32_t>(volume[c], PA_VOLUME_MAX);
    lock();
    SuccessRequest request{this};
    bool ok = false;
    if (pa_context *c = connectLocked()) {
        pa_operation *op = pa_context_set_source_volume_by_name(c, name.constData(), &cv, successDone, &request);
        ok = awaitLocked(op, request.done) && request.ok;
    }
    unlock();
    return ok;
}
