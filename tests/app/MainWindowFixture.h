/*
 * Builds a main window on scripted and fake services, so that a test can drive it and then look at
 * what it asked for. Calls to the recorder land in ActionLog as method names in order, while
 * message boxes, dialogs, camera and browsers are reached through the fixture's members. The
 * window, the log and the test share one ProgramState. Members the window refers to are declared
 * before it, so they outlive it.
 */
#pragma once

#include "app/Quillmar_frm.h"
#include "app/RecorderActions.h"
#include "core/ProgramState.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/web/FakeBrowser.h"
#include "platform/fakes/camera/FakeCamera.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <memory>

// Notes which subsystem actions the main window handed on; pause and resume
// move the recording state as the recording does.
class ActionLog : public RecorderActions {
public:
    QStringList calls;
    // Null until create() points it at the fixture's state; PauseRec and ResumeRec write through
    // it.
    ProgramState *state = nullptr;
    void showOptions() override { calls << "showOptions"; }
    void GoRecord() override { calls << "GoRecord"; }
    void PauseRec() override
    {
        calls << "PauseRec";
        state->RecordState = RecordStates::Pause;
    }
    void ResumeRec() override
    {
        calls << "ResumeRec";
        state->RecordState = RecordStates::Record;
    }
    void stopRecording() override { calls << "stopRecording"; }
    void showReview() override { calls << "showReview"; }
    void showMicWindow() override { calls << "showMicWindow"; }
    void Start_full() override { calls << "Start_full"; }
    void registerHotKey(QWidget *) override { calls << "registerHotKey"; }
};

// A main window on fake dialogs, message boxes and browser, with its own APPDATA.
struct MainWindowFixture {
    TestSupport::ScopedAppData appData;
    ProgramState state;
    ScriptedMessageBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    X11WindowSystem windows;
    // The factory captures this fixture, which must therefore stay where it was built.
    PlatformServices platform{&messages, &dialogs, &shell, &windows,
                              [this](QWidget &) {
                                  auto c = std::make_unique<FakeCamera>();
                                  camera = c.get();
                                  return std::unique_ptr<Camera>(std::move(c));
                              }};
    // Not owned: it points at the camera made last, whose ownership went to the factory's caller,
    // and is null until one is made.
    FakeCamera *camera = nullptr;
    ActionLog actions;
    std::unique_ptr<Quillmar_frm> window;
    QList<FakeBrowser *> browsers;  // the web panel's, then the YouTube panel's
    bool ended = false;

    explicit MainWindowFixture(bool load = true) { create(load); }

    void create(bool load = true)
    {
        actions.state = &state;
        window = std::make_unique<Quillmar_frm>(state, platform, actions);
        window->endProgram = [this] { ended = true; };
        // On a second create() the old window has just been destroyed, so pointers to its browsers
        // are dropped.
        browsers.clear();
        window->browserFactory = [this](QWidget *parent) {
            auto browser = std::make_unique<FakeBrowser>(parent);
            browsers << browser.get();
            return std::unique_ptr<Browser>(std::move(browser));
        };
        if (load)
            window->Form_Load();
        // Calls made while loading are forgotten, so a test finds only those it causes itself.
        actions.calls.clear();
    }
};
