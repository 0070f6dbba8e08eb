#pragma once

#include "platform/capture/ScreenCapture.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <memory>

class MessageBoxes;
class RecordingSession;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The recording's fields that live for the whole run, whether the options
// window is loaded or not: Cancel unloads the window (its controls go back to
// their design values) but must not end a paused recording or its clock.
// The main window keeps one and hands it to every load of the window.
class CaptureOptionsFields {
public:
    explicit CaptureOptionsFields(ScreenCaptureFactory factory) : m_factory(std::move(factory))
    {
        Timer2.setObjectName(QStringLiteral("Timer2"));
        Timer2.setInterval(50);
    }

    // The capture object, created on first use; the same one records every
    // recording of the run. When none can be made (the capture module missing
    // or broken) a stand-in takes its place, whose every start fails with the
    // reason.
    ScreenCapture &CaptureEngine();
    bool hasCaptureEngine() const { return m_engine != nullptr; }

    QDateTime RecordStartTime;
    QDateTime PauseStartTime;
    QDateTime ResumeTime;
    // The recording's times are kept to the millisecond and only shown to
    // the second: pauses counted in whole seconds would add up their
    // roundings, and the clock would drift from the video.
    qint64 PausedTotal = 0; // milliseconds
    bool MoveLocked = false;
    // The last start after a pause could not run the capture again: the
    // recording stays paused, and Stop saves what it holds.
    bool resumeFailed = false;

    // A pause begins, and ends with the capture running again: the paused
    // time leaves the elapsed time.
    void startPause(const QDateTime &now) { PauseStartTime = now; }
    void endPause(const QDateTime &now)
    {
        ResumeTime = now;
        PausedTotal += PauseStartTime.msecsTo(ResumeTime);
    }

    // The recording's 50 ms clock. It belongs here rather than to the window,
    // so that unloading the window mid-recording leaves it running; capture
    // start, pause, resume, screen mode and stop switch it.
    QTimer Timer2;

private:
    ScreenCaptureFactory m_factory;
    std::unique_ptr<ScreenCapture> m_engine;
};

// Up-down buttons beside a text box; the window relies only on their clicks.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    UpDownButtons(const QString &what, QWidget *parent);
    QToolButton *up;
    QToolButton *down;
signals:
    void UpClick();
    void DownClick();
};

// A small clickable help icon.
class HelpIcon : public QLabel {
    Q_OBJECT
public:
    HelpIcon(const QString &accessibleName, QWidget *parent);
signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// "Recording Options": frame rate, bit rate, cursor capture and highlight,
// read by the next capture start. OK hides the window and keeps the values;
// Cancel (or the close box) asks the holder to unload it, so that the next
// reference brings back the design values.
//
// The holder connects unloadRequested() with Qt::QueuedConnection and
// unloads its DefaultInstance there: the window must not be destroyed inside
// its own handler.
class CaptureOptions_frm : public QDialog {
    Q_OBJECT
public:
    CaptureOptions_frm(CaptureOptionsFields &fields, MessageBoxes &messages, QWidget *parent = nullptr);

    // The capture object and the time fields of the recording.
    ScreenCapture &CaptureEngine() { return m_fields.CaptureEngine(); }
    CaptureOptionsFields &fields() { return m_fields; }

    QGroupBox *Frame1;
    QLabel *Label2;
    QLineEdit *txtfps;
    UpDownButtons *UpDown1;
    HelpIcon *Picture6;
    QLabel *Label1;
    QLineEdit *bitrate_txt;
    UpDownButtons *UpDown2;
    HelpIcon *Picture1;
    QCheckBox *capturecursor_chk;
    QCheckBox *highlightCursor_chk;
    HelpIcon *Picture4;
    QPushButton *Command1;
    QPushButton *Command2;
    QLabel *VideoCodecsLabel;
    QComboBox *VideoCodecs_cmb;
    // The recording's clock, which the fields own.
    QTimer *Timer2;

    // The recording's procedures of this window, on the session that outlives
    // it. StartRec returns what the capture engine reported, empty when the
    // capture runs.
    void setRecordingSession(RecordingSession *session) { m_session = session; }
    QString StartRec();
    void PauseRec();
    // False when the capture could not go on (the presenter has been told).
    bool ResumeRec();
    void StopRec();

    static const QString FrameRateHelp;
    static const QString BitRateHelp;
    static const QString MouseCursorHelp;

public slots:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void UpDown1_DownClick();
    void UpDown1_UpClick();
    void UpDown2_DownClick();
    void UpDown2_UpClick();
    void Picture6_Click();
    void Picture1_Click();
    void Picture4_Click();

    void reject() override;

signals:
    void unloadRequested();

private:
    CaptureOptionsFields &m_fields;
    MessageBoxes &m_messages;
    RecordingSession *m_session = nullptr;
};
