#include "RecordingController.h"

#include "RecordingHost.h"
#include "core/DataFolder.h"
#include "core/ProgramFolder.h"
#include "core/ProgramState.h"
#include "core/Units.h"
#include "platform/widgets/MessageBox.h"
#include "platform/x11/WindowHelpers.h"

#include <QFile>
#include <QTimer>

RecordingController::RecordingController(RecordingHost &host, CaptureProcedures capture, QObject *parent)
    : QObject(parent), countDown_tmr2(new QTimer(this)), m_host(host), m_capture(std::move(capture))
{
    countDown_tmr2->setObjectName(QStringLiteral("countDown_tmr2"));
    countDown_tmr2->setInterval(1000);
    // Five ticks make the five seconds; a coarse timer may drift a quarter of one.
    countDown_tmr2->setTimerType(Qt::PreciseTimer);
    connect(countDown_tmr2, &QTimer::timeout, this, &RecordingController::countDown_tmr2_Timer);
}

void RecordingController::GoRecord()
{
    ProgramState &state = m_host.programState();
    MainWindowFields &fields = m_host.mainFields();
    fields.asf_name_lb = QStringLiteral("no_video");
    m_host.center_form();

    if (fields.ppt_txt == u"no") {
        m_host.messages().MsgBox(m_host.mainWindow(),
                                 QStringLiteral("Please click Open button to load your slides before recording!"),
                                 MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Vantorel"));
        return;
    }

    // Without a microphone the level reads 0 and asking to adjust it leads
    // nowhere; the presenter decides instead whether a silent video will do.
    if (const QString missing = m_host.microphoneMissing(); !missing.isEmpty()) {
        const MsgResult answer = m_host.messages().MsgBox(m_host.mainWindow(), noMicrophoneQuestion(missing),
                                                          MsgButtons::YesNo, MsgIcon::Exclamation,
                                                          QStringLiteral("Vantorel"), MsgResult::No);
        if (answer != MsgResult::Yes)
            return;
    } else if (leadingNumber(m_host.micLevelCaption()) < 90) {
        const MsgResult answer = m_host.messages().MsgBox(
            m_host.mainWindow(),
            QStringLiteral("Microphone level is low!\rWould you like to adjust the audio level before recording?"),
            MsgButtons::YesNo, MsgIcon::Exclamation, QStringLiteral("Vantorel"), MsgResult::No);
        if (answer == MsgResult::Yes) {
            m_host.showMicWindow();
            return;
        }
    }

    state.CurrentSlide = QStringLiteral("1");
    m_host.setSlideCaption(QStringLiteral("Slide ") + state.CurrentSlide + u'/' + state.SlideCount);
    m_host.LoadSlide();
    SetMinimizeButton(m_host.windowSystem(), m_host.mainWindow(), false);
    state.SlideTimeEntries.clear();
    deleteWMV();
    countDown();
    m_host.setCountdownVisible(true);
    m_host.setCountdownPicture(programFile(QStringLiteral("5s.gif")));
}

void RecordingController::deleteWMV()
{
    ProgramState &state = m_host.programState();
    state.DataFolder = DataFolderRules::dataFolderPath();
    DataFolderRules::deleteMatching(state.DataFolder, {QStringLiteral("MyZip.zip")});
    DataFolderRules::deleteMatching(state.DataFolder, {QStringLiteral("*.wmv")});
}

void RecordingController::countDown()
{
    CountdownValue = 5;
    m_host.setCountdownVisible(true);
    countDown_tmr2->start();
}

void RecordingController::countDown_tmr2_Timer()
{
    CountdownValue -= 1;
    CountdownImage = QString::number(CountdownValue) + QStringLiteral("s.gif");
    if (CountdownValue >= 1) {
        m_host.beep(900, 200);
        m_host.setCountdownPicture(programFile(CountdownImage));
    } else {
        m_host.setCountdownPicture(programFile(QStringLiteral("records.gif")));
    }
    if (CountdownValue == 0) {
        countDown_tmr2->stop();
        m_host.setChangeBackgroundVisible(false);
        const QString error = m_capture.StartRec();
        if (!error.isEmpty())
            captureDidNotStart(error);
    }
}

void RecordingController::captureDidNotStart(const QString &why)
{
    // Nothing is being recorded: the presenter hears so at once, and the
    // window is as before the countdown.
    m_host.setCountdownVisible(false);
    m_host.setChangeBackgroundVisible(true);
    SetMinimizeButton(m_host.windowSystem(), m_host.mainWindow(), true);
    m_host.messages().MsgBox(m_host.mainWindow(), QStringLiteral("The recording could not start.\r\r") + why,
                             MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Vantorel"));
}

bool RecordingController::addVersion()
{
    QFile f(m_host.programState().DataFolder + QStringLiteral("/version.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = m_host.versionText().toLocal8Bit() + "\r\n";
    return f.write(line) == line.size();
}

void RecordingController::toolbar_stop()
{
    // One Stop runs once, even when a second one arrives while the first
    // lets the window paint.
    if (m_stopping)
        return;
    // Paused, Stop waits for Resume; but a Resume that fails would leave the
    // take with no way to be saved.
    const QString &state = m_host.programState().RecordState;
    const bool stuck = state == RecordStates::Pause && m_capture.resumeFailed && m_capture.resumeFailed();
    if (state != RecordStates::Record && !stuck)
        return;
    runStop();
}

QString RecordingController::recordingStopped(const QString &reason)
{
    return QStringLiteral("The recording stopped: ") + reason;
}

QString RecordingController::soundMissing(const QString &reason)
{
    return QStringLiteral("The sound is missing from the recording from now on; the picture is still being "
                          "recorded.\r\r")
           + reason;
}

void RecordingController::captureFailed(const QString &reason)
{
    const QString &state = m_host.programState().RecordState;
    if (m_stopping || state == RecordStates::Stop)
        return;
    m_host.messages().MsgBox(m_host.mainWindow(), recordingStopped(reason), MsgButtons::OK, MsgIcon::Exclamation,
                             QStringLiteral("Vantorel"));
    // A Stop of the presenter's that came in while the message was up has
    // already saved the recording.
    if (m_stopping || m_host.programState().RecordState == RecordStates::Stop)
        return;
    runStop();
}

void RecordingController::soundLost(const QString &reason)
{
    if (m_host.programState().RecordState == RecordStates::Stop)
        return;
    m_host.messages().MsgBox(m_host.mainWindow(), soundMissing(reason), MsgButtons::OK, MsgIcon::Exclamation,
                             QStringLiteral("Vantorel"));
}

void RecordingController::runStop()
{
    m_stopping = true;
    if (m_capture.stopClock)
        m_capture.stopClock();
    m_host.setCountdownVisible(false);
    m_host.setStatusPanel(1, QStringLiteral("Wait..."));
    m_host.yield();
    m_host.yield();
    m_host.programState().DataFolder = DataFolderRules::dataFolderPath();
    // Neither the timing log nor the version file may keep the capture from
    // stopping: without them the package holds the video and the slides.
    m_host.XMLSlideFinish();
    addVersion();
    m_capture.StopRec();
    m_host.yield();
    m_host.setChangeBackgroundVisible(true);
    SetMinimizeButton(m_host.windowSystem(), m_host.mainWindow(), true);
    m_stopping = false;
}
