#pragma once

#include <memory>

class PulseConnection;

// A tone through the sound server. Returns at once: the tone plays on its
// own, and with no sound server (or one that doesn't answer) nothing sounds.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};

// Plays on the program's own connection to the server, without waiting for
// it: the caller's thread only hands the tone over. A server that doesn't
// answer a tone within two seconds gets no further tones until it does. A
// tone asked for while there is no connection (the server restarted since
// the last one) starts the connection and plays once it is ready.
class PulseBeeper : public Beeper {
public:
    explicit PulseBeeper(PulseConnection &connection);
    ~PulseBeeper() override;
    void Beep(int frequencyHz, int durationMs) override;

    struct Shared;

private:
    PulseConnection &m_connection;
    std::shared_ptr<Shared> m_shared;
};
