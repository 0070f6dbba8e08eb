#pragma once

#include <QRect>
#include <QString>

class CommonDialog;
class MessageBoxes;
class QWidget;
class WindowSystem;
struct MainWindowFields;
struct ProgramState;

// What the recording needs of the main window: its shared state, its status
// bar, the stage, the slides and the pictures beside the stage. The main
// window implements it; tests use a fake.
class RecordingHost {
public:
    virtual ~RecordingHost() = default;

    virtual ProgramState &programState() = 0;
    virtual MainWindowFields &mainFields() = 0;
    virtual QWidget *mainWindow() = 0;
    virtual MessageBoxes &messages() = 0;
    virtual CommonDialog &commonDialog() = 0;
    virtual WindowSystem &windowSystem() = 0;

    virtual void setStatusPanel(int index, const QString &text) = 0;
    // The stage's rectangle on the screen, its border included.
    virtual QRect stageScreenRect() = 0;
    virtual void center_form() = 0;

    // Slides: the caption (also shown in status panel 2), the current slide,
    // the timing log.
    virtual void setSlideCaption(const QString &caption) = 0;
    virtual void LoadSlide() = 0;
    virtual void XMLSlideFinish() = 0;

    // The microphone window: its level caption (reading it loads the window)
    // and showing it modally.
    virtual QString micLevelCaption() = 0;
    // Why the microphone window has no microphone to record from, in a
    // sentence ("No microphone was found."); empty when it has one. Asking
    // loads the window, as reading the caption does, and has it look at the
    // sound server's devices as they are now.
    virtual QString microphoneMissing() = 0;
    virtual void showMicWindow() = 0;

    // The countdown picture beside the stage, and the side layout's
    // "Change Background" button.
    virtual void setCountdownPicture(const QString &path) = 0;
    virtual void setCountdownVisible(bool visible) = 0;
    virtual void setChangeBackgroundVisible(bool visible) = 0;

    // The toolbar and the on-air picture show the recording's state again,
    // after the recording changed it on its own.
    virtual void showRecordState() {}

    virtual QString versionText() = 0;
    virtual void beep(int frequencyHz, int durationMs) = 0;
    // Lets the window paint and handle what is waiting.
    virtual void yield() = 0;
};
