/*
 * Packs the recording's work files into one archive in the data folder, then has the presenter
 * save either that package (.asf) or the bare video (.wmv) under a name of their choice. ZipAsf
 * drives this: it checks the video, builds the archive, and repeats the save dialog until a copy
 * succeeds. The naming and folder rules are separate functions because the dialog calls them too,
 * so that its questions concern the file that will really be written. Files reach their
 * destination through copyReplacing, which keeps an earlier file until the new one is complete.
 */
#include "Packager.h"

#include "core/DataFolder.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/MessageBox.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

const QString NotSaved = QStringLiteral(
    "Video presentation is not saved: You must save your video presentation before exit!");
const QString Saved = QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!");

// Collects paths without reading contents; the archive is written when the caller runs Zip().
// Missing files are left out silently. None of the patterns matches MyZip.zip, so an archive from
// an earlier save doesn't end up inside the new one.
ZipPacker packerFor(const QString &dataFolder, const std::function<void(int)> &sleep)
{
    const QString folder = dataFolder + u'/';
    ZipPacker packer;
    packer.AddFileToZip(folder + QStringLiteral("version.txt"));
    packer.AddFileToZip(folder + QStringLiteral("Slide1.PNG"));
    // The wait comes before the patterns are expanded, so files that appear in the folder
    // meanwhile are still included. An empty function skips it.
    if (sleep)
        sleep(500);
    packer.AddFileToZip(folder + QStringLiteral("*.jpg"));
    packer.AddFileToZip(folder + QStringLiteral("*.xml"));
    packer.AddFileToZip(folder + QStringLiteral("*.wmv"));
    packer.DestinationZipFile = folder + QStringLiteral("MyZip.zip");
    return packer;
}

// The files the archive takes, in bytes: what the data folder's disk must
// hold once more for the archive.
qint64 entriesSize(const QString &dataFolder)
{
    // A fair estimate of the archive's size, since pictures and video are stored without
    // compression. A file that has vanished counts as 0.
    qint64 total = 0;
    for (const QString &name : Packager::packageEntries(dataFolder))
        total += QFileInfo(dataFolder + u'/' + name).size();
    return total;
}

} // namespace

QString Packager::notPacked(const QString &dataFolder, const QString &error)
{
    // Either sign is enough: the system's wording in the error, or free space below the size of
    // the entries. With 300 MB of entries and 120 MB free, the message speaks of space whatever
    // the error says. An undetermined disk leaves the wording alone to decide.
    const QStorageInfo disk(dataFolder);
    if (error.contains(QStringLiteral("No space left"), Qt::CaseInsensitive)
        || (disk.isValid() && disk.bytesAvailable() < entriesSize(dataFolder)))
        return QStringLiteral("The video presentation could not be packed: there is not enough space in the data "
                              "folder (%1); save the video alone (.wmv), or free space and save again.")
            .arg(QDir::toNativeSeparators(dataFolder));
    return QStringLiteral("The video presentation could not be packed; save the video alone (.wmv), or save "
                          "again.\r\r")
           + error;
}

QString Packager::nameTooShort(const QString &fileTitle)
{
    return QStringLiteral("The name \"%1\" is too short: the video presentation is saved under the name without "
                          "its last four characters (a dot and a three-letter extension), which leaves nothing. "
                          "Please type a longer name, such as \"talk.asf\".")
        .arg(fileTitle);
}

// An empty result means the folder is accepted. ZipAsf hands this to the save dialog, so its
// parameters must match those of writtenFile.
QString Packager::refusedFolder(const QString &path, int filterIndex)
{
    const QString written = writtenFile(path, filterIndex);
    // A name too short gives no written file; the folder is then taken from the path as typed, so
    // it is still checked.
    const QString folder = QFileInfo(written.isEmpty() ? path : written).absolutePath();
    switch (DataFolderRules::workFolderOf(folder)) {
    case DataFolderRules::WorkFolder::Data:
        return QStringLiteral("The video presentation can't be saved in %1: the recorder keeps its work files in that "
                              "folder and deletes its videos and packages with the next recording or the next "
                              "presentation opened. Please choose another folder.")
            .arg(QDir::toNativeSeparators(folder));
    case DataFolderRules::WorkFolder::Preview:
        return QStringLiteral("The video presentation can't be saved in %1: the review window empties that folder "
                              "each time it opens a video presentation. Please choose another folder.")
            .arg(QDir::toNativeSeparators(folder));
    case DataFolderRules::WorkFolder::None:
        break;
    }
    return {};
}

// Builds a new packer on each call, so the answer reflects the folder as it is now; the empty
// function avoids the half-second wait.
QStringList Packager::packageEntries(const QString &dataFolder)
{
    return packerFor(dataFolder, {}).entries();
}

// The cut goes by count, not by the dot. With ".asf", "talk" becomes "talk.asf" and then "talk";
// "talk.wmv" also gives "talk", but "v1.notes" gives "v1.n". Four characters or fewer, such as
// ".asf" or "a.b", give an empty name, which callers must handle.
QString Packager::baseName(const QString &fileTitle, const QString &extension)
{
    QString title = fileTitle;
    if (!title.contains(u'.'))
        title += extension;
    // The rule cuts the dot and a three-letter extension.
    return title.size() > 4 ? title.chopped(4) : QString();
}

// Has to arrive at the same path as ZipAsf does for its target, or the dialog would ask about
// replacing a different file. "/home/talk.wmv" with filter 1 gives "/home/talk.asf": the filter
// decides the extension, not the typed name.
QString Packager::writtenFile(const QString &path, int filterIndex)
{
    const QString extension = filterIndex == 2 ? QStringLiteral(".wmv") : QStringLiteral(".asf");
    const QFileInfo chosen(path);
    const QString base = baseName(chosen.fileName(), extension);
    return base.isEmpty() ? QString() : chosen.absolutePath() + u'/' + base + extension;
}

