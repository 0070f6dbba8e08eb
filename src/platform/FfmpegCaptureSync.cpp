#include "FfmpegCaptureSync.h"

#include <algorithm>
#include <cmath>

void CaptureTimeline::resume(Clock::time_point now, double fileSeconds)
{
    std::lock_guard lock(m_mutex);
    m_running = true;
    m_segmentStart = now;
    m_segmentBase = fileSeconds;
    ++m_segment;
}

void CaptureTimeline::pause()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

std::optional<CaptureTimeline::Stamp> CaptureTimeline::map(Clock::time_point t) const
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return std::nullopt;
    const double since = std::chrono::duration<double>(t - m_segmentStart).count();
    return Stamp{m_segmentBase + std::max(0.0, since), m_segment};
}

AudioSync::AudioSync(int sampleRate) : m_rate(sampleRate) {}

AudioSync::Plan AudioSync::place(int64_t frames, double endSeconds, int segment)
{
    Plan plan;
    const double start = endSeconds - double(frames) / m_rate;
    // Positive: the sound written so far reaches beyond where this chunk belongs.
    const double error = double(m_written) / m_rate - start;

    if (segment != m_segment || std::abs(error) > HardLimit) {
        m_segment = segment;
        m_filteredError = 0.0;
        if (error < 0)
            plan.silence = std::llround(-error * m_rate);
        else
            plan.drop = std::min<int64_t>(frames, std::llround(error * m_rate));
        return plan;
    }

    // Arrival times jitter by a few milliseconds; only a steady error is drift.
    m_filteredError = 0.95 * m_filteredError + 0.05 * error;
    constexpr double DeadBand = 0.005;
    if (std::abs(m_filteredError) > DeadBand) {
        // Take back a tenth of the error per chunk, at most 0.5 % of its length:
        // a change of speed no one hears.
        const int64_t limit = std::max<int64_t>(1, frames / 200);
        const int64_t wanted = std::llround(-m_filteredError * m_rate * 0.1);
        plan.compensation = std::clamp(wanted, -limit, limit);
    }
    return plan;
}

int64_t AudioSync::stallFill(double videoSeconds) const
{
    const double sound = double(m_written) / m_rate;
    if (sound >= videoSeconds - StallLimit)
        return 0;
    // Fill to a little behind the video, so that sound arriving late still fits.
    return std::max<int64_t>(0, std::llround((videoSeconds - StallLimit / 2) * m_rate) - m_written);
}

int64_t AudioSync::padTo(double videoSeconds) const
{
    return std::max<int64_t>(0, std::llround(videoSeconds * m_rate) - m_written);
}
