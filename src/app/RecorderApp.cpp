#include "RecorderApp.h"

#include "Quillmar_frm.h"
#include "audio/mic_frm.h"
#include "core/DataFolder.h"
#include "core/DataFolderLock.h"
#include "frmAbout.h"
#include "media/SlideDeck.h"
#include "platform/sound/Beep.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StatusBar.h"
#include "recording/FullScreen_frm.h"
#include "recording/RecordingController.h"
#include "recording/RecordingSession.h"
#include "recording/ScreenRecordingMode.h"
#include "recording/cRegHotKey.h"
#include "recording/preview_frm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

// Tells when the main window has moved on the screen.
class MoveWatcher : public QObject {
public:
    MoveWatcher(QWidget *window, std::function<void()> moved) : QObject(window), m_moved(std::move(moved))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};

} // namespace

const QString RecorderApp::AlreadyRunningMessage = QStringLiteral("Vantorel Recorder is already running.");

std::unique_ptr<DataFolderLock> RecorderApp::claimDataFolder(MessageBoxes &messages)
{
    auto lock = std::make_unique<DataFolderLock>(DataFolderRules::dataFolderPath());
    if (lock->tryLock() == DataFolderLock::Outcome::HeldElsewhere) {
        // Over the first copy's window, which stays on top while it records.
        MessageRequest request;
        request.text = AlreadyRunningMessage;
        request.icon = MsgIcon::Exclamation;
        request.title = applicationTitle();
        request.aboveEveryWindow = true;
        messages.show(nullptr, request);
        return nullptr;
    }
    return lock;
}

RecorderApp::RecorderApp(Components components)
    : m_components(std::move(components)), m_captureFields([this] { return createCaptureEngine(); })
{
    m_window = std::make_unique<Quillmar_frm>(m_state, m_components.platform, *this);
    // The engine's module takes a good part of a frame to load: it is loaded
    // while the presenter looks at the window, not in the countdown's last
    // second.
    m_window->afterBrowsers = [this] { m_captureFields.CaptureEngine(); };
    m_session = std::make_unique<RecordingSession>(m_captureFields, *this);
    // A screen that changes size may move the window, and the stage with it;
    // the capture follows once the move has been taken in.
    new MoveWatcher(m_window.get(), [this] {
        QTimer::singleShot(0, m_window.get(), [this] {
            const bool onStage = !m_screenMode || m_screenMode->stage() == ScreenRecordingMode::Stage::OnStage;
            if (onStage && !m_controller->stopping())
                m_session->followStage();
        });
    });
    m_controller = std::make_unique<RecordingController>(
        *this, RecordingController::CaptureProcedures{[this] { return startCapture(); },
                                                      [this] { optionsWindow().StopRec(); },
                                                      [this] { m_session->stopClock(); },
                                                      [this] { return resumeFailed(); }});

    m_mic.setFactory([this] {
        auto w = std::make_unique<mic_frm>(*m_components.mixer, *m_components.waveIn, messages(), m_window.get());
        QObject::connect(w.get(), &mic_frm::unloadRequested, m_window.get(), [this] { unloadLater(m_mic); },
                         Qt::QueuedConnection);
        return w;
    });
    m_options.setFactory([this] {
        auto w = std::make_unique<CaptureOptions_frm>(m_captureFields, messages(), m_window.get());
        QObject::connect(w.get(), &CaptureOptions_frm::unloadRequested, m_window.get(),
                         [this] { unloadLater(m_options); }, Qt::QueuedConnection);
        w->setRecordingSession(m_session.get());
        return w;
    });
}

RecorderApp::~RecorderApp()
{
    // The windows go before the main window that owns them on screen; the
    // hot key is given back first, and the engine tells nothing more.
    if (m_captureFields.hasCaptureEngine()) {
        m_captureFields.CaptureEngine().onFailure = {};
        m_captureFields.CaptureEngine().onSoundLost = {};
        m_captureFields.CaptureEngine().onPaused = {};
    }
    m_cHotKey.reset();
    m_screenMode.reset();
    m_fullScreen.reset();
    m_review.unload();
    m_options.unload();
    m_mic.unload();
    m_controller.reset();
    m_window.reset();
}