// error must not be null; it is set on failure and left alone on success.
bool Packager::copyReplacing(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 could not be read: %2").arg(from, in.errorString());
        return false;
    }
    // QSaveFile writes to a temporary file and renames it in commit(); returning before that drops
    // the temporary file and leaves the target as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 could not be written: %2").arg(to, out.errorString());
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = in.read(buffer.data(), buffer.size())) > 0) {
        if (out.write(buffer.constData(), n) != n)
            break;
    }
    // n is 0 only when the whole source was read and written: a read error leaves it at -1, a
    // short write leaves it positive. commit() is not reached in those two cases.
    if (n != 0 || !out.commit()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(to, out.errorString());
        return false;
    }
    if (QFileInfo(to).size() != QFileInfo(from).size()) {
        *error = QStringLiteral("%1 was not written completely.").arg(to);
        return false;
    }
    return true;
}

// Returns the path of the saved file, or an empty string when there is no video. Once there is
// one, cancelling doesn't leave the function: the presenter is told and the dialog comes back.
// c.messages and c.dialog must be set; c.sleep may be empty.
QString Packager::ZipAsf(const Context &c, QString &asf_name_lb)
{
    MessageBoxes &messages = *c.messages;
    CommonDialog &dialog = *c.dialog;

    // Without a video there is nothing to save, and saying so beats a
    // package that plays nothing.
    const QFileInfo video(c.tempVideo);
    if (!video.isFile() || video.size() == 0) {
        QString why = c.captureError;
        if (why.isEmpty())
            why = QStringLiteral("No video file was written.");
        messages.MsgBox(c.parent, QStringLiteral("The video could not be recorded.\r\r") + why, MsgButtons::OK,
                        MsgIcon::Critical);
        return {};
    }

    ZipPacker packer = packerFor(c.dataFolder, c.sleep);
    // The result is kept for the rounds below: a finished archive is reused however often the
    // dialog returns, and a failed one is tried again only when the package is chosen.
    bool zipped = packer.Zip();
    // Said once, before the dialog: the ".wmv" choice needs no room in the
    // data folder and still saves the recording.
    if (!zipped)
        messages.MsgBox(c.parent, notPacked(c.dataFolder, packer.lastError()), MsgButtons::OK, MsgIcon::Exclamation);

    for (;;) {
        dialog.CancelError = false;
        dialog.Filter = QStringLiteral("Advanced Systems Format (*.asf)|*.asf|Windows Media Video (*.wmv)|*.wmv");
        dialog.CancelError = false;
        dialog.DialogTitle = QStringLiteral("Save Video Presentation As");
        // Cleared in each round, because an empty name after the dialog is read as a cancel; the
        // name from a failed round would otherwise look like a new choice.
        dialog.FileName = QString();
        // The dialog's question whether to replace a file is about the file
        // written below, whose extension is the chosen filter's.
        dialog.ShowSave(&Packager::writtenFile, &Packager::refusedFolder);
        if (dialog.FileName.isEmpty()) {
            messages.MsgBox(c.parent, NotSaved);
            continue;
        }

        const bool asVideo = dialog.FilterIndex == 2;
        const QString extension = asVideo ? QStringLiteral(".wmv") : QStringLiteral(".asf");
        const QString folder = QFileInfo(dialog.FileName).absolutePath() + u'/';
        const QString title =
            dialog.FileTitle.isEmpty() ? QFileInfo(dialog.FileName).fileName() : dialog.FileTitle;
        const QString base = baseName(title, extension);
        if (base.isEmpty()) {
            messages.MsgBox(c.parent, nameTooShort(title), MsgButtons::OK, MsgIcon::Exclamation);
            continue;
        }
        // Same rule as writtenFile: "talk" with filter 2 becomes "talk.wmv" in the chosen folder.
        const QString target = folder + base + extension;

        QString error;
        bool ok = false;
        if (asVideo) {
            ok = copyReplacing(c.tempVideo, target, &error);
        } else {
            // Space may have been freed since: the package is built again.
            if (!zipped && !(zipped = packer.Zip())) {
                messages.MsgBox(c.parent, notPacked(c.dataFolder, packer.lastError()), MsgButtons::OK,
                                MsgIcon::Exclamation);
                continue;
            }
            // The name must match the DestinationZipFile that packerFor sets.
            ok = copyReplacing(c.dataFolder + QStringLiteral("/MyZip.zip"), target, &error);
        }
        if (!ok) {
            // The recording stays in the data folder; the presenter picks another place.
            messages.MsgBox(c.parent, QStringLiteral("The video presentation could not be saved.\r\r") + error,
                            MsgButtons::OK, MsgIcon::Exclamation);
            continue;
        }
        // Only a package is reported through asf_name_lb; after saving the bare video it keeps its
        // former value, and the caller has the returned path.
        if (!asVideo)
            asf_name_lb = target;
        // The review opens what the dialog names: the file just written.
        dialog.FileName = target;
        dialog.FileTitle = QFileInfo(target).fileName();
        // A capture error together with a video that isn't empty means part of the recording
        // exists. It is saved like any other, but the closing message gives the reason it stopped.
        if (c.captureError.isEmpty()) {
            messages.MsgBox(c.parent, Saved);
        } else {
            messages.MsgBox(c.parent,
                            QStringLiteral("Your video presentation has been saved, but the recording stopped early.\r\r")
                                + c.captureError,
                            MsgButtons::OK, MsgIcon::Exclamation);
        }
        return target;
    }
}
