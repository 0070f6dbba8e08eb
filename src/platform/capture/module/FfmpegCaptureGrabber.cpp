/*
 * Takes pictures of an X screen at a fixed rate and queues them as numbered YUV frames. open()
 * makes the connection and start() the thread, whose run() works in segments: each begins with a
 * restart, reads the area once and ends at a pause, a restart, a stop or a failed grab. Within a
 * segment grabInto() reads the screen through shared memory or an ordinary request, paints the
 * highlight and pointer into that copy, and scales it into the output frame. m_mutex guards the
 * area and the pause, hold, stop and segment flags, and m_generation makes a change visible to a
 * segment under way.
 */
#include "platform/capture/module/FfmpegCaptureGrabber.h"

#include "platform/capture/module/FfmpegCaptureQueue.h"
#include "platform/capture/module/FfmpegCaptureSync.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// A place inside the output picture; fitInto() keeps its four numbers even, except that a side
// filling the output takes the output's own size.
struct Fit {
    int x, y, w, h;
};

// The part of the output that a source of w x h fills with its aspect kept;
// a difference under 1 % is not worth black bars.
Fit fitInto(int w, int h, int outW, int outH)
{
    // The smaller ratio wins, so that both sides fit: 1920 x 1080 into 1280 x 1024 scales by 2/3
    // to 1280 x 720, placed at y = 152 between two bars.
    const double scale = std::min(double(outW) / w, double(outH) / h);
    int fw = std::min(outW, int(std::lround(w * scale)) & ~1);
    int fh = std::min(outH, int(std::lround(h * scale)) & ~1);
    // Both sides have to be close for the picture to be stretched: 1360 x 768 into 1280 x 720
    // gives 1274 x 720, and the 6 missing columns are within the 12 allowed.
    if (outW - fw <= outW / 100 && outH - fh <= outH / 100) {
        fw = outW;
        fh = outH;
    }
    // A very flat or narrow source could round down to 0: 2000 x 2 into 640 x 480 would be 0 lines
    // high.
    fw = std::max(fw, 2);
    fh = std::max(fh, 2);
    // Even offsets fall on whole chroma samples, which stand for 2 x 2 pixels each.
    return {((outW - fw) / 2) & ~1, ((outH - fh) / 2) & ~1, fw, fh};
}

// Black in limited-range YUV is 16 for luma and 128 for both chroma planes. The chroma height is
// rounded up, so 1081 lines have 541 chroma lines.
void fillBlack(AVFrame *f)
{
    std::memset(f->data[0], 16, size_t(f->linesize[0]) * f->height);
    std::memset(f->data[1], 128, size_t(f->linesize[1]) * ((f->height + 1) / 2));
    std::memset(f->data[2], 128, size_t(f->linesize[2]) * ((f->height + 1) / 2));
}

} // namespace

// The thread uses the connection and the scaler, so it has to end before they are freed.
FfmpegCaptureGrabber::~FfmpegCaptureGrabber()
{
    stop();
    close();
}

// Drops an earlier connection first, and each failure after connecting closes again, so that the
// object is left either open or empty. Shared memory and XFixes are optional: without the first
// the pictures come by ordinary requests, without the second the pointer is not drawn.
bool FfmpegCaptureGrabber::open(QString *error)
{
    close();
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *error = QStringLiteral("There is no X display to record: DISPLAY is not set.");
        return false;
    }
    int screenNumber = 0;
    m_conn = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() gives an object even when it fails; close() disconnects that one too.
    if (!m_conn || xcb_connection_has_error(m_conn)) {
        *error = QStringLiteral("The X display \"%1\" cannot be opened.").arg(QString::fromLocal8Bit(display));
        close();
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(m_conn);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        *error = QStringLiteral("The X display \"%1\" has no screen %2.").arg(QString::fromLocal8Bit(display)).arg(screenNumber);
        close();
        return false;
    }
    const xcb_screen_t *screen = it.data;
    m_root = screen->root;
    m_screenWidth = screen->width_in_pixels;
    m_screenHeight = screen->height_in_pixels;
    // Depth and storage differ: a screen of depth 24 is usually stored in 32 bits per pixel. The
    // drawing, the strides and the scaler below all count on 4 bytes per pixel.
    int bpp = 0;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth)
            bpp = f.data->bits_per_pixel;
    if ((screen->root_depth != 24 && screen->root_depth != 32) || bpp != 32) {
        *error = QStringLiteral("The screen's colour depth (%1 bits) cannot be recorded; 24 or 32 bits are needed.")
                     .arg(screen->root_depth);
        close();
        return false;
    }

    // The root window tells this connection when the screen changes size.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &events);

    const xcb_query_extension_reply_t *shmExt = xcb_get_extension_data(m_conn, &xcb_shm_id);
    // Room for the whole screen at 4 bytes per pixel, 8294400 bytes for 1920 x 1080, so that an
    // area of any mode fits. A failure here is no error.
    if (shmExt && shmExt->present)
        attachShm(size_t(m_screenWidth) * m_screenHeight * 4);

    const xcb_query_extension_reply_t *fixesExt = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
    if (fixesExt && fixesExt->present) {
        // XFixes wants the version agreed before its other requests are used.
        auto *v = xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 4, 0), nullptr);
        m_haveXfixes = v != nullptr;
        std::free(v);
    }
    return true;
}

