#pragma once

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class CaptureOptionsFields;
class ScreenCapture;
class RecordingHost;

// The options that a capture start reads from the recording-options window.
struct CaptureOptionValues {
    QString txtfps = QStringLiteral("24");
    QString bitrate_txt = QStringLiteral("700");
    bool capturecursor = true;
    bool highlightCursor = false;
};

// Capture start, pause, resume and stop, the clock and the Move toggle: the
// procedures of the recording-options window, on the fields that outlive it.
class RecordingSession {
public:
    using Clock = std::function<QDateTime()>;

    RecordingSession(CaptureOptionsFields &fields, RecordingHost &host, Clock now = {});
    ~RecordingSession();
    RecordingSession(const RecordingSession &) = delete;
    RecordingSession &operator=(const RecordingSession &) = delete;

    // Each returns what the capture engine reported, empty when it went well.
    // A resume that fails tells the presenter why; the clock stays stopped.
    QString StartRec(const CaptureOptionValues &options);
    QString PauseRec();
    QString ResumeRec();
    // Stops the clock and the capture, then packs and saves the recording.
    void StopRec();
    void StopMoveForm();

    // The clock's tick: ElapsedTime and status panel 4.
    void Timer2_Timer();

    // The clock (the fields' Timer2) is running.
    bool clockRunning() const;
    // The capture ended on its own: the clock stops where it is.
    void stopClock();

    // What the presenter is told when the capture can't go on after a pause.
    static QString couldNotGoOn(const QString &reason);

    // The capture could not go on (a restart it refused, or the picture it
    // could not take): the recording is paused as by Pause, and the presenter
    // is told why; Stop saves what it holds, Resume tries again on the stage.
    // `pauseBegins`: the paused time starts now, rather than at a pause
    // already under way.
    static void holdAfterFailure(CaptureOptionsFields &fields, RecordingHost &host, const QString &reason,
                                 bool pauseBegins, const QDateTime &now);
    // The engine paused itself mid-recording.
    void capturePausedOnItsOwn(const QString &reason);
    // The stage may have moved on the screen (the screen changed size under
    // the window): while it is recorded, the capture follows it.
    void followStage();

    // The frame rates the options window steps through; a capture start
    // refuses any other, in the window's own range.
    static constexpr int LowestFrameRate = 12;
    static constexpr int HighestFrameRate = 50;
    static QString frameRateRefused(float frameRate);

    // The engine records the stage's rectangle on the screen.
    static void aimAtStage(ScreenCapture &engine, const QRect &stage);

    // "hh:mm:ss" of a duration; hours count within a day.
    static QString clockText(qint64 seconds);
    // n characters from a-z, A-Z, 0-9.
    static QString RandomString(int n);

private:
    CaptureOptionsFields &m_fields;
    RecordingHost &m_host;
    Clock m_now;
    QMetaObject::Connection m_tick;
};