std::unique_ptr<ScreenCapture> RecorderApp::createCaptureEngine()
{
    std::unique_ptr<ScreenCapture> engine =
        m_components.captureFactory ? m_components.captureFactory() : std::unique_ptr<ScreenCapture>();
    if (!engine)
        return engine;
    // What the engine tells of itself mid-recording is handled once its own
    // call has returned: the Stop sequence calls the engine again.
    engine->onFailure = [this](const QString &reason) {
        QTimer::singleShot(0, m_window.get(), [this, reason] { captureFailed(reason); });
    };
    engine->onSoundLost = [this](const QString &reason) {
        QTimer::singleShot(0, m_window.get(), [this, reason] { m_controller->soundLost(reason); });
    };
    engine->onPaused = [this](const QString &reason) {
        QTimer::singleShot(0, m_window.get(), [this, reason] { capturePaused(reason); });
    };
    return engine;
}

void RecorderApp::captureFailed(const QString &reason)
{
    // This runs later than the engine's report, so the recording may have been stopped in between;
    // then there is nothing left to end.
    if (m_state.RecordState == RecordStates::Stop)
        return;
    m_session->stopClock();
    if (m_screenMode)
        m_screenMode->leaveAfterFailure();
    m_controller->captureFailed(reason);
    // Comes last so that the buttons follow the state the controller has left.
    m_window->showRecordState();
}

void RecorderApp::capturePaused(const QString &reason)
{
    if (m_state.RecordState != RecordStates::Record || m_controller->stopping())
        return;
    // Back on the stage, where Resume and Stop are.
    if (m_screenMode)
        m_screenMode->leaveAfterFailure();
    m_session->capturePausedOnItsOwn(reason);
}

void RecorderApp::showRecordState()
{
    m_window->showRecordState();
}

template <class T>
void RecorderApp::unloadLater(DefaultInstance<T> &holder)
{
    // release() empties the holder at once, so the next use makes a fresh window while the old one
    // waits, hidden, for the event loop to delete it. An empty holder is passed over.
    if (T *w = holder.release()) {
        w->hide();
        w->deleteLater();
    }
}

mic_frm &RecorderApp::micWindow()
{
    return m_mic();
}

CaptureOptions_frm &RecorderApp::optionsWindow()
{
    return m_options();
}

MainWindowFields &RecorderApp::mainFields()
{
    return m_window->fields;
}

QWidget *RecorderApp::mainWindow()
{
    return m_window.get();
}

CommonDialog &RecorderApp::commonDialog()
{
    return m_window->CommonDialog1;
}

void RecorderApp::showOptions()
{
    optionsWindow().exec();
}

void RecorderApp::GoRecord()
{
    m_controller->GoRecord();
}

QString RecorderApp::startCapture()
{
    // The sound track comes from the device chosen in the microphone window
    // (the recording check has loaded it), else from the default source.
    QString source;
    // ifLoaded() looks without creating the window. If the window, its recorder or the name lookup
    // is missing, source stays empty, which stands for the default source. It has to be set before
    // StartRec() starts the capture.
    if (mic_frm *mic = m_mic.ifLoaded(); mic && mic->clsRecorder() && m_components.sourceNameOfDevice)
        source = m_components.sourceNameOfDevice(mic->clsRecorder()->SelectedDevice());
    m_captureFields.CaptureEngine().AudioSource = source;
    return optionsWindow().StartRec();
}

void RecorderApp::PauseRec()
{
    optionsWindow().PauseRec();
}

void RecorderApp::ResumeRec()
{
    optionsWindow().ResumeRec();
}

void RecorderApp::stopRecording()
{
    m_controller->toolbar_stop();
}

bool RecorderApp::resumeFailed()
{
    return m_captureFields.resumeFailed;
}

void RecorderApp::showReview()
{
    // Each opening loads the window afresh; loading unpacks and plays.
    unloadLater(m_review);
    m_review.setFactory([this] {
        auto w = std::make_unique<preview_frm>(m_window->CommonDialog1, m_window->asf_name_lb, m_window.get(),
                                               &messages());
        QObject::connect(w.get(), &preview_frm::unloaded, m_window.get(), [this] { unloadLater(m_review); },
                         Qt::QueuedConnection);
        return w;
    });
    m_review().exec();
}

void RecorderApp::showMicWindow()
{
    showMicWindowModal();
}

void RecorderApp::showMicWindowModal()
{
    micWindow().ShowModal(m_window.get());
}

void RecorderApp::setStatusPanel(int index, const QString &text)
{
    m_window->StatusBar1->setPanel(index, text);
}