// Creates a segment and attaches it on both sides, here and in the X server. The members are set
// only when both have worked; otherwise m_haveShm stays false and grabInto() takes the ordinary
// way.
bool FfmpegCaptureGrabber::attachShm(size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id == -1)
        return false;
    void *addr = shmat(id, nullptr, 0);
    if (addr != reinterpret_cast<void *>(-1)) {
        m_shmSeg = xcb_generate_id(m_conn);
        // The checked request waits for the server's answer. The server has thus attached the
        // segment, or refused, before it is marked for removal below.
        xcb_generic_error_t *e = xcb_request_check(m_conn, xcb_shm_attach_checked(m_conn, m_shmSeg, id, 0));
        if (!e) {
            m_shmAddr = static_cast<uint8_t *>(addr);
            m_shmSize = bytes;
            m_haveShm = true;
        } else {
            std::free(e);
            shmdt(addr);
        }
    }
    // Marked for removal at once: the segment goes away with the last
    // detach, even when the process is killed.
    shmctl(id, IPC_RMID, nullptr);
    return m_haveShm;
}

// May be called at any time, also twice or with nothing attached, because it clears what it tests.
void FfmpegCaptureGrabber::detachShm()
{
    if (m_haveShm && m_conn) {
        xcb_shm_detach(m_conn, m_shmSeg);
        // The detach has no reply that would push it out, so it is sent explicitly.
        xcb_flush(m_conn);
    }
    if (m_shmAddr) {
        shmdt(m_shmAddr);
        m_shmAddr = nullptr;
    }
    m_haveShm = false;
    m_shmSize = 0;
}

// Asks the server and waits for the answer. False means that the size is the same or that no
// answer came, so a caller can't tell these two apart.
bool FfmpegCaptureGrabber::readScreenSize()
{
    auto *g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_root), nullptr);
    if (!g)
        return false;
    const bool changed = g->width != m_screenWidth || g->height != m_screenHeight;
    m_screenWidth = g->width;
    m_screenHeight = g->height;
    std::free(g);
    return changed;
}

void FfmpegCaptureGrabber::followScreen()
{
    // The replies of every frame bring the events in with them: only what has
    // come is looked at, without asking the server again.
    while (xcb_generic_event_t *e = xcb_poll_for_queued_event(m_conn)) {
        // The top bit marks events sent by another client; it is masked off to compare the type
        // alone.
        if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto *c = reinterpret_cast<xcb_configure_notify_event_t *>(e);
            if (c->window == m_root) {
                m_screenWidth = c->width;
                m_screenHeight = c->height;
            }
        }
        std::free(e);
    }
}

// The segment goes first, since its detach request needs the connection. Everything is reset, so
// that open() can follow.
void FfmpegCaptureGrabber::close()
{
    detachShm();
    if (m_conn) {
        xcb_disconnect(m_conn);
        m_conn = nullptr;
    }
    m_haveXfixes = false;
    if (m_sws) {
        sws_freeContext(m_sws);
        m_sws = nullptr;
    }
}

