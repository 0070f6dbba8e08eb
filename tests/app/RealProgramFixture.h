#pragma once

#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "platform/sound/Beep.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/x11/HotKey.h"
#include "platform/x11/WindowSystem.h"
#include "support/TestSupport.h"

#include <memory>

// The program as main() wires it: the real window system, hot key, sound
// server, capture engine and browsers, with scripted dialogs and message
// boxes.
struct RealProgram {
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    X11WindowSystem windows;
    PulseConnection pulse;
    PulseMixer mixer{pulse};
    PulseWaveIn waveIn{pulse};
    PulseBeeper beeper{pulse};
    std::unique_ptr<HotKeySystem> hotKeys = createX11HotKeySystem();
    std::unique_ptr<RecorderApp> app;

    // `fileDialogs`: the file dialogs to show, the scripted ones when none.
    explicit RealProgram(DialogBackend *fileDialogs = nullptr)
    {
        RecorderApp::Components c;
        c.platform = PlatformServices{&messages, fileDialogs ? fileDialogs : &dialogs, &shell, &windows};
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.beeper = &beeper;
        c.hotKeys = hotKeys.get();
        c.captureFactory = [] { return createFfmpegScreenCapture(); };
        c.sourceNameOfDevice = [this](int device) {
            return QString::fromUtf8(PulseMixer::sourceNameOfDevice(pulse, device));
        };
        app = std::make_unique<RecorderApp>(std::move(c));
        app->window().endProgram = [] {};
    }
    Quillmar_frm &w() { return app->window(); }
    QString data() const { return appData.dataFolder(); }
};
