#pragma once

#include "audio/WaveInRecorder.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MessageBoxes;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

// "Microphone Level": the presenter picks the wave-in device, the line it
// records from and that line's volume. lblVolPer carries the volume in per
// cent to the recording check, which reads it without showing the window.
//
// Constructing the window is loading it: the load steps run at once (first
// device, its current line, the line's volume shown; nothing is written).
// "Close" only hides it; closing it from its frame asks its holder to unload
// it (unloadRequested), so that the next use loads it afresh.
class mic_frm : public QWidget {
    Q_OBJECT

public:
    mic_frm(Mixer &mixer, WaveIn &waveIn, MessageBoxes &messages, QWidget *owner = nullptr);
    ~mic_frm() override;

    // Shows the window modally over `owner` and returns once it is hidden or
    // closed. `owner` (here and in the constructor) only places the window
    // and its messages over it: the window's holder keeps ownership.
    void ShowModal(QWidget *owner);

    QLabel *Label1 = nullptr;
    QComboBox *cboDev = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cboRecLine = nullptr;
    QLabel *Label3 = nullptr;
    QSlider *sldVol = nullptr;
    QLabel *lblVolPer = nullptr;
    QPushButton *Command1 = nullptr;

    WaveInRecorder *clsRecorder() const { return m_recorder.get(); }

    // Why there is no microphone to record from ("No microphone was found."
    // or "The sound server does not answer."); empty when there is one. The
    // window looks at the sound server's devices afresh first (see
    // refreshDevices), so that the level and the device it gives are those
    // of now.
    QString microphoneMissing();
    static QString noMicrophone() { return QStringLiteral("No microphone was found."); }
    static QString noAnswer() { return QStringLiteral("The sound server does not answer."); }

    // "37%" for a slider value: the fraction cut off, never rounded up, so a
    // level just under 90 per cent never reads 90.
    static QString volumePercent(qint64 value, int maximum);

signals:
    // Emitted from the close handler: connect it queued, so that the window
    // is destroyed after its own event has returned.
    void unloadRequested();
    void hidden();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void cboDev_Click();
    void cboRecLine_Click();
    void sldVol_Change();
    void Command1_Click();

private:
    void Form_Load();
    void fillDevices(const QStringList &names, int position);
    void refreshDevices();
    QStringList deviceNames();
    void showNoLine(bool noDevice);
    QWidget *messageParent();

    MessageBoxes &m_messages;
    QPointer<QWidget> m_owner; // the window it shows over; not its QObject parent
    std::unique_ptr<WaveInRecorder> m_recorder;
};