namespace {

// The part of a rectangle that lies on a screen of w x h; empty when less
// than 2 pixels each way do.
struct Visible {
    // x1 and y1 lie just past the last pixel, so the width is x1 - x0. An area wholly off the
    // screen gives a negative difference, which counts as empty as well.
    int x0, y0, x1, y1;
    bool empty() const { return x1 - x0 < 2 || y1 - y0 < 2; }
};

Visible visiblePart(const GrabArea &area, int w, int h)
{
    // The sums are made in long long because left + width may exceed an int. On a screen 1920
    // wide, left = -100 and width = 500 give columns 0 to 400.
    return {std::max(area.left, 0), std::max(area.top, 0),
            int(std::min<long long>(w, (long long)area.left + area.width)),
            int(std::min<long long>(h, (long long)area.top + area.height))};
}

QString outsideTheScreen(const GrabArea &area, int w, int h)
{
    return QStringLiteral("The capture area (%1, %2, %3 x %4) lies outside the screen of %5 x %6 pixels.")
        .arg(area.left).arg(area.top).arg(area.width).arg(area.height).arg(w).arg(h);
}

} // namespace

bool FfmpegCaptureGrabber::validate(const GrabArea &area, QString *error)
{
    // The screen may have changed since the last look: a restart is checked
    // against the screen as it is.
    readScreenSize();
    // Modes 2 and 3 need no check of the rectangle: sourceRect() derives theirs from the screen
    // and never reads the area's own numbers.
    switch (area.mode) {
    case 0: {
        if (area.width <= 0 || area.height <= 0) {
            *error = QStringLiteral("The capture area is empty (%1 x %2 pixels).").arg(area.width).arg(area.height);
            return false;
        }
        if (visiblePart(area, m_screenWidth, m_screenHeight).empty()) {
            *error = outsideTheScreen(area, m_screenWidth, m_screenHeight);
            return false;
        }
        return true;
    }
    case 2:
    case 3:
        return true;
    default:
        *error = QStringLiteral("Capture mode %1 is not known; 0 (rectangle), 2 (around the mouse) and 3 (full screen) are.")
                     .arg(area.mode);
        return false;
    }
}

// Gives the pixels to read, in root window coordinates. px and py matter in mode 2 alone, and for
// a rectangle the caller has to make sure first that a part of it is visible.
FfmpegCaptureGrabber::Rect FfmpegCaptureGrabber::sourceRect(const GrabArea &area, int px, int py) const
{
    // Read once, so that one rectangle is worked out from one pair of values while the members may
    // change on another thread.
    const int screenW = m_screenWidth, screenH = m_screenHeight;
    if (area.mode == 3)
        return {0, 0, screenW, screenH};
    if (area.mode == 2) {
        // An output larger than the screen is cut to it, which also keeps the upper bounds of the
        // clamps from going below 0.
        const int w = std::min(m_outWidth, screenW), h = std::min(m_outHeight, screenH);
        // The area stops at the screen's edge and the pointer leaves its centre: 640 wide on a
        // screen of 1920, a pointer at 100 gives x = 0 and one at 1900 gives 1280, not 1580.
        const int x = std::clamp(px - w / 2, 0, screenW - w);
        const int y = std::clamp(py - h / 2, 0, screenH - h);
        return {x, y, w, h};
    }
    // Only the part on the screen can be read.
    const Visible v = visiblePart(area, screenW, screenH);
    return {v.x0, v.y0, v.x1 - v.x0, v.y1 - v.y0};
}

bool FfmpegCaptureGrabber::queryPointer(int *x, int *y)
{
    auto *r = xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_root), nullptr);
    if (!r)
        return false;
    *x = r->root_x;
    *y = r->root_y;
    std::free(r);
    return true;
}

// Paints into the copied picture, never onto the screen. The pointer's place comes in screen
// coordinates and is moved into the picture by taking off the corner of `src`.
void FfmpegCaptureGrabber::drawHighlight(uint8_t *image, int stride, const Rect &src, int px, int py, int radius)
{
    radius = std::clamp(radius, 4, 200);
    const int cx = px - src.x, cy = py - src.y;
    const int r2 = radius * radius;
    for (int y = std::max(0, cy - radius); y < std::min(src.h, cy + radius + 1); ++y) {
        uint8_t *row = image + size_t(y) * stride;
        const int dy = y - cy;
        for (int x = std::max(0, cx - radius); x < std::min(src.w, cx + radius + 1); ++x) {
            const int dx = x - cx;
            if (dx * dx + dy * dy > r2)
                continue;
            // A translucent yellow disc: blue down, red and green up.
            uint8_t *p = row + x * 4;
            // The bytes lie as blue, green, red. White becomes (127, 255, 255) and black (0, 127,
            // 127), so what lies under the disc stays visible.
            p[0] = uint8_t(p[0] / 2);
            p[1] = uint8_t((p[1] + 255) / 2);
            p[2] = uint8_t((p[2] + 255) / 2);
        }
    }
}

