#pragma once

#include "PlatformServices.h"
#include "RecorderActions.h"
#include "core/DefaultInstance.h"
#include "core/ProgramState.h"
#include "platform/capture/ScreenCapture.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/RecordingHost.h"
#include "recording/RecordingSession.h"

#include <functional>
#include <memory>

class Beeper;
class DataFolderLock;
class FullScreen_frm;
class HotKeySystem;
class Mixer;
class ScreenRecordingMode;
class cRegHotKey;
class Quillmar_frm;
class RecordingController;
class RecordingSession;
class WaveIn;
class mic_frm;
class preview_frm;

// The program: the main window and the subsystems behind its commands, with
// the single instances of the other windows.
class RecorderApp : public RecorderActions, public RecordingHost {
public:
    struct Components {
        PlatformServices platform;
        Mixer *mixer = nullptr;
        WaveIn *waveIn = nullptr;
        Beeper *beeper = nullptr;
        // System-wide Ctrl+R; without it the program has no hot key.
        HotKeySystem *hotKeys = nullptr;
        ScreenCaptureFactory captureFactory;
        // The sound server's name of wave-in device i, for the capture's sound track.
        std::function<QString(int device)> sourceNameOfDevice;
    };

    // Takes the data folder for this run, before anything of it is touched.
    // Null when another running copy holds it: the presenter has been told,
    // and the program ends. A folder that takes no lock is used as before.
    static std::unique_ptr<DataFolderLock> claimDataFolder(MessageBoxes &messages);
    static const QString AlreadyRunningMessage;

    explicit RecorderApp(Components components);
    ~RecorderApp() override;

    Quillmar_frm &window() { return *m_window; }
    ProgramState &state() { return m_state; }

    mic_frm &micWindow();
    CaptureOptions_frm &optionsWindow();
    bool reviewLoaded() const { return m_review.isLoaded(); }
    preview_frm *reviewWindow() const { return m_review.ifLoaded(); }
    RecordingController &controller() { return *m_controller; }
    RecordingSession &session() { return *m_session; }
    // The screen-recording mode with its chooser, created on first use.
    ScreenRecordingMode &screenMode();
    FullScreen_frm &fullScreenWindow();
    cRegHotKey *hotKey() const { return m_cHotKey.get(); }

    // What the main window's commands hand on.
    void showOptions() override;
    void GoRecord() override;
    void PauseRec() override;
    void ResumeRec() override;
    void stopRecording() override;
    bool resumeFailed() override;
    void showReview() override;
    void showMicWindow() override;
    void Start_full() override;
    void registerHotKey(QWidget *mainWindow) override;

    // A new hot-key object for the main window, with Ctrl+R registered as
    // "Activate"; true when the system gave the key. Throws HotKeyError.
    bool ActivateHotKey();
    void m_cHotKey_HotKeyPress(const QString &sName, uint32_t eModifiers, uint32_t eKey);

    // What the recording needs of the main window.
    ProgramState &programState() override { return m_state; }
    MainWindowFields &mainFields() override;
    QWidget *mainWindow() override;
    MessageBoxes &messages() override { return *m_components.platform.messages; }
    CommonDialog &commonDialog() override;
    WindowSystem &windowSystem() override { return *m_components.platform.windows; }
    void setStatusPanel(int index, const QString &text) override;
    QRect stageScreenRect() override;
    void center_form() override;
    void setSlideCaption(const QString &caption) override;
    void LoadSlide() override;
    void XMLSlideFinish() override;
    QString micLevelCaption() override;
    QString microphoneMissing() override;
    void showMicWindowModal();
    void setCountdownPicture(const QString &path) override;
    void setCountdownVisible(bool visible) override;
    void setChangeBackgroundVisible(bool visible) override;
    void showRecordState() override;
    QString versionText() override;
    void beep(int frequencyHz, int durationMs) override;
    void yield() override;

private:
    // Runs a window's own "unload" once its event has returned.
    template <class T>
    void unloadLater(DefaultInstance<T> &holder);
    QString startCapture();
    std::unique_ptr<ScreenCapture> createCaptureEngine();
    // The capture ended on its own mid-recording.
    void captureFailed(const QString &reason);
    // The capture paused itself mid-recording: its picture could not be taken.
    void capturePaused(const QString &reason);

    Components m_components;
    ProgramState m_state;
    std::unique_ptr<Quillmar_frm> m_window;
    CaptureOptionsFields m_captureFields;
    std::unique_ptr<RecordingSession> m_session;
    std::unique_ptr<RecordingController> m_controller;
    DefaultInstance<mic_frm> m_mic;
    DefaultInstance<CaptureOptions_frm> m_options;
    DefaultInstance<preview_frm> m_review;
    std::unique_ptr<FullScreen_frm> m_fullScreen;
    std::unique_ptr<ScreenRecordingMode> m_screenMode;
    QWidget *m_hotKeyWindow = nullptr;
    std::unique_ptr<cRegHotKey> m_cHotKey;
};
