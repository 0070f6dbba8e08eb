// Loads the browser module on first use: the program starts without the
// browser engine, which joins once the main window is on the screen.
#include "platform/web/Browser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

namespace {

using Prepare = void (*)();
using Create = Browser *(*)(QWidget *);

// The engine warns that it should have been set up before the application
// object; here that is on purpose.
QtMessageHandler previousHandler = nullptr;
void quietLateStart(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtWarningMsg
        && (msg.contains(u"AA_ShareOpenGLContexts") || msg.startsWith(u"QtWebEngineQuick::initialize() called")))
        return;
    if (previousHandler)
        previousHandler(type, context, msg);
    else
        qt_message_output(type, context, msg);
}

Create loadModule()
{
    static Create create = [] () -> Create {
        QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/" VANTOREL_WEBENGINE_MODULE_NAME);
        if (!QFileInfo::exists(path))
            path = QStringLiteral(VANTOREL_WEBENGINE_MODULE);
        static QLibrary module(path);
        previousHandler = qInstallMessageHandler(quietLateStart);
        const bool loaded = module.load();
        const auto prepare = loaded ? reinterpret_cast<Prepare>(module.resolve("vantorel_prepareWebEngine")) : nullptr;
        const auto make = loaded ? reinterpret_cast<Create>(module.resolve("vantorel_createWebEngineBrowser")) : nullptr;
        if (prepare && make)
            prepare();
        qInstallMessageHandler(previousHandler);
        if (!prepare || !make) {
            qWarning("the web browser could not be loaded: %s", qPrintable(module.errorString()));
            return nullptr;
        }
        return make;
    }();
    return create;
}

} // namespace

std::unique_ptr<Browser> createWebEngineBrowser(QWidget *parent)
{
    const Create create = loadModule();
    return std::unique_ptr<Browser>(create ? create(parent) : nullptr);
}
