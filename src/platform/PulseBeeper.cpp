/*
 * Computes a whole sine tone in memory, plays it through a PulseAudio stream and waits for its
 * end.
 */
#include "Beep.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <vector>

void PulseBeeper::Beep(int frequencyHz, int durationMs)
{
    if (frequencyHz <= 0 || durationMs <= 0)
        return;
    constexpr int Rate = 44100;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 1};
    int error = 0;
    pa_simple *s = pa_simple_new(nullptr, "Vantorel Recorder", PA_STREAM_PLAYBACK, nullptr, "Countdown", &spec,
                                 nullptr, nullptr, &error);
    if (!s)
        return;
    // 200 ms gives 8820 frames, with fades of 220 frames, about 5 ms each; a tone under 10 ms
    // fades over half its length.
    const int frames = Rate * durationMs / 1000;
    std::vector<int16_t> tone(static_cast<size_t>(frames));
    // A short fade at both ends keeps the tone from clicking.
    const int fade = std::min(frames / 2, Rate / 200);
    for (int i = 0; i < frames; ++i) {
        double gain = 0.4;
        if (i < fade)
            gain *= double(i) / fade;
        else if (i > frames - fade)
            gain *= double(frames - i) / fade;
        tone[size_t(i)] = int16_t(gain * 32767 * std::sin(2 * M_PI * frequencyHz * i / Rate));
    }
    // Writing returns once the samples are queued; the drain does the waiting, and freeing the
    // stream without it could cut the tone short.
    if (pa_simple_write(s, tone.data(), tone.size() * sizeof(int16_t), &error) == 0)
        pa_simple_drain(s, &error);
    pa_simple_free(s);
}
