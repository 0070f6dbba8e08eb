#pragma once

// A tone through the sound server. Returns when the tone has played; with no
// sound server it returns at once, silently.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};

class PulseBeeper : public Beeper {
public:
    void Beep(int frequencyHz, int durationMs) override;
};
