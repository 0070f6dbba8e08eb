/*
 * Derives the work folders' paths from the environment, tells whether a given folder is one of
 * them, and deletes or finds files in a folder by name without regard to letter case. The paths
 * are worked out again at every call, so nothing is cached and a changed variable takes effect at
 * once. Folders are compared by their identity on disk, not by their text.
 */
#include "core/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace DataFolderRules {

QString dataFolderPath()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return QDir::cleanPath(appData) + QStringLiteral("/Vantorel");
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over like an empty one, since it would make the folder
    // depend on the current directory.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome) + QStringLiteral("/Vantorel");
}

QString previewFolderPath()
{
    return dataFolderPath() + QStringLiteral("/Preview");
}

namespace {
// The same folder is the same file on the same disk, whatever the path.
bool sameFolder(const struct stat &a, const QString &b)
{
    struct stat other {};
    // stat follows symbolic links, so a link to the folder gives the device and inode of its
    // target and compares equal.
    return ::stat(QFile::encodeName(b).constData(), &other) == 0 && S_ISDIR(other.st_mode)
        && other.st_dev == a.st_dev && other.st_ino == a.st_ino;
}
} // namespace

WorkFolder workFolderOf(const QString &folder)
{
    struct stat info {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return WorkFolder::None;
    if (sameFolder(info, dataFolderPath()))
        return WorkFolder::Data;
    if (sameFolder(info, previewFolderPath()))
        return WorkFolder::Preview;
    return WorkFolder::None;
}

bool DirExists(const QString &DName)
{
    if (DName.isEmpty())
        return false;
    QString path = DName;
    if (!path.endsWith(u'/'))
        path += u'/';
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

const QStringList &workFilePatterns()
{
    static const QStringList patterns = {
        // A video's reserve file goes with the videos: a crash leaves it behind.
        QStringLiteral("*.wmv"), QStringLiteral(".*.wmv.reserve"), QStringLiteral("*.jpg"), QStringLiteral("*.png"),
        QStringLiteral("*.zip"), QStringLiteral("*.asf"), QStringLiteral("*.xml"),
    };
    return patterns;
}

void deleteMatching(const QString &folder, const QStringList &patterns)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // The list is read once, before anything is deleted. A file that matches two patterns is
    // removed at the first, and the second attempt fails without effect. Hidden is needed for
    // names that start with a dot, such as the reserve files.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &pattern : patterns) {
        // The converted pattern is anchored at both ends: "*.jpg" takes "A.JPG" but not
        // "a.jpg.bak".
        const QRegularExpression re(
            QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
        for (const QFileInfo &file : files) {
            if (re.match(file.fileName()).hasMatch())
                QFile::remove(file.absoluteFilePath());
        }
    }
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    // The exact spelling wins, which matters on a disk where "a.png" and "A.png" can both exist.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

} // namespace DataFolderRules
