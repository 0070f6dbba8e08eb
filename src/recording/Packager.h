#pragma once

#include <QString>

#include <functional>

class CommonDialog;
class MessageBoxes;
class QWidget;

// Packs a finished recording into MyZip.zip in the data folder and saves it
// where the presenter says: as the package (".asf", a copy of the archive) or
// as the bare video (".wmv").
class Packager {
public:
    struct Context {
        QString dataFolder;         // the data folder, without a trailing "/"
        QString tempVideo;          // the recorded video (TempVidFile_txt)
        QString captureError;       // what the capture engine reported, if anything
        CommonDialog *dialog = nullptr;
        MessageBoxes *messages = nullptr;
        QWidget *parent = nullptr;
        std::function<void(int ms)> sleep; // the pause before the media are packed
    };

    // Runs the whole packing and the save dialog until the presenter has given
    // a name the package could be saved under. Returns the path saved, or an
    // empty text when nothing could be saved. `asf_name_lb` gets the
    // package's path when it was saved as ".asf"; the dialog's FileName is
    // the file written.
    static QString ZipAsf(const Context &context, QString &asf_name_lb);

    // The archive's entries in the order they go in, from `dataFolder`.
    static QStringList packageEntries(const QString &dataFolder);

    // What a chosen file title becomes once the base-name rule has cut its
    // extension: "talk.asf" -> "talk", "my.notes" -> "my.n"; a title without
    // an extension first gets the chosen one's.
    static QString baseName(const QString &fileTitle, const QString &extension);
    // The file a save under `path` with filter `filterIndex` (1 ".asf",
    // 2 ".wmv") writes: its folder, the base name and the filter's
    // extension; empty when the name leaves no base name.
    static QString writtenFile(const QString &path, int filterIndex);

    // Why a save under `path` with filter `filterIndex` is refused: the file
    // would land in the data folder or its "Preview" folder, whose files the
    // next recording, import or review deletes. Empty when it is not refused.
    static QString refusedFolder(const QString &path, int filterIndex);

    // What the presenter is told when MyZip.zip can't be built in `dataFolder`.
    static QString notPacked(const QString &dataFolder, const QString &error);
    // ... and when a chosen name leaves no base name.
    static QString nameTooShort(const QString &fileTitle);

    // Copies `from` to `to` through a temporary file beside `to`, replacing an
    // earlier file only once the copy is complete and of the same size.
    static bool copyReplacing(const QString &from, const QString &to, QString *error);
};