// Blends the current pointer image into the picture and cuts it at the edges. False means that the
// server gave no image; the picture is then unchanged.
bool FfmpegCaptureGrabber::drawCursor(uint8_t *image, int stride, const Rect &src, int *px, int *py)
{
    auto *r = xcb_xfixes_get_cursor_image_reply(m_conn, xcb_xfixes_get_cursor_image(m_conn), nullptr);
    if (!r)
        return false;
    *px = r->x;
    *py = r->y;
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_cursor_image(r);
    // The reported position is that of the hot spot, not of the image's corner: a pointer at 500
    // with its hot spot at 4, in a source that begins at 200, is drawn from column 296.
    const int left = r->x - r->xhot - src.x, top = r->y - r->yhot - src.y;
    for (int cy = 0; cy < r->height; ++cy) {
        const int y = top + cy;
        if (y < 0 || y >= src.h)
            continue;
        uint8_t *row = image + size_t(y) * stride;
        for (int cx = 0; cx < r->width; ++cx) {
            const int x = left + cx;
            if (x < 0 || x >= src.w)
                continue;
            const uint32_t argb = pixels[cy * r->width + cx];
            const uint32_t a = argb >> 24;
            if (!a)
                continue;
            uint8_t *p = row + x * 4;
            // Premultiplied alpha.
            p[0] = uint8_t((argb & 0xff) + p[0] * (255 - a) / 255);
            // The colour already contains its alpha, so only the background is weighted: 100 at
            // alpha 128 over 200 gives 100 + 200 * 127 / 255 = 199.
            p[1] = uint8_t(((argb >> 8) & 0xff) + p[1] * (255 - a) / 255);
            p[2] = uint8_t(((argb >> 16) & 0xff) + p[2] * (255 - a) / 255);
        }
    }
    std::free(r);
    return true;
}

