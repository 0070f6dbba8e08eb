// The capture module's entry point, looked up by name by the loader
// (../CaptureLoader.cpp): the program starts without FFmpeg's libraries.
#include "platform/capture/module/FfmpegScreenCapture.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT ScreenCapture *vantorel_createFfmpegScreenCapture()
{
    return new FfmpegScreenCapture;
}
