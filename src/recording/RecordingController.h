#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class RecordingHost;

// The main window's side of a recording: the checks before it, the
// five-second countdown, and the Stop sequence. Capture itself runs in the
// recording session of the options window.
class RecordingController : public QObject {
    Q_OBJECT
public:
    // The options window's capture start (what the engine reported, empty
    // when the capture runs) and stop, loading the window when needed.
    struct CaptureProcedures {
        std::function<QString()> StartRec;
        std::function<void()> StopRec;
        // The clock stopped at once when Stop begins, so that the time the
        // presenter stopped at is the one kept while the files are written.
        std::function<void()> stopClock;
        // The last Resume failed: Stop is then allowed while paused.
        std::function<bool()> resumeFailed;
    };

    RecordingController(RecordingHost &host, CaptureProcedures capture, QObject *parent = nullptr);

    void GoRecord();
    void countDown();
    void countDown_tmr2_Timer();
    void toolbar_stop();
    // The capture ended on its own: the presenter is told why, then the Stop
    // sequence runs as for a Stop of the presenter's, so that what was
    // recorded can be saved. The caller has stopped the clock.
    void captureFailed(const QString &reason);
    // The sound went missing mid-recording; the picture goes on.
    void soundLost(const QString &reason);
    void deleteWMV();
    // False when version.txt could not be written.
    bool addVersion();

    int CountdownValue = 0;
    QString CountdownImage;
    QTimer *countDown_tmr2;

    bool stopping() const { return m_stopping; }

    static QString recordingStopped(const QString &reason);
    static QString soundMissing(const QString &reason);
    // "No microphone was found. Record without sound?"
    static QString noMicrophoneQuestion(const QString &why = QStringLiteral("No microphone was found."))
    {
        return why + QStringLiteral(" Record without sound?");
    }

private:
    void captureDidNotStart(const QString &why);
    void runStop();

    RecordingHost &m_host;
    CaptureProcedures m_capture;
    bool m_stopping = false;
};
