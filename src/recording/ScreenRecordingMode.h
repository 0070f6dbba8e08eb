#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class CaptureOptionsFields;
class RecordingHost;
class QWidget;

// What the screen-recording mode asks of its chooser window.
class ScreenModeChooser {
public:
    virtual ~ScreenModeChooser() = default;
    virtual void showChooser() = 0;
    virtual void hideChooser() = 0;
    virtual bool aroundTheMouse() const = 0; // "Around the mouse" rather than "Fullscreen"
    // The window that the chooser's messages stand over.
    virtual QWidget *chooserWindow() = 0;
};

// Leaving the stage during a recording to record the whole screen or the area
// around the mouse, and coming back. The same video file goes on throughout:
// the capture is paused and started again with a new area. RecordState stays
// "record"; the chooser's time counts as paused.
class ScreenRecordingMode {
public:
    using Clock = std::function<QDateTime()>;

    struct Hooks {
        ScreenModeChooser *chooser = nullptr;
        // Registers Ctrl+R anew; true when the system gave it. May throw HotKeyError.
        std::function<bool()> ActivateHotKey;
    };

    enum class Stage { OnStage, ChooserOpen, ScreenRecording };

    ScreenRecordingMode(CaptureOptionsFields &fields, RecordingHost &host, Hooks hooks, Clock now = {});

    // The toolbar's "desktop".
    void Start_full();
    // The chooser's Start and Cancel (its close box counts as Cancel).
    void Command1_Click();
    void Command2_Click();
    // Ctrl+R.
    void hotKeyPressed();

    void Start_fulll_rec();
    void CancelFullscreen();
    void ReturnWindow();
    // Back on the stage without touching the capture, which has ended on its
    // own: the chooser hidden, the main window shown.
    void leaveAfterFailure();

    Stage stage() const { return m_stage; }

    static const QString NotRecordingMessage;
    static const QString NoHotKeyMessage;

private:
    // After a start of the capture: on failure the recording is paused as by
    // Pause (from now on when `pauseBegins`, else from entering screen mode)
    // and the presenter is told. True when the capture runs.
    bool started(bool pauseBegins);
    // Shows the main window and lets the loop run until it is drawn.
    void showMainWindowDrawn();

    CaptureOptionsFields &m_fields;
    RecordingHost &m_host;
    Hooks m_hooks;
    Clock m_now;
    Stage m_stage = Stage::OnStage;
};
