#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class CaptureOptionsFields;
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

    // Each returns what the capture engine reported, empty when it went well.
    QString StartRec(const CaptureOptionValues &options);
    QString PauseRec();
    QString ResumeRec();
    // Stops the capture, then packs and saves the recording.
    void StopRec();
    void StopMoveForm();

    // The clock's tick: ElapsedTime and status panel 4.
    void Timer2_Timer();

    // Whether the clock should tick (capture running).
    bool clockRunning() const { return m_clockRunning; }

    // "hh:mm:ss" of a duration; hours count within a day.
    static QString clockText(qint64 seconds);
    // n characters from a-z, A-Z, 0-9.
    static QString RandomString(int n);

private:
    CaptureOptionsFields &m_fields;
    RecordingHost &m_host;
    Clock m_now;
    bool m_clockRunning = false;
};
