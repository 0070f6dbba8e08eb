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
    };

    RecordingController(RecordingHost &host, CaptureProcedures capture, QObject *parent = nullptr);

    void toolbar_record();
    void GoRecord();
    void countDown();
    void countDown_tmr2_Timer();
    void toolbar_stop();
    void deleteWMV();
    // False when version.txt could not be written.
    bool addVersion();

    int CountdownValue = 0;
    QString CountdownImage;
    QTimer *countDown_tmr2;

    bool stopping() const { return m_stopping; }

private:
    void captureDidNotStart(const QString &why);

    RecordingHost &m_host;
    CaptureProcedures m_capture;
    bool m_stopping = false;
};
