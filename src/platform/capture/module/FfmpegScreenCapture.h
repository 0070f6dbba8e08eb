#pragma once

#include "platform/capture/ScreenCapture.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

class QObject;

// The capture component on FFmpeg: an X11 grabber thread and a PulseAudio
// sound input feed an encoder thread that writes WMV2 and WMA v2 into an ASF
// file (see FfmpegCapture*.h for the pieces and their lock order).
//
// A recording that fails on its own completes its file on the encoder
// thread, then is ended on the thread that started it, where onFailure is
// told; a StopCapture that comes first ends it instead and returns the
// reason, and onFailure is then not told.
class FfmpegScreenCapture : public ScreenCapture {
public:
    FfmpegScreenCapture();
    ~FfmpegScreenCapture() override;

    void StartCapture() override;
    void PauseCapture() override;
    void StopCapture() override;

    int32_t VideoCodecCount() override;
    QString VideoCodecName(int32_t i) override;
    int32_t AudioDeviceCount() override;
    QString AudioDeviceName(int32_t i) override;
    int32_t AudioLineCount() override;
    QString AudioLineName(int32_t i) override;

    QString lastError() const override;

    // What the last (or running) recording did, for measurements.
    struct Figures {
        int64_t framesGrabbed = 0;  // pictures taken from the screen
        int64_t slotsMissed = 0;    // frame times that came and went without a picture
        int64_t framesEncoded = 0;  // frames in the file, repeats included
        int64_t framesRepeated = 0; // a late picture's slot filled with the previous one
        int64_t soundSamples = 0;   // samples in the file
        int64_t silenceSamples = 0; // of which inserted silence
        int64_t droppedSamples = 0; // sound dropped to stay in step
        int64_t compensationSamples = 0; // added (+) or taken out (-) by resampling
        bool hasSound = false;
        QString soundSource;
    };
    Figures figures() const;

private:
    struct Session;
    enum class State { Idle, Recording, Paused };

    void setError(const QString &text);
    void clearError();
    bool startNew(QString *error);
    QString endSession(); // with the control mutex held
    void endFailedSession(uint64_t id);
    void tellSoundLost(uint64_t id, const QString &reason);
    void pauseHeldSession(uint64_t id, const QString &reason);
    void refreshSources();
    Figures currentFigures() const;

    mutable std::mutex m_errorMutex;
    QString m_lastError;
    mutable std::mutex m_controlMutex;
    State m_state = State::Idle;
    std::unique_ptr<Session> m_session;
    uint64_t m_sessions = 0;
    bool m_endedByFailure = false; // the last recording ended on its own
    Figures m_lastFigures;
    // Lives in the thread that started the capture; what the engine's threads
    // tell that thread is posted to it.
    QObject *m_notifier = nullptr;

    QStringList m_codecs;
    bool m_codecsRead = false;
    QStringList m_sources;
    QStringList m_ports;
    bool m_sourcesRead = false;
};
