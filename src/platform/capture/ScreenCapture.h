#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The screen-capture component: records a screen area and the microphone into
// a Windows Media file. One object serves every recording of a run.
//
// The properties are read at StartCapture: a start after StopCapture (or the
// first one) begins a new file in OutputFile; a start after PauseCapture
// continues the same file, taking the area properties (CaptureMode and the
// rectangle, CaptureCursor, HighlightCursor) afresh and keeping the rest.
// When StopCapture returns the file is complete.
//
// The methods never throw. A failing call leaves the reason in lastError()
// (empty after a call that succeeded) and the object usable.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // 0 the rectangle below, 2 an area of the output size around the mouse,
    // 3 the full screen.
    int32_t CaptureMode = 0;
    int32_t CaptureLeft = 0;
    int32_t CaptureTop = 0;
    int32_t CaptureWidth = 0;
    int32_t CaptureHeight = 0;
    float FrameRate = 24.0f;        // frames per second
    int32_t VideoBitRate = 700000;  // bits per second
    bool CaptureCursor = true;      // draw the pointer into the picture
    bool HighlightCursor = false;   // a ring around the pointer
    int32_t HighlightSetting = 35;  // radius of that ring, in screen pixels
    int32_t OutputWidth = 746;
    int32_t OutputHeight = 420;
    QString OutputFile;

    // The PulseAudio source recorded as the sound track; empty for the
    // server's default source. When no input source exists the video has no
    // sound track.
    QString AudioSource;

    virtual void StartCapture() = 0;
    virtual void PauseCapture() = 0;
    virtual void StopCapture() = 0;

    virtual int32_t VideoCodecCount() = 0;
    virtual QString VideoCodecName(int32_t i) = 0;
    virtual int32_t AudioDeviceCount() = 0;
    virtual QString AudioDeviceName(int32_t i) = 0;
    // The ports of the source that would be recorded (AudioSource, or the default).
    virtual int32_t AudioLineCount() = 0;
    virtual QString AudioLineName(int32_t i) = 0;

    // Why the last call failed, in words a presenter can read; empty when it
    // succeeded. A failure while recording (the disk filling up) shows here too.
    virtual QString lastError() const = 0;

    // Told on the thread that started the capture (the UI thread), once, soon
    // after the recording fails on its own (no space left, a write error, the
    // display lost, an encoder error). By then the engine has stopped and the
    // file is complete up to the failure; the argument is what lastError()
    // answers. Not called for a failure of a call (StartCapture, StopCapture).
    // A StopCapture that comes before it is told ends the recording itself and
    // leaves the reason in lastError(); onFailure is then not called. After the
    // engine has stopped on its own, StopCapture does nothing and lastError()
    // keeps the reason.
    std::function<void(const QString &reason)> onFailure;

    // Told on the UI thread soon after the picture could not be taken on its
    // own, even at the screen's size of now (the capture rectangle has left a
    // screen that changed size). The engine has paused as PauseCapture does:
    // the file holds everything up to that frame, and a StartCapture, with the
    // area set afresh, goes on in it. The argument is what lastError() answers.
    // Not told when a PauseCapture or StopCapture came first.
    std::function<void(const QString &reason)> onPaused;

    // Told on the UI thread, once per recording, when the sound source is lost
    // while recording (the sound server stopped or restarted): the picture goes
    // on and the sound track is silent from then on. lastError() gives the
    // same reason until the next call.
    std::function<void(const QString &reason)> onSoundLost;
};

using ScreenCaptureFactory = std::function<std::unique_ptr<ScreenCapture>()>;

// The component on FFmpeg, X11 and PulseAudio.
std::unique_ptr<ScreenCapture> createFfmpegScreenCapture();
