#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class RecordingHost;
class RecordingSession;

// The main window's side of a recording: the checks before it, the
// five-second countdown, and the Stop sequence. Capture itself runs in the
// recording session of the options window.
class RecordingController : public QObject {
    Q_OBJECT
public:
    // `session` gives the options window's procedures (loading the window if
    // needed); `startCapture` runs its capture start with the window's options.
    RecordingController(RecordingHost &host, std::function<RecordingSession &()> session,
                        std::function<void()> startCapture, QObject *parent = nullptr);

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
    RecordingHost &m_host;
    std::function<RecordingSession &()> m_session;
    std::function<void()> m_startCapture;
    bool m_stopping = false;
};
