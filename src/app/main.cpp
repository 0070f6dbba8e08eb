#include "Quillmar_frm.h"
#include "RecorderActions.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

#include <QApplication>

namespace {

// The program's entry: the toolkit, the outside components, the main window.
int Main(int argc, char **argv)
{
    // The recorder captures the X11 screen; under Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel Recorder"));
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));

    QtMessageBoxes messages;
    QtDialogBackend dialogs;
    QtShell shell;
    X11WindowSystem windows;
    PlatformServices platform{&messages, &dialogs, &shell, &windows};

    ProgramState state;
    RecorderActions actions;
    Quillmar_frm mainWindow(state, platform, actions);
    mainWindow.Show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    return Main(argc, argv);
}
