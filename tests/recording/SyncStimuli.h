#pragma once

// A click and a change of the picture, each timed by when it really
// happened: the click by when the sound server played it, the picture by when
// the X server had drawn it. What a recording made of them says of its sound
// against its picture.

#include "MediaProbe.h"

#include <QRect>
#include <QStringList>

#include <pulse/pulseaudio.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// Plays into a sink without a break, silence until told to click: 20 ms of a
// loud 1 kHz tone. It tells when the click's first sample was played, by the
// server's own timing of the stream (the sink's latency included), not by
// when the click was asked for.
class Clicker {
public:
    using Clock = std::chrono::steady_clock;
    Clicker(const QByteArray &server, const char *sink)
    {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "clicker");
        if (pa_context_connect(m_context, server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || pa_threaded_mainloop_start(m_loop) < 0)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (!waitFor([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; })) {
            pa_threaded_mainloop_unlock(m_loop);
            return;
        }
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, Rate, 1};
        m_stream = pa_stream_new(m_context, "click", &spec, nullptr);
        pa_stream_set_write_callback(m_stream, &Clicker::write, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(20000, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(5000, &spec));
        attr.fragsize = uint32_t(-1);
        pa_stream_connect_playback(m_stream, sink, &attr,
                                   pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                                     | PA_STREAM_ADJUST_LATENCY),
                                   nullptr, nullptr);
        m_ok = waitFor([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; });
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~Clicker()
    {
        pa_threaded_mainloop_stop(m_loop);
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
    }
    bool ok() const { return m_ok; }

    // Clicks, and returns once the click has been played: the moment its
    // first sample was.
    std::optional<Clock::time_point> click()
    {
        pa_threaded_mainloop_lock(m_loop);
        m_clickFrame = -1;
        m_click = true;
        std::optional<Clock::time_point> played;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        waitFor([&] {
            pa_usec_t now = 0;
            if (m_clickFrame < 0 || pa_stream_get_time(m_stream, &now) != 0)
                return false;
            const pa_usec_t at = pa_usec_t(m_clickFrame) * 1000000 / Rate;
            if (now < at)
                return false;
            played = Clock::now() - std::chrono::microseconds(now - at);
            return true;
        }, deadline);
        pa_threaded_mainloop_unlock(m_loop);
        return played;
    }

private:
    static constexpr int Rate = 48000;
    bool waitFor(const std::function<bool()> &done,
                 Clock::time_point deadline = Clock::now() + std::chrono::seconds(5))
    {
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            pa_threaded_mainloop_unlock(m_loop);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            pa_threaded_mainloop_lock(m_loop);
        }
        return true;
    }
    static void write(pa_stream *s, size_t bytes, void *self)
    {
        auto *me = static_cast<Clicker *>(self);
        std::vector<float> block(bytes / sizeof(float));
        for (float &v : block) {
            if (me->m_clicking < 0 && me->m_click) {
                me->m_click = false;
                me->m_clicking = 0;
                me->m_clickFrame = me->m_written;
            }
            v = me->m_clicking >= 0 ? float(0.8 * std::sin(2 * M_PI * 1000.0 * me->m_clicking / Rate)) : 0.0f;
            if (me->m_clicking >= 0 && ++me->m_clicking >= Rate / 50)
                me->m_clicking = -1;
            ++me->m_written;
        }
        pa_stream_write(s, block.data(), block.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_ok = false;
    // On the mainloop's thread, or under its lock.
    bool m_click = false;
    int m_clicking = -1;     // the tone's sample, while it sounds
    int64_t m_written = 0;   // samples written to the stream
    int64_t m_clickFrame = -1; // where the last click begins
};

// A window of one colour, drawn by the X server itself: a change is on the
// screen once the server has answered the request that follows it.
class Card {
public:
    using Clock = std::chrono::steady_clock;
    explicit Card(const QRect &where)
    {
        m_x = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_window = xcb_generate_id(m_x);
        const uint32_t values[] = {0x000000, 1};
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(where.x()), int16_t(where.y()),
                          uint16_t(where.width()), uint16_t(where.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_x, m_window);
        sync();
    }
    ~Card() { xcb_disconnect(m_x); }
    // Above every other window, the program's included.
    void raise()
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_x, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }
    // Returns the moment the new colour was on the screen.
    Clock::time_point show(uint32_t rgb)
    {
        const Clock::time_point asked = Clock::now();
        xcb_change_window_attributes(m_x, m_window, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(m_x, 0, m_window, 0, 0, 0, 0);
        sync();
        const Clock::time_point done = Clock::now();
        return asked + (done - asked) / 2;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr)); }
    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_window = 0;
};

struct SyncEvent {
    QString when;
    std::chrono::steady_clock::time_point shown, heard;
};

// The offset of each event's sound against its picture in `file`, in
// seconds, sound after picture positive, with what lay between the two in
// reality taken out: the picture is the first frame in which the card's
// colour (dark, light, dark, ...) has changed, the sound the first loud
// sample after a silence, both at the times the decoder gives them. Empty
// when the file holds not one of each per event; `told` says what was found.
inline std::vector<double> soundAgainstPicture(const QString &file, const std::vector<SyncEvent> &events,
                                               QString *told)
{
    const std::vector<double> pictures = pictureChanges(file, QRect(300, 150, 100, 100));
    const std::vector<double> sounds = soundOnsets(file, 0.1, 0.5);
    QStringList parts;
    if (pictures.size() != events.size() || sounds.size() != events.size()) {
        for (double at : pictures)
            parts << QStringLiteral("picture %1 s").arg(at, 0, 'f', 3);
        for (double at : sounds)
            parts << QStringLiteral("sound %1 s").arg(at, 0, 'f', 3);
        *told = parts.join(QStringLiteral(", "));
        return {};
    }
    std::vector<double> offsets;
    for (size_t k = 0; k < events.size(); ++k) {
        const double real = std::chrono::duration<double>(events[k].heard - events[k].shown).count();
        offsets.push_back(sounds[k] - pictures[k] - real);
        parts << QStringLiteral("%1: %2 ms").arg(events[k].when).arg(offsets.back() * 1000, 0, 'f', 1);
    }
    *told = parts.join(QStringLiteral(", "));
    return offsets;
}
