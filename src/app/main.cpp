#include "Quillmar_frm.h"
#include "RecorderApp.h"
#include "core/DataFolderLock.h"
#include "platform/sound/Beep.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/x11/HotKey.h"
#include "platform/widgets/MessageBox.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/widgets/Shell.h"
#include "platform/x11/WindowSystem.h"

#include <QApplication>

#include <unistd.h>

namespace {

// The program's entry: the toolkit, the outside components, the main window.
int Main(int argc, char **argv)
{
    // The recorder captures the X11 screen; under Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The web panels' browser refuses to start as root without this; users
    // are never root, so only then.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel Recorder"));
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));

    QtMessageBoxes messages;
    // A second copy would delete the first one's slides and the video it records.
    const std::unique_ptr<DataFolderLock> dataFolder = RecorderApp::claimDataFolder(messages);
    if (!dataFolder)
        return 1;
    QtDialogBackend dialogs;
    QtShell shell;
    X11WindowSystem windows;
    PulseConnection pulse;
    PulseMixer mixer(pulse);
    PulseWaveIn waveIn(pulse);
    PulseBeeper beeper(pulse);
    const std::unique_ptr<HotKeySystem> hotKeys = createX11HotKeySystem();

    RecorderApp::Components components;
    components.platform = PlatformServices{&messages, &dialogs, &shell, &windows};
    components.mixer = &mixer;
    components.waveIn = &waveIn;
    components.beeper = &beeper;
    components.hotKeys = hotKeys.get();
    components.captureFactory = [] { return createFfmpegScreenCapture(); };
    components.sourceNameOfDevice = [&mixer](int device) {
        return QString::fromUtf8(mixer.countedSourceName(device));
    };

    RecorderApp recorder(std::move(components));
    recorder.window().Show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    return Main(argc, argv);
}
