/*
 * Assembles a whole RecorderApp from fakes, with the real window system class beside them, for
 * tests that need its windows to work together. The constructor fills in the components, hands
 * them to the app and then replaces the main window's hooks. Tests steer the program through the
 * fakes kept here as members.
 */
#pragma once

#include "app/Quillmar_frm.h"
#include "audio/MixerTables.h"
#include "app/RecorderApp.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/web/FakeBrowser.h"
#include "platform/fakes/camera/FakeCamera.h"
#include "platform/fakes/sound/FakeMixer.h"
#include "platform/fakes/capture/FakeScreenCapture.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/preview_frm.h"
#include "support/TestSupport.h"

#include <memory>

// The program on fakes: no camera, browser, sound server or capture.
struct Program {
    // Null until the app asks captureFactory for a capture; the app's side owns it, and this only
    // looks on.
    FakeScreenCapture *engine = nullptr;
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    X11WindowSystem windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    std::unique_ptr<RecorderApp> app;
    // Declared after app so that it goes first: a review window parented to the main window would
    // otherwise be deleted by its parent and again here.
    std::unique_ptr<preview_frm> review;

    Program()
    {
        RecorderApp::Components c;
        c.platform = PlatformServices{&messages, &dialogs, &shell, &windows,
                                      [](QWidget &) {
                                          auto camera = std::make_unique<FakeCamera>();
                                          camera->devices << FakeCamera::Device{QStringLiteral("Desk Camera"), {}};
                                          return std::unique_ptr<Camera>(std::move(camera));
                                      }};
        mixer.devices << MixerTables::headset(); // its level is low: the question is asked
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.captureFactory = [this] {
            auto e = std::make_unique<FakeScreenCapture>();
            engine = e.get();
            return std::unique_ptr<ScreenCapture>(std::move(e));
        };
        app = std::make_unique<RecorderApp>(std::move(c));
        Quillmar_frm &w = app->window();
        // An empty hook lets the test process run on when the program would end.
        w.endProgram = [] {};
        w.browserFactory = [](QWidget *parent) { return std::unique_ptr<Browser>(new FakeBrowser(parent)); };
    }
};

