#pragma once

#include "Quillmar_frm.h"
#include "RecorderApp.h"
#include "platform/WindowSystem.h"
#include "platform/fakes/FakeBrowser.h"
#include "platform/fakes/FakeCamera.h"
#include "platform/fakes/FakeMixer.h"
#include "platform/fakes/FakeScreenCapture.h"
#include "platform/fakes/FakeWaveIn.h"
#include "platform/fakes/RecordingShell.h"
#include "platform/fakes/ScriptedDialogs.h"
#include "platform/fakes/ScriptedMessageBoxes.h"
#include "recording/preview_frm.h"
#include "support/TestSupport.h"

#include <memory>

// The program on fakes: no camera, browser, sound server or capture.
struct Program {
    FakeScreenCapture *engine = nullptr;
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    X11WindowSystem windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    std::unique_ptr<RecorderApp> app;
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
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.captureFactory = [this] {
            auto e = std::make_unique<FakeScreenCapture>();
            engine = e.get();
            return std::unique_ptr<ScreenCapture>(std::move(e));
        };
        app = std::make_unique<RecorderApp>(std::move(c));
        Quillmar_frm &w = app->window();
        w.endProgram = [] {};
        w.browserFactory = [](QWidget *parent) { return std::unique_ptr<Browser>(new FakeBrowser(parent)); };
    }
};

