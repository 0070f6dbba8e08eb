#pragma once

#include <QString>
#include <QStringList>

// The data folder holds the work files of a run: slide images, the temporary
// video, the timing log, the version file, the archive, and the "Preview"
// subfolder of the review window.
namespace DataFolderRules {

// $APPDATA/Vantorel when APPDATA is set, else the XDG data home + "/Vantorel".
QString dataFolderPath();
QString previewFolderPath();

// Which of the work folders `folder` is, however its path is written (a
// symbolic link, "..", a trailing "/"): the data folder, its "Preview"
// subfolder, or neither (also when it doesn't exist).
enum class WorkFolder { None, Data, Preview };
WorkFolder workFolderOf(const QString &folder);

// True when DName names an existing folder (with or without a trailing "/").
// A file, a missing path or an unreadable parent gives false.
bool DirExists(const QString &DName);

// The work-file patterns of a clean-up, in the order they are deleted.
const QStringList &workFilePatterns();

// Deletes the files of `folder` that match `patterns`, without regard to
// letter case. Subfolders and other files are left alone; errors are ignored.
void deleteMatching(const QString &folder, const QStringList &patterns);

// The path of `name` inside `folder`, matched without regard to letter case;
// empty when no such file exists.
QString findFileNoCase(const QString &folder, const QString &name);

} // namespace DataFolderRules
