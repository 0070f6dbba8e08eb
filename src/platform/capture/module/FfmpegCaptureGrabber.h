#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct AVFrame;
struct SwsContext;
struct xcb_connection_t;
class CaptureQueues;
class CaptureTimeline;

// What the grabber takes from the screen; the area properties of the
// capture component.
struct GrabArea {
    int mode = 0; // 0 rectangle, 2 around the mouse, 3 full screen
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool cursor = true;
    bool highlight = false;
    int highlightRadius = 35;
};

// The grabber thread: takes the screen on a steady clock, draws the pointer
// into the picture, scales it into a YUV frame of the output size and hands
// it to the encoder with its frame number. A frame that comes late leaves a
// gap in the numbers, which the encoder fills with the previous picture.
// The screen's size is followed as it changes (a projector plugged in, a new
// resolution): the full screen is the screen as it is now, the area around
// the mouse stays on it, and a rectangle is cut to it.
// A display that is gone (the X server ended or dropped the connection) ends
// the thread, told through the error sink as fatal. A picture that can't be
// taken even at the screen's current size (the rectangle has left the
// screen) holds the grabber: the segment ends as at a pause, told through
// the error sink as not fatal, and a restart goes on.
class FfmpegCaptureGrabber {
public:
    FfmpegCaptureGrabber() = default;
    ~FfmpegCaptureGrabber();
    FfmpegCaptureGrabber(const FfmpegCaptureGrabber &) = delete;
    FfmpegCaptureGrabber &operator=(const FfmpegCaptureGrabber &) = delete;

    // Connects to the X display of DISPLAY.
    bool open(QString *error);
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

    // Whether `area` can be taken from the screen at its size of now.
    bool validate(const GrabArea &area, QString *error);

    using ErrorSink = std::function<void(const QString &, bool fatal)>;
    // Told on the grabber thread when a segment of the timeline begins (true)
    // and ends (false), after the timeline has moved.
    using SegmentSink = std::function<void(bool running)>;
    void start(CaptureQueues *queues, CaptureTimeline *timeline, double fps, int outWidth,
               int outHeight, const GrabArea &area, ErrorSink onError, SegmentSink onSegment);
    // Returns once the frame being taken (if any) is in the queue and the
    // segment has ended: nothing is taken from the screen after it.
    void pauseGrab();
    // The next segment takes `area`, also when the pause before it came while
    // a frame was being taken.
    void resumeGrab(const GrabArea &area);
    // Ends the thread; the timeline is paused afterwards.
    void stop();
    // The grabber has held itself after a picture that could not be taken;
    // the next pause or restart ends the hold.
    bool held();

    int64_t framesPushed() const { return m_pushed; }
    int64_t slotsMissed() const { return m_missed; }
    int64_t framesInFile() const { return m_totalFrames; }

    // Takes one picture of `area` into `out` (YUV 4:2:0 of the output size).
    bool grabInto(const GrabArea &area, AVFrame *out, QString *error);

private:
    void run();
    struct Rect {
        int x, y, w, h;
    };
    Rect sourceRect(const GrabArea &area, int pointerX, int pointerY) const;
    // The screen's size from the server; true when it changed.
    bool readScreenSize();
    // Takes the size changes the server has told since the last look.
    void followScreen();
    bool attachShm(size_t bytes);
    void detachShm();
    bool queryPointer(int *x, int *y);
    void drawHighlight(uint8_t *image, int stride, const Rect &src, int px, int py, int radius);
    bool drawCursor(uint8_t *image, int stride, const Rect &src, int *px, int *py);
    void close();

    xcb_connection_t *m_conn = nullptr;
    uint32_t m_root = 0;
    // Written by the thread that asks the server, read by both.
    std::atomic<int> m_screenWidth{0};
    std::atomic<int> m_screenHeight{0};
    bool m_haveShm = false;
    bool m_haveXfixes = false;
    uint32_t m_shmSeg = 0;
    uint8_t *m_shmAddr = nullptr;
    size_t m_shmSize = 0;
    SwsContext *m_sws = nullptr;

    CaptureQueues *m_queues = nullptr;
    CaptureTimeline *m_timeline = nullptr;
    double m_fps = 24.0;
    int m_outWidth = 0;
    int m_outHeight = 0;
    ErrorSink m_onError;
    SegmentSink m_onSegment;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_segmentEnded;
    GrabArea m_area;
    bool m_paused = false;
    bool m_held = false; // paused by a picture that could not be taken
    bool m_stop = false;
    bool m_inSegment = false;
    // Counts every pause and restart; a segment ends as soon as it differs
    // from the count its area was taken at.
    uint64_t m_generation = 0;

    std::atomic<int64_t> m_pushed{0};
    std::atomic<int64_t> m_missed{0};
    std::atomic<int64_t> m_totalFrames{0};
};
