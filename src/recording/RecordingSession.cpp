/*
 * Drives one recording through start, pause, resume and stop, by setting up and commanding the
 * capture engine held in CaptureOptionsFields. Each transition also updates the host's
 * RecordState, its status panel, the window's place in the stack and the clock, so these must
 * change together. The run's start time, paused total and failure flag live in the fields rather
 * than here, which is why a static helper can put a recording on hold with no session at hand.
 * StartRec leaves the video's path in TempVidFile_txt, and StopRec hands that path to
 * Packager::ZipAsf. Engine failures are read from lastError() straight after the command they
 * belong to.
 */
#include "RecordingSession.h"

#include "CaptureOptions_frm.h"
#include "Packager.h"
#include "RecordingHost.h"
#include "core/DataFolder.h"
#include "core/ProgramState.h"
#include "core/Units.h"
#include "platform/widgets/MessageBox.h"
#include "platform/x11/WindowHelpers.h"
#include "platform/x11/WindowSystem.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

RecordingSession::RecordingSession(CaptureOptionsFields &fields, RecordingHost &host, Clock now)
    : m_fields(fields), m_host(host), m_now(std::move(now))
{
    // Without a clock from the caller, the system time is used; one passed in lets the times be
    // controlled.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    // The lambda holds `this` and has no context object, so Qt can't drop the connection when the
    // session goes; the handle is kept for the destructor to do it.
    m_tick = QObject::connect(&m_fields.Timer2, &QTimer::timeout, [this] { Timer2_Timer(); });
}

// Timer2 belongs to the fields, which outlive the session. Without the disconnect, a later tick
// would call into a destroyed object.
RecordingSession::~RecordingSession()
{
    m_fields.Timer2.stop();
    QObject::disconnect(m_tick);
}

bool RecordingSession::clockRunning() const
{
    return m_fields.Timer2.isActive();
}

void RecordingSession::stopClock()
{
    m_fields.Timer2.stop();
}

QString RecordingSession::couldNotGoOn(const QString &reason)
{
    return QStringLiteral("The recording could not go on: ") + reason;
}

// 3725 seconds give "01:02:05", and 90000 seconds (25 hours) wrap to "01:00:00". A negative
// duration, as when the system clock is set back during a recording, shows as "00:00:00".
QString RecordingSession::clockText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 h = (seconds / 3600) % 24, m = (seconds / 60) % 60, s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString RecordingSession::RandomString(int n)
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString s;
    s.reserve(n);
    // bounded() excludes its upper limit, so the index stays inside the alphabet.
    for (int i = 0; i < n; ++i)
        s += alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size())));
    return s;
}

QString RecordingSession::frameRateRefused(float frameRate)
{
    return QStringLiteral("The frame rate of %1 fps cannot be recorded; %2 to %3 fps can.")
        .arg(double(frameRate))
        .arg(LowestFrameRate)
        .arg(HighestFrameRate);
}

