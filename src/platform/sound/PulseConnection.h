#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QVector>

#include <cstdint>
#include <functional>

struct pa_context;
struct pa_mainloop_api;
struct pa_operation;
struct pa_threaded_mainloop;

// What the PulseAudio mixer needs to know about one input source.
struct PulsePort {
    QByteArray name;
    QByteArray description;
    int type = 0; // pa_device_port_type_t
};

struct PulseSource {
    uint32_t index = 0;
    QByteArray name;
    QByteArray description;
    bool monitor = false; // the monitor of an output, not an input
    QVector<PulsePort> ports;
    QByteArray activePort;
    QVector<uint32_t> volume; // pa_volume_t per channel
};

// The sound server's input sources, as the mixer reads and changes them.
class PulseSourceAccess {
public:
    virtual ~PulseSourceAccess() = default;
    // Every source, monitors included, in the server's order; false when the
    // server can't be asked.
    virtual bool listSources(QVector<PulseSource> &sources) = 0;
    virtual bool source(const QByteArray &name, PulseSource &out) = 0;
    virtual bool setSourcePort(const QByteArray &name, const QByteArray &port) = 0;
    virtual bool setSourceVolume(const QByteArray &name, const QVector<uint32_t> &volume) = 0;
    // Whether the last request failed because the server took it and never
    // answered (stopped, or hung), rather than because there is none.
    virtual bool serverHung() { return false; }
};

// One connection to a PulseAudio (or PipeWire-Pulse) server on a threaded
// main loop. Every request blocks the caller until the answer comes or the
// timeout passes, so a server that is gone or hung never hangs the program;
// after a timeout the connection is dropped and not tried again for a while,
// so that a hung server costs one timeout, not one per request. A server
// that refuses the connection is tried again at the next request (that
// costs nothing). The server is never started on demand.
//
// The timeout is the one the capture engine allows the server at a start: a
// server that answers takes a few milliseconds.
class PulseConnection : public PulseSourceAccess {
public:
    // `server`: a server address as libpulse takes it; empty for the usual
    // lookup (PULSE_SERVER, then the user's socket).
    explicit PulseConnection(QByteArray server = {}, int timeoutMs = DefaultTimeoutMs);
    static constexpr int DefaultTimeoutMs = 100;
    ~PulseConnection() override;
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    bool listSources(QVector<PulseSource> &sources) override;
    bool source(const QByteArray &name, PulseSource &out) override;
    bool setSourcePort(const QByteArray &name, const QByteArray &port) override;
    bool setSourceVolume(const QByteArray &name, const QVector<uint32_t> &volume) override;
    bool serverHung() override;

    // For streams. lock()/unlock() guard every use of the context;
    // connectLocked() gives a ready context or null; waitLocked() waits with
    // the lock held until `done` holds or the timeout passes (callbacks must
    // call signalLocked()).
    void lock();
    void unlock();
    pa_context *connectLocked();
    // Never waits: the ready context, or null while there is none; starts
    // connecting when no connection is under way.
    pa_context *readyContextLocked();
    pa_mainloop_api *apiLocked();
    // Never waits: runs `then` with the ready context, at once when there is
    // one, else once the connection under way (begun here when none is) is
    // ready; with null when it fails, is dropped, or can't even begin. `then`
    // runs with the lock held, on the caller's thread or the main loop's.
    void whenReadyLocked(std::function<void(pa_context *)> then);
    bool waitLocked(const std::function<bool()> &done);
    // Waits for an operation whose callback sets `done`; cancels it when the
    // answer doesn't come. Takes over the reference to `op`.
    bool awaitLocked(pa_operation *op, const bool &done);
    void signalLocked();

private:
    void dropContextLocked();
    void contextChangedLocked();
    void settleWaitersLocked(pa_context *ready);
    // Starts connecting; false when that could not even begin.
    bool beginConnectLocked();

    QByteArray m_server;
    int m_timeoutMs;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    QElapsedTimer m_sinceHang; // running after a timeout
    bool m_hung = false;       // the last request timed out; cleared when a connection settles
    QVector<std::function<void(pa_context *)>> m_whenReady;
};
