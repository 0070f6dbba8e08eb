#pragma once

#include "platform/capture/ScreenCapture.h"

#include <QList>
#include <QStringList>

// Keeps every call and the properties in force at each start instead of
// recording; the lists come from its fields. failWhileRecording(),
// pauseOnItsOwn() and loseSound() play what the engine tells of a recording
// that fails, pauses or loses its sound on its own.
class FakeScreenCapture : public ScreenCapture {
public:
    struct Start {
        int32_t CaptureMode, CaptureLeft, CaptureTop, CaptureWidth, CaptureHeight;
        float FrameRate;
        int32_t VideoBitRate;
        bool CaptureCursor, HighlightCursor;
        int32_t HighlightSetting, OutputWidth, OutputHeight;
        QString OutputFile, AudioSource;
    };

    QStringList calls; // "StartCapture", "PauseCapture", "StopCapture", "VideoCodecCount", ...
    QList<Start> starts;
    QStringList codecs{QStringLiteral("Windows Media Video 8"), QStringLiteral("Microsoft Video 1")};
    QStringList devices{QStringLiteral("test_microphone")};
    QStringList lines{QStringLiteral("Microphone")};
    QString error; // what lastError() answers

    void StartCapture() override
    {
        calls << QStringLiteral("StartCapture");
        starts << Start{CaptureMode, CaptureLeft, CaptureTop, CaptureWidth, CaptureHeight, FrameRate, VideoBitRate,
                        CaptureCursor, HighlightCursor, HighlightSetting, OutputWidth, OutputHeight, OutputFile,
                        AudioSource};
    }
    void PauseCapture() override { calls << QStringLiteral("PauseCapture"); }
    void StopCapture() override { calls << QStringLiteral("StopCapture"); }

    int32_t VideoCodecCount() override
    {
        calls << QStringLiteral("VideoCodecCount");
        return int32_t(codecs.size());
    }
    QString VideoCodecName(int32_t i) override { return codecs.value(i); }
    int32_t AudioDeviceCount() override
    {
        calls << QStringLiteral("AudioDeviceCount");
        return int32_t(devices.size());
    }
    QString AudioDeviceName(int32_t i) override { return devices.value(i); }
    int32_t AudioLineCount() override
    {
        calls << QStringLiteral("AudioLineCount");
        return int32_t(lines.size());
    }
    QString AudioLineName(int32_t i) override { return lines.value(i); }
    QString lastError() const override { return error; }

    // The recording failed on its own: the engine has stopped, its reason
    // stays in lastError(), and onFailure is told.
    void failWhileRecording(const QString &reason)
    {
        calls << QStringLiteral("failed");
        error = reason;
        if (onFailure)
            onFailure(reason);
    }
    // The picture could not be taken: the engine has paused itself.
    void pauseOnItsOwn(const QString &reason)
    {
        calls << QStringLiteral("paused");
        error = reason;
        if (onPaused)
            onPaused(reason);
    }
    void loseSound(const QString &reason)
    {
        calls << QStringLiteral("sound lost");
        if (onSoundLost)
            onSoundLost(reason);
    }
};