QString RecordingSession::StartRec(const CaptureOptionValues &options)
{
    ProgramState &state = m_host.programState();
    MainWindowFields &fields = m_host.mainFields();

    // Refused before anything changes: the window stays as it was before
    // the countdown.
    float frameRate = options.txtfps.trimmed().toFloat();
    // toFloat() gives 0 for text that isn't wholly a number, such as "24 fps"; leadingNumber then
    // gets its try at the same text.
    if (frameRate <= 0)
        frameRate = float(leadingNumber(options.txtfps));
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(frameRate >= LowestFrameRate && frameRate <= HighestFrameRate))
        return frameRateRefused(frameRate);

    ScreenCapture &engine = m_fields.CaptureEngine();

    SetTopMost(m_host.windowSystem(), m_host.mainWindow(), true);
    // MoveLocked is flipped, not set: it must be false on entry for the window to be locked here.
    // Each successful start therefore needs exactly one StopMoveForm later, and the failure path
    // below calls it at once.
    m_fields.MoveLocked = !m_fields.MoveLocked;
    m_host.windowSystem().setMoveAllowed(m_host.mainWindow(), !m_fields.MoveLocked);

    engine.CaptureCursor = options.capturecursor;
    if (options.highlightCursor) {
        engine.HighlightCursor = true;
    } else {
        engine.HighlightCursor = false;
        engine.HighlightSetting = 35;
    }
    // A typed rate of 2147484 Kbps or more would not fit the engine's
    // 32-bit bits per second: it is held at the largest that does.
    const double bitRate = std::clamp(double(leadingNumber(options.bitrate_txt)) * 1000.0, 0.0,
                                      double(std::numeric_limits<int32_t>::max()));
    // The option is in Kbps and the engine takes bits per second: "700" becomes 700000.
    engine.VideoBitRate = roundHalfEven(bitRate);
    engine.FrameRate = frameRate;

    // The engine reads the stage's place on the screen, but the video's size is fixed at 746 by
    // 420 whatever the stage measures.
    aimAtStage(engine, m_host.stageScreenRect());
    engine.OutputWidth = 746;
    engine.OutputHeight = 420;

    const QString name = RandomString(8);
    // The video goes into the data folder, where RecordingController::deleteWMV clears earlier
    // "*.wmv" files before the countdown. The path is stored for StopRec, which passes it on for
    // packing.
    const QString path = DataFolderRules::dataFolderPath() + u'/' + name + QStringLiteral(".wmv");
    fields.TempVidFile_txt = path;
    engine.OutputFile = path;

    // The start time and the paused total are the base of every tick, so both are reset before
    // Timer2 starts.
    m_fields.RecordStartTime = m_now();
    m_fields.PausedTotal = 0;
    m_fields.resumeFailed = false;
    engine.StartCapture();
    const QString error = engine.lastError();
    if (!error.isEmpty()) {
        // The capture did not start: the window is given back its place in
        // the stack and its Move item, and the state stays "stop".
        SetTopMost(m_host.windowSystem(), m_host.mainWindow(), false);
        StopMoveForm();
        m_host.setStatusPanel(1, QStringLiteral("Ready..."));
        return error;
    }
    // A new recording's page turns count from its own start, not from the
    // last time of the one before.
    state.ElapsedTime = clockText(0);
    m_host.setStatusPanel(4, state.ElapsedTime);
    m_fields.Timer2.start();
    state.RecordState = RecordStates::Record;
    m_host.setStatusPanel(1, QStringLiteral("Recording ..."));
    fields.Text2 = QStringLiteral("R");
    return {};
}

// The pause is timed before the engine is told to pause. The state becomes Pause whatever the
// engine reports; its error is only handed back to the caller.
QString RecordingSession::PauseRec()
{
    SetTopMost(m_host.windowSystem(), m_host.mainWindow(), false);
    m_host.mainFields().Text2 = QStringLiteral("P");
    m_fields.startPause(m_now());
    m_host.setStatusPanel(1, QStringLiteral("Paused ..."));
    ScreenCapture &engine = m_fields.CaptureEngine();
    m_fields.Timer2.stop();
    engine.PauseCapture();
    m_host.programState().RecordState = RecordStates::Pause;
    return engine.lastError();
}

// Text2 is left at "P" on purpose of the clock: Timer2_Timer then goes on subtracting the paused
// time for the rest of the recording.
QString RecordingSession::ResumeRec()
{
    ScreenCapture &engine = m_fields.CaptureEngine();
    // After a failure the area the engine holds may be gone (the screen
    // changed, or screen recording ended in it): the stage is taken where it
    // stands now.
    if (m_fields.resumeFailed)
        aimAtStage(engine, m_host.stageScreenRect());
    engine.StartCapture();
    const QString error = engine.lastError();
    if (!error.isEmpty()) {
        // Nothing is being recorded: the recording stays paused, its clock
        // and pause start as they were, so that a later Resume counts right.
        holdAfterFailure(m_fields, m_host, error, false, m_now());
        return error;
    }
    // Only reached once the engine runs again, so the paused time ends with the capture's real
    // restart.
    m_fields.resumeFailed = false;
    m_fields.endPause(m_now());
    m_host.programState().RecordState = RecordStates::Record;
    m_host.setStatusPanel(1, QStringLiteral("Recording ..."));
    m_fields.Timer2.start();
    return {};
}

void RecordingSession::holdAfterFailure(CaptureOptionsFields &fields, RecordingHost &host, const QString &reason,
                                        bool pauseBegins, const QDateTime &now)
{
    // The clock stops where the picture did, so that it and the slide times
    // stay positions in the video.
    fields.Timer2.stop();
    if (pauseBegins)
        fields.startPause(now);
    // Makes the next ResumeRec aim at the stage afresh; a successful resume, a stop or a new start
    // clears it.
    fields.resumeFailed = true;
    SetTopMost(host.windowSystem(), host.mainWindow(), false);
    host.mainFields().Text2 = QStringLiteral("P");
    host.programState().RecordState = RecordStates::Pause;
    host.setStatusPanel(1, QStringLiteral("Paused ..."));
    host.showRecordState();
    // The message comes last, so that whatever runs while it is up already finds the recording
    // paused and the clock stopped.
    host.messages().MsgBox(host.mainWindow(), couldNotGoOn(reason), MsgButtons::OK, MsgIcon::Exclamation,
                           QStringLiteral("Vantorel"));
}

