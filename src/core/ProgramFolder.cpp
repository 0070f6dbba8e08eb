/*
 * Builds resource paths, reading the environment anew on each call; without the override, the
 * application object must already exist.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString programFolder()
{
    const QString overridden = qEnvironmentVariable("VANTOREL_PROGRAM_FOLDER");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

QString programFile(const QString &name)
{
    return programFolder() + u'/' + name;
}