QRect RecorderApp::stageScreenRect()
{
    return m_window->stageScreenRect();
}

void RecorderApp::center_form()
{
    m_window->center_form();
}

void RecorderApp::setSlideCaption(const QString &caption)
{
    // The caption is kept in two places, the slide deck and the status bar, and both are set here
    // so that they agree.
    m_window->slides().SlideCaption = caption;
    m_window->StatusBar1->setPanel(2, caption);
}

void RecorderApp::LoadSlide()
{
    m_window->LoadSlide();
}

void RecorderApp::XMLSlideFinish()
{
    m_window->XMLSlideFinish();
}

QString RecorderApp::micLevelCaption()
{
    // Asking for the level loads the microphone window if it is not loaded yet, as
    // microphoneFound() does too.
    return micWindow().lblVolPer->text();
}

QString RecorderApp::microphoneMissing()
{
    return micWindow().microphoneMissing();
}

void RecorderApp::setCountdownPicture(const QString &path)
{
    // A missing picture shows nothing rather than the previous digit.
    m_window->countDown_trans->setPixmap(QPixmap(path));
}

void RecorderApp::setCountdownVisible(bool visible)
{
    m_window->countDown_trans->setVisible(visible);
}

void RecorderApp::setChangeBackgroundVisible(bool visible)
{
    m_window->changeback_btn->setVisible(visible);
}

QString RecorderApp::versionText()
{
    return m_window->aboutBox().version_lb->text();
}

void RecorderApp::beep(int frequencyHz, int durationMs)
{
    if (m_components.beeper)
        m_components.beeper->Beep(frequencyHz, durationMs);
}

void RecorderApp::yield()
{
    // Waiting events, toolbar clicks among them, are handled inside this call, so the recording
    // state may have changed when it returns.
    QCoreApplication::processEvents();
}

FullScreen_frm &RecorderApp::fullScreenWindow()
{
    // Called for its side effect: it creates m_fullScreen, which is null until the mode is first
    // used.
    screenMode();
    return *m_fullScreen;
}

ScreenRecordingMode &RecorderApp::screenMode()
{
    if (!m_screenMode) {
        // No parent: the chooser is shown while the main window is hidden.
        m_fullScreen = std::make_unique<FullScreen_frm>();
        ScreenRecordingMode::Hooks hooks;
        hooks.chooser = m_fullScreen.get();
        // A HotKeyError thrown here passes through to the screen-recording mode, unlike at
        // start-up, where registerHotKey() swallows it.
        hooks.ActivateHotKey = [this] { return ActivateHotKey(); };
        m_screenMode = std::make_unique<ScreenRecordingMode>(m_captureFields, *this, std::move(hooks));
        m_fullScreen->setScreenMode(m_screenMode.get());
    }
    return *m_screenMode;
}

void RecorderApp::Start_full()
{
    screenMode().Start_full();
}

void RecorderApp::registerHotKey(QWidget *mainWindow)
{
    // Kept before the attempt, since ActivateHotKey() gives up without a window, and kept after a
    // failure so that screen recording can try again.
    m_hotKeyWindow = mainWindow;
    // At start-up a key that cannot be had leaves the program without it;
    // screen recording tries again and says so.
    try {
        ActivateHotKey();
    } catch (const HotKeyError &) {
    }
}

bool RecorderApp::ActivateHotKey()
{
    if (!m_components.hotKeys || !m_hotKeyWindow)
        return false;
    // The old object gives Ctrl+R back before the new one takes it.
    m_cHotKey.reset();
    m_cHotKey = std::make_unique<cRegHotKey>(*m_components.hotKeys);
    QObject::connect(m_cHotKey.get(), &cRegHotKey::HotKeyPress, m_cHotKey.get(),
                     [this](const QString &name, uint32_t modifiers, uint32_t key) {
                         m_cHotKey_HotKeyPress(name, modifiers, key);
                     });
    m_cHotKey->Attach(m_hotKeyWindow);
    m_cHotKey->RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
    return m_cHotKey->isRegistered(QStringLiteral("Activate"));
}

void RecorderApp::m_cHotKey_HotKeyPress(const QString &, uint32_t, uint32_t)
{
    // A press before screen recording was first used does nothing; the mode is not created for it.
    // The name goes unchecked because "Activate" is the one key registered.
    if (m_screenMode)
        m_screenMode->hotKeyPressed();
}