void RecordingSession::capturePausedOnItsOwn(const QString &reason)
{
    // A report that arrives when the recording is already paused or stopped is dropped, so a
    // running pause isn't started twice.
    if (m_host.programState().RecordState != RecordStates::Record)
        return;
    holdAfterFailure(m_fields, m_host, reason, true, m_now());
}

// Compares the rectangle the engine holds with the stage's present one and does nothing when they
// match, so repeated calls don't interrupt the capture. When they differ, the engine is paused,
// aimed and started again; the clock keeps running unless that restart fails.
void RecordingSession::followStage()
{
    if (m_host.programState().RecordState != RecordStates::Record || !m_fields.Timer2.isActive()
        || !m_fields.hasCaptureEngine())
        return;
    ScreenCapture &engine = m_fields.CaptureEngine();
    const QRect stage = m_host.stageScreenRect();
    const QRect held(engine.CaptureLeft, engine.CaptureTop, engine.CaptureWidth, engine.CaptureHeight);
    if (engine.CaptureMode != 0 || held == stage)
        return;
    engine.PauseCapture();
    aimAtStage(engine, stage);
    engine.StartCapture();
    const QString error = engine.lastError();
    // No pause was under way here, unlike in ResumeRec, so the paused time has to begin now.
    if (!error.isEmpty())
        holdAfterFailure(m_fields, m_host, error, true, m_now());
}

void RecordingSession::aimAtStage(ScreenCapture &engine, const QRect &stage)
{
    engine.CaptureMode = 0;
    engine.CaptureTop = stage.top();
    engine.CaptureLeft = stage.left();
    engine.CaptureWidth = stage.width();
    engine.CaptureHeight = stage.height();
}

// Flips the lock that StartRec flipped, which gives the window its Move item back. A second call
// for the same recording would lock it again.
void RecordingSession::StopMoveForm()
{
    m_fields.MoveLocked = !m_fields.MoveLocked;
    m_host.windowSystem().setMoveAllowed(m_host.mainWindow(), !m_fields.MoveLocked);
}

void RecordingSession::StopRec()
{
    // First: the save dialog waits for the presenter, and the elapsed time
    // must stay the recording's length meanwhile.
    m_fields.Timer2.stop();
    m_fields.resumeFailed = false;
    ScreenCapture &engine = m_fields.CaptureEngine();
    engine.StopCapture();
    // Read before anything else happens to the engine. An error doesn't end the stop: it travels
    // to the packager with whatever video there is.
    const QString captureError = engine.lastError();
    // Set before the save dialog opens, so that failure reports arriving meanwhile, which check
    // for Stop, are ignored.
    m_host.programState().RecordState = RecordStates::Stop;
    m_host.setStatusPanel(1, QStringLiteral("Ready..."));
    SetTopMost(m_host.windowSystem(), m_host.mainWindow(), false);
    StopMoveForm();

    Packager::Context c;
    c.dataFolder = DataFolderRules::dataFolderPath();
    c.tempVideo = m_host.mainFields().TempVidFile_txt;
    c.captureError = captureError;
    c.dialog = &m_host.commonDialog();
    c.messages = &m_host.messages();
    c.parent = m_host.mainWindow();
    // Blocks the calling thread for the whole pause; no events are handled during it.
    c.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
    Packager::ZipAsf(c, m_host.mainFields().asf_name_lb);
}

// The time is worked out from the start time on each tick rather than counted up, so late or
// missed ticks add no error. Text2 is "R" until the first pause, while PausedTotal is still 0, and
// "P" from then on, even after a resume. With 90 seconds gone and a PausedTotal of 30000 ms, the
// clock shows "00:01:00".
void RecordingSession::Timer2_Timer()
{
    const qint64 gross = m_fields.RecordStartTime.msecsTo(m_now());
    const qint64 net = gross - m_fields.PausedTotal;
    const QString text = clockText((m_host.mainFields().Text2 == u"R" ? gross : net) / 1000);
    m_host.programState().ElapsedTime = text;
    m_host.setStatusPanel(4, text);
}
