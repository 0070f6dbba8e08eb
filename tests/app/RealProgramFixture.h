#pragma once

#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "core/ProgramState.h"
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

#include <QDir>

#include <functional>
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

// A window system that does nothing: no window stays on top, keeps or loses
// its buttons, or is held in place.
class NoWindowSystem : public WindowSystem {
public:
    void setTopMost(QWidget *, bool) override {}
    void setMinimizeButton(QWidget *, bool) override {}
    void setMoveAllowed(QWidget *, bool) override {}
};

// Message boxes that let the test look at the program while one is up (they
// are modal: the program waits there, its timers run on).
class WatchedBoxes : public ScriptedMessageBoxes {
public:
    std::function<void(const MessageRequest &)> onShow;
    MsgResult show(QWidget *parent, const MessageRequest &request) override
    {
        if (onShow)
            onShow(request);
        return ScriptedMessageBoxes::show(parent, request);
    }
};

// The sound parts as main() wires them, on the server PULSE_SERVER names.
struct RealSound {
    PulseConnection pulse;
    PulseMixer mixer{pulse};
    PulseWaveIn waveIn{pulse};
    PulseBeeper beeper{pulse};

    RecorderApp::Components parts()
    {
        RecorderApp::Components c;
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.beeper = &beeper;
        c.sourceNameOfDevice = [this](int device) { return QString::fromUtf8(mixer.countedSourceName(device)); };
        return c;
    }
};

// The program on the real capture engine with the sound parts a test gives,
// watched message boxes and scripted dialogs; shown with a talk of three
// slides open, as Record wants.
struct EngineProgram {
    WatchedBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    NoWindowSystem noWindows;
    std::unique_ptr<RecorderApp> app;

    // `windows`: the window system, one that does nothing when none.
    EngineProgram(RecorderApp::Components sound, const TestSupport::ScopedAppData &appData,
                  WindowSystem *windows = nullptr)
    {
        sound.platform = PlatformServices{&messages, &dialogs, &shell, windows ? windows : &noWindows, {}};
        sound.captureFactory = [] { return createFfmpegScreenCapture(); };
        app = std::make_unique<RecorderApp>(std::move(sound));
        w().endProgram = [] {};
        w().ppt_txt = QStringLiteral("ppt");
        app->state().SlideCount = QStringLiteral("3");
        QDir().mkpath(appData.dataFolder());
        w().Show();
    }
    Quillmar_frm &w() { return app->window(); }
};