// Works in a fixed order: find the source rectangle, fetch its pixels, paint highlight and
// pointer, then scale. On failure `error` is filled and the caller keeps the frame; run() tells a
// lost connection from other failures by asking the connection itself.
bool FfmpegCaptureGrabber::grabInto(const GrabArea &area, AVFrame *out, QString *error)
{
    int px = 0, py = 0;
    if (area.mode == 2 && !queryPointer(&px, &py)) {
        *error = QStringLiteral("The X display stopped answering.");
        return false;
    }
    // The screen may have shrunk since validate(), and an empty rectangle must not reach the
    // requests or the scaler.
    if (area.mode == 0 && visiblePart(area, m_screenWidth, m_screenHeight).empty()) {
        *error = outsideTheScreen(area, m_screenWidth, m_screenHeight);
        return false;
    }
    const Rect src = sourceRect(area, px, py);

    uint8_t *data = nullptr;
    void *reply = nullptr;
    // A screen grown past the shared segment needs a larger one.
    const size_t bytes = size_t(src.w) * src.h * 4;
    // The new segment is sized for the whole screen, not just this area. If it can't be had,
    // m_haveShm is false and the ordinary request below serves.
    if (m_haveShm && bytes > m_shmSize) {
        detachShm();
        attachShm(size_t(m_screenWidth) * m_screenHeight * 4);
    }
    if (m_haveShm) {
        xcb_generic_error_t *e = nullptr;
        auto *r = xcb_shm_get_image_reply(
            m_conn, xcb_shm_get_image(m_conn, m_root, int16_t(src.x), int16_t(src.y), uint16_t(src.w), uint16_t(src.h),
                                      ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_shmSeg, 0),
            &e);
        if (r) {
            data = m_shmAddr;
            std::free(r);
        } else {
            // Not reported: `data` is still null, so the same pixels are asked for again without
            // shared memory.
            std::free(e);
        }
    }
    if (!data) {
        xcb_generic_error_t *e = nullptr;
        auto *r = xcb_get_image_reply(m_conn,
                                      xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(src.x),
                                                    int16_t(src.y), uint16_t(src.w), uint16_t(src.h), ~0u),
                                      &e);
        // A reply shorter than 4 bytes per pixel would be read past its end by the drawing and the
        // scaler.
        if (!r || xcb_get_image_data_length(r) < src.w * src.h * 4) {
            *error = e ? QStringLiteral("The X server refused to give the screen's picture (X error %1).").arg(e->error_code)
                       : QStringLiteral("The X server refused to give the screen's picture.");
            std::free(e);
            std::free(r);
            // A lost connection leaves no X error to quote, so its message replaces the general
            // one.
            if (xcb_connection_has_error(m_conn))
                *error = QStringLiteral("The connection to the X display was lost.");
            return false;
        }
        // `data` points into this reply, which therefore lives until the scaling is done. With
        // shared memory `reply` stays null and the free() at the end does nothing.
        reply = r;
        data = xcb_get_image_data(r);
    }
    const int stride = src.w * 4;

    if (area.cursor || area.highlight) {
        int cx = px, cy = py;
        bool havePos = area.mode == 2;
        // The highlight goes under the pointer, so it needs the position first.
        if (area.highlight && !havePos)
            havePos = queryPointer(&cx, &cy);
        if (area.highlight && havePos)
            drawHighlight(data, stride, src, cx, cy, area.highlightRadius);
        if (area.cursor && m_haveXfixes)
            drawCursor(data, stride, src, &cx, &cy);
    }

    if (!av_frame_is_writable(out))
        av_frame_make_writable(out);
    const Fit fit = fitInto(src.w, src.h, out->width, out->height);
    // Frames are used again, so the bars would otherwise show what an earlier picture left there.
    // The black has to come before the scaling, which writes only inside the fit.
    if (fit.w != out->width || fit.h != out->height)
        fillBlack(out);
    // Gives the same context back while sizes and formats stay the same, and otherwise frees it
    // and makes a new one; the result has to replace m_sws.
    m_sws = sws_getCachedContext(m_sws, src.w, src.h, AV_PIX_FMT_BGR0, fit.w, fit.h, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool ok = m_sws != nullptr;
    if (ok) {
        const uint8_t *srcPlanes[1] = {data};
        const int srcStride[1] = {stride};
        uint8_t *dst[3] = {out->data[0] + fit.y * out->linesize[0] + fit.x,
                           out->data[1] + (fit.y / 2) * out->linesize[1] + fit.x / 2,
                           out->data[2] + (fit.y / 2) * out->linesize[2] + fit.x / 2};
        sws_scale(m_sws, srcPlanes, srcStride, 0, src.h, dst, out->linesize);
    } else {
        *error = QStringLiteral("The picture could not be scaled to the output size.");
    }
    std::free(reply);
    return ok;
}

void FfmpegCaptureGrabber::start(CaptureQueues *queues, CaptureTimeline *timeline, double fps, int outWidth,
                                 int outHeight, const GrabArea &area, ErrorSink onError, SegmentSink onSegment)
{
    // An earlier thread has to be gone before the members below are set without the lock. The
    // queues and the timeline are only pointed to and have to outlive the thread, since stop()
    // uses the queues too.
    stop();
    m_queues = queues;
    m_timeline = timeline;
    m_fps = fps;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    m_onError = std::move(onError);
    m_onSegment = std::move(onSegment);
    m_area = area;
    m_paused = false;
    m_held = false;
    m_stop = false;
    m_pushed = 0;
    m_missed = 0;
    m_totalFrames = 0;
    m_thread = std::thread([this] { run(); });
}

// Must not be called from the segment sink: that runs on the grabber thread with m_inSegment still
// true, and the wait would be for itself. When no segment is running it returns at once.
void FfmpegCaptureGrabber::pauseGrab()
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    m_held = false;
    ++m_generation;
    m_wake.notify_all();
    // A full-screen frame takes the thread tens of milliseconds; a restart
    // that came before the thread looked again would find it still in the
    // old segment, with the old area.
    m_segmentEnded.wait(lock, [this] { return !m_inSegment; });
}

