#pragma once

// The work the main window's commands hand to the subsystems behind them.
// The main window keeps each command's recording-state guard; what runs once
// a command passes its guard is an action here. Subsystems that have not
// joined the program yet leave their actions empty.
class QWidget;

class RecorderActions {
public:
    virtual ~RecorderActions() = default;

    virtual void showOptions() {}    // the recording-options window, modal
    virtual void GoRecord() {}       // checks, then the countdown
    virtual void PauseRec() {}       // capture paused
    virtual void ResumeRec() {}      // capture running again, unless it could not
    virtual void stopRecording() {}  // timing log, version file, capture stop, package
    virtual bool resumeFailed() { return false; } // the last Resume could not start the capture again
    virtual void showReview() {}     // the review window, modal
    virtual void showMicWindow() {}  // the microphone window, modal
    virtual void Start_full() {}     // screen-recording mode
    virtual void registerHotKey(QWidget *) {} // Ctrl+R "Activate" for the main window
};
