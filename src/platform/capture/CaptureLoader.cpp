// Loads the capture module on first use: FFmpeg and its codec libraries are
// not among the program's own, which keeps them out of the start. The module
// stays loaded for the rest of the run.
#include "platform/capture/ScreenCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

namespace {

using Create = ScreenCapture *(*)();

Create loadModule()
{
    static const Create create = [] () -> Create {
        QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/" VANTOREL_CAPTURE_MODULE_NAME);
        if (!QFileInfo::exists(path))
            path = QStringLiteral(VANTOREL_CAPTURE_MODULE);
        static QLibrary module(path);
        const auto make = module.load()
                              ? reinterpret_cast<Create>(module.resolve("vantorel_createFfmpegScreenCapture"))
                              : nullptr;
        if (!make)
            qWarning("the screen capture could not be loaded: %s", qPrintable(module.errorString()));
        return make;
    }();
    return create;
}

} // namespace

std::unique_ptr<ScreenCapture> createFfmpegScreenCapture()
{
    const Create create = loadModule();
    return std::unique_ptr<ScreenCapture>(create ? create() : nullptr);
}