// Works without a pause before it, too: the new count ends the segment under way, and the next one
// takes the new area.
void FfmpegCaptureGrabber::resumeGrab(const GrabArea &area)
{
    {
        std::lock_guard lock(m_mutex);
        m_area = area;
        m_paused = false;
        m_held = false;
        ++m_generation;
    }
    m_wake.notify_all();
}

bool FfmpegCaptureGrabber::held()
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

// Does nothing without a thread, so it can be called repeatedly. It joins, so it must not be
// called from a sink on the grabber thread.
void FfmpegCaptureGrabber::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so that the change can't fall between the thread's test and its
        // wait, where the wake-up would be lost.
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread may be waiting for a free frame instead of on m_wake.
    m_queues->frameFreed.notify_all();
    m_thread.join();
}

void FfmpegCaptureGrabber::run()
{
    const auto period = std::chrono::duration<double>(1.0 / m_fps);
    bool lost = false;
    while (!lost) {
        GrabArea area;
        uint64_t generation = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_paused || m_stop; });
            if (m_stop)
                break;
            area = m_area;
            generation = m_generation;
            m_inSegment = true;
        }
        // Numbers go on over a pause without a gap: after 48 frames at 24 fps the next segment
        // starts at frame 48, and the timeline resumes at 2.0 seconds.
        const int64_t base = m_totalFrames;
        // One before the base, so that a segment that queues nothing leaves the total as it was.
        int64_t last = base - 1;
        QString heldBy;
        const Clock::time_point segmentStart = Clock::now();
        m_timeline->resume(segmentStart, double(base) / m_fps);
        if (m_onSegment)
            m_onSegment(true);
        for (int64_t slot = 0;;) {
            // Counted from the segment's start and not from the last frame, so that small delays
            // don't add up.
            const auto due = segmentStart + std::chrono::duration_cast<Clock::duration>(period * double(slot));
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, due,
                                      [&] { return m_paused || m_stop || m_generation != generation; }))
                    break;
            }
            const Clock::time_point now = Clock::now();
            // A late thread jumps to the slot that is due now: waiting for slot 10 at 24 fps and
            // waking after 0.55 s, it takes slot 13, counts 3 as missed and goes on with 14. The
            // max() keeps rounding from giving a slot already used.
            const int64_t current =
                std::max(slot, int64_t(std::chrono::duration<double>(now - segmentStart).count() * m_fps));
            m_missed += current - slot;
            // With no free frame by the deadline, one period from now, this slot is left out and
            // the loop goes on.
            AVFrame *frame = m_queues->takeFreeFrame(now + std::chrono::duration_cast<Clock::duration>(period));
            if (frame) {
                followScreen();
                QString error;
                bool ok = grabInto(area, frame, &error);
                // The screen may have changed between the look and the grab.
                if (!ok && !xcb_connection_has_error(m_conn) && readScreenSize())
                    ok = grabInto(area, frame, &error);
                if (ok) {
                    // From here the frame belongs to the queue; a failed one goes back to the free
                    // frames instead.
                    m_queues->pushVideo(frame, base + current);
                    last = base + current;
                    ++m_pushed;
                } else {
                    m_queues->giveBack(frame);
                    if (xcb_connection_has_error(m_conn)) {
                        lost = true;
                        if (m_onError)
                            m_onError(QStringLiteral("The connection to the X display was lost."), true);
                        break;
                    }
                    // Held as at a pause, from this frame on; told once the
                    // segment has ended.
                    std::lock_guard lock(m_mutex);
                    m_paused = true;
                    m_held = true;
                    ++m_generation;
                    heldBy = error;
                    break;
                }
            }
            slot = current + 1;
        }
        m_timeline->pause();
        // Set before the sink is called, so that framesInFile() already includes this segment
        // there.
        m_totalFrames = last + 1;
        if (m_onSegment)
            m_onSegment(false);
        {
            std::lock_guard lock(m_mutex);
            m_inSegment = false;
        }
        m_segmentEnded.notify_all();
        // m_inSegment is false by now, so a sink that calls pauseGrab() or resumeGrab() from here
        // doesn't wait for its own thread.
        if (!heldBy.isEmpty() && m_onError)
            m_onError(heldBy, false);
    }
    m_timeline->pause();
}
