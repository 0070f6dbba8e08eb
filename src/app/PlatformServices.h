#pragma once

#include "platform/camera/Camera.h"

class DialogBackend;
class MessageBoxes;
class Shell;
class WindowSystem;

// The outside components the windows talk to, built once in main (or by a
// test, with fakes) and handed to every window that needs them.
struct PlatformServices {
    MessageBoxes *messages = nullptr;
    DialogBackend *dialogs = nullptr;
    Shell *shell = nullptr;
    WindowSystem *windows = nullptr;
    // Makes the camera control inside the stage's camera window; the Qt
    // Multimedia camera when empty.
    CameraFactory cameraFactory;
};
