#include "platform/capture/module/FfmpegCaptureSync.h"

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

std::optional<CaptureTimeline::Stamp> CaptureTimeline::map(Clock::time_point t, const Clock::time_point *captured) const
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return std::nullopt;
    const double since = std::chrono::duration<double>(t - m_segmentStart).count();
    Stamp stamp{m_segmentBase + std::max(0.0, since), m_segment, m_segmentBase, std::nullopt};
    if (captured)
        stamp.captured = m_segmentBase + std::chrono::duration<double>(*captured - m_segmentStart).count();
    return stamp;
}

AudioSync::AudioSync(int sampleRate) : m_rate(sampleRate) {}

AudioSync::Plan AudioSync::place(int64_t frames, double endSeconds, int segment, double segmentStart,
                                 std::optional<double> captured)
{
    Plan plan;
    if (m_lost)
        return plan;
    m_lastArrival = endSeconds;
    const double length = double(frames) / m_rate;

    if (segment != m_segment) {
        // The first sample after a (re)start goes where it was captured: a
        // source that starts late has silence before it, never its sound
        // early. Without that time it goes at the segment's start. Sound of
        // the last segment that ran past its picture is made up for by
        // dropping as much.
        m_segment = segment;
        m_haveRef = false;
        m_deviation = 0.0;
        m_windowSeconds = 0.0;
        double at = segmentStart;
        int64_t early = 0; // captured before the segment began: not in the file
        if (captured) {
            if (*captured >= segmentStart)
                at = *captured;
            else
                early = std::llround((segmentStart - *captured) * m_rate);
        }
        const int64_t start = std::llround(at * m_rate);
        const int64_t drop = early + std::max<int64_t>(0, m_written - start);
        if (m_written < start)
            plan.silence = start - m_written;
        plan.drop = std::min(frames, drop);
        m_pendingDrop = drop - plan.drop;
        // Sample `early` + k of the segment now stands at `at` plus k samples.
        m_maxLag = endSeconds - (at + double(frames - early) / m_rate);
        return plan;
    }

    if (m_pendingDrop > 0) {
        // Measured afresh once the sound is back in step.
        plan.drop = std::min(frames, m_pendingDrop);
        m_pendingDrop -= plan.drop;
        m_windowSeconds = 0.0;
        return plan;
    }

    double lag = endSeconds - (double(m_written) / m_rate + length);
    const double reference = m_haveRef ? m_ref : m_maxLag;
    if (lag > reference + GapLimit) {
        plan.silence = std::llround((lag - reference) * m_rate);
        lag = reference;
    }
    m_maxLag = std::max(m_maxLag, lag);
    m_windowMax = m_windowSeconds > 0 ? std::max(m_windowMax, lag) : lag;
    m_windowSeconds += length;
    if (m_windowSeconds >= DriftWindow) {
        m_windowSeconds = 0.0;
        if (!m_haveRef) {
            m_ref = m_windowMax;
            m_haveRef = true;
        } else if (m_windowMax - m_ref < -AheadLimit) {
            m_pendingDrop = std::llround((m_ref - m_windowMax) * m_rate);
            m_deviation = 0.0;
        } else {
            m_deviation = m_windowMax - m_ref;
        }
    }

    constexpr double DeadBand = 0.005;
    if (m_haveRef && std::abs(m_deviation) > DeadBand) {
        // Half the deviation is taken back over the next window, at most
        // 0.5 % of a chunk's length: a change of speed no one hears.
        const int64_t limit = std::max<int64_t>(1, frames / 200);
        const int64_t wanted = std::llround(m_deviation * 0.5 * double(frames) / DriftWindow);
        plan.compensation = std::clamp(wanted, -limit, limit);
    }
    return plan;
}

int64_t AudioSync::stallFill(double videoSeconds) const
{
    if (m_lost)
        return padTo(videoSeconds);
    if (videoSeconds - m_lastArrival < StallLimit)
        return 0;
    // Up to where the source's sound would stand by now, a little behind,
    // so that the sound it delivers when it comes back still fits.
    const double target = videoSeconds - std::max(0.0, m_haveRef ? m_ref : m_maxLag) - 0.1;
    return std::max<int64_t>(0, std::llround(target * m_rate) - m_written);
}

int64_t AudioSync::padTo(double videoSeconds) const
{
    return std::max<int64_t>(0, std::llround(videoSeconds * m_rate) - m_written);
}
