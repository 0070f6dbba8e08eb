#include "Packager.h"

#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString NotSaved = QStringLiteral(
    "Video presentation is not saved: You must save your video presentation before exit!");
const QString Saved = QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!");

ZipPacker packerFor(const QString &dataFolder, const std::function<void(int)> &sleep)
{
    const QString folder = dataFolder + u'/';
    ZipPacker packer;
    packer.AddFileToZip(folder + QStringLiteral("version.txt"));
    packer.AddFileToZip(folder + QStringLiteral("Slide1.PNG"));
    if (sleep)
        sleep(500);
    packer.AddFileToZip(folder + QStringLiteral("*.jpg"));
    packer.AddFileToZip(folder + QStringLiteral("*.xml"));
    packer.AddFileToZip(folder + QStringLiteral("*.wmv"));
    packer.DestinationZipFile = folder + QStringLiteral("MyZip.zip");
    return packer;
}

} // namespace

QStringList Packager::packageEntries(const QString &dataFolder)
{
    return packerFor(dataFolder, {}).entries();
}

QString Packager::baseName(const QString &fileTitle, const QString &extension)
{
    QString title = fileTitle;
    if (!title.contains(u'.'))
        title += extension;
    // The rule cuts the dot and a three-letter extension.
    return title.size() > 4 ? title.chopped(4) : QString();
}

bool Packager::copyReplacing(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 could not be read: %2").arg(from, in.errorString());
        return false;
    }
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
    const bool zipped = packer.Zip();

    for (;;) {
        dialog.CancelError = false;
        dialog.Filter = QStringLiteral("Advanced Systems Format (*.asf)|*.asf|Windows Media Video (*.wmv)|*.wmv");
        dialog.CancelError = false;
        dialog.DialogTitle = QStringLiteral("Save Video Presentation As");
        dialog.FileName = QString();
        dialog.ShowSave();
        if (dialog.FileName.isEmpty()) {
            messages.MsgBox(c.parent, NotSaved);
            continue;
        }

        const bool asVideo = dialog.FilterIndex == 2;
        const QString extension = asVideo ? QStringLiteral(".wmv") : QStringLiteral(".asf");
        const QString folder = QFileInfo(dialog.FileName).absolutePath() + u'/';
        const QString base = baseName(dialog.FileTitle.isEmpty() ? QFileInfo(dialog.FileName).fileName()
                                                                 : dialog.FileTitle,
                                      extension);
        if (base.isEmpty()) {
            messages.MsgBox(c.parent, NotSaved);
            continue;
        }
        const QString target = folder + base + extension;

        QString error;
        bool ok = false;
        if (asVideo) {
            ok = copyReplacing(c.tempVideo, target, &error);
        } else if (!zipped) {
            error = packer.lastError();
        } else {
            ok = copyReplacing(c.dataFolder + QStringLiteral("/MyZip.zip"), target, &error);
        }
        if (!ok) {
            // The recording stays in the data folder; the presenter picks another place.
            messages.MsgBox(c.parent, QStringLiteral("The video presentation could not be saved.\r\r") + error,
                            MsgButtons::OK, MsgIcon::Exclamation);
            continue;
        }
        if (!asVideo)
            asf_name_lb = target;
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
