#include "ScreenRecordingMode.h"

#include "CaptureOptions_frm.h"
#include "RecordingHost.h"
#include "RecordingSession.h"
#include "cRegHotKey.h"
#include "core/ProgramState.h"
#include "platform/widgets/MessageBox.h"
#include "platform/x11/WindowHelpers.h"

#include <QWidget>

const QString ScreenRecordingMode::NotRecordingMessage =
    QStringLiteral("Please start recording first, before using Screen Recording Mode");
const QString ScreenRecordingMode::NoHotKeyMessage =
    QStringLiteral("Ctrl+R could not be set up to bring you back from Screen Recording Mode, "
                   "so screen recording cannot start. Another program may be using Ctrl+R.");

ScreenRecordingMode::ScreenRecordingMode(CaptureOptionsFields &fields, RecordingHost &host, Hooks hooks, Clock now)
    : m_fields(fields), m_host(host), m_hooks(std::move(hooks)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

void ScreenRecordingMode::Start_full()
{
    // Only a running recording can leave the stage: not while paused, not
    // during the countdown.
    if (m_host.programState().RecordState != RecordStates::Record) {
        m_host.messages().MsgBox(m_host.mainWindow(), NotRecordingMessage, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    m_host.mainFields().Text2 = QStringLiteral("P");
    m_fields.startPause(m_now());
    m_fields.CaptureEngine().PauseCapture();
    m_fields.Timer2.stop();
    m_host.yield();
    if (QWidget *main = m_host.mainWindow())
        main->hide();
    m_hooks.chooser->showChooser();
    // Only now: a Ctrl+R that arrives while the loop runs above finds the
    // recording still on the stage.
    m_stage = Stage::ChooserOpen;
}

void ScreenRecordingMode::Command1_Click()
{
    if (m_stage != Stage::ChooserOpen)
        return;
    // Without Ctrl+R the presenter would have no way back to the stage and its
    // Stop: the chooser stays open and says so.
    QString problem;
    try {
        if (!m_hooks.ActivateHotKey())
            problem = NoHotKeyMessage;
    } catch (const HotKeyError &e) {
        problem = NoHotKeyMessage + QStringLiteral("\n\n") + e.Description;
    }
    if (!problem.isEmpty()) {
        m_host.messages().MsgBox(m_hooks.chooser->chooserWindow(), problem, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    m_hooks.chooser->hideChooser();
    Start_fulll_rec();
}

void ScreenRecordingMode::Command2_Click()
{
    if (m_stage != Stage::ChooserOpen)
        return;
    m_hooks.chooser->hideChooser();
    CancelFullscreen();
}

void ScreenRecordingMode::Start_fulll_rec()
{
    ScreenCapture &engine = m_fields.CaptureEngine();
    // The area is the screen or follows the mouse: no rectangle for either.
    engine.CaptureMode = m_hooks.chooser->aroundTheMouse() ? 2 : 3;
    engine.StartCapture();
    if (engine.lastError().isEmpty()) {
        m_fields.endPause(m_now());
        m_stage = Stage::ScreenRecording;
    } else {
        leaveAfterFailure(); // nothing records the screen: back to the stage and its Stop
    }
    started(false);
}

void ScreenRecordingMode::CancelFullscreen()
{
    ScreenCapture &engine = m_fields.CaptureEngine();
    // The engine still holds the stage's rectangle from the last start on it.
    engine.CaptureMode = 0;
    // First: a Ctrl+R while the loop runs below finds the stage back.
    m_stage = Stage::OnStage;
    showMainWindowDrawn();
    engine.StartCapture();
    if (engine.lastError().isEmpty())
        m_fields.endPause(m_now());
    started(false);
}

void ScreenRecordingMode::ReturnWindow()
{
    // First: a second Ctrl+R while the loop runs below must not return again.
    m_stage = Stage::OnStage;
    ScreenCapture &engine = m_fields.CaptureEngine();
    engine.PauseCapture();
    showMainWindowDrawn();
    // The window may come back elsewhere than it was: the stage is read again.
    RecordingSession::aimAtStage(engine, m_host.stageScreenRect());
    // The clock was running through screen recording; it stops when the
    // capture does not start again, and the pause begins there.
    engine.StartCapture();
    started(true);
}

void ScreenRecordingMode::showMainWindowDrawn()
{
    QWidget *main = m_host.mainWindow();
    if (main)
        main->show();
    m_host.yield();
    // The capture starts again only once the stage is on the screen: its
    // first frame would show the desktop where the chooser stood.
    waitUntilDrawn(main);
}

bool ScreenRecordingMode::started(bool pauseBegins)
{
    const QString error = m_fields.CaptureEngine().lastError();
    if (error.isEmpty()) {
        m_fields.Timer2.start();
        return true;
    }
    RecordingSession::holdAfterFailure(m_fields, m_host, error, pauseBegins, m_now());
    return false;
}

void ScreenRecordingMode::leaveAfterFailure()
{
    if (m_stage == Stage::OnStage)
        return;
    m_stage = Stage::OnStage;
    m_hooks.chooser->hideChooser();
    if (QWidget *main = m_host.mainWindow())
        main->show();
}

void ScreenRecordingMode::hotKeyPressed()
{
    // Ctrl+R leaves screen recording. With the chooser still open it is its
    // Cancel; on the stage the key has nothing to do, since a restart there
    // would record while paused, or start a capture with no recording.
    switch (m_stage) {
    case Stage::ScreenRecording:
        ReturnWindow();
        break;
    case Stage::ChooserOpen:
        Command2_Click();
        break;
    case Stage::OnStage:
        break;
    }
}
