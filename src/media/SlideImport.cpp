#include "SlideImport.h"

#include "platform/widgets/CursorFile.h"
#include "SlideDeck.h"
#include "core/DataFolder.h"
#include "core/ProgramState.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

const QString SlideImport::FilePattern = QStringLiteral("*.ppt; *.pptx; *.pps");
const QString SlideImport::FailureMessage = QStringLiteral(
    "Sorry, not able to import slides! Please close the program and run it with administrator privileges "
    "(righ-click on the program icon and select Run as Administrator)");

namespace {

// Names the new pictures carry in the data folder until they replace the
// old ones, and the old ones while they are set aside. Both match the
// clean-up's patterns, so that what an interrupted import leaves goes with
// the next clean-up.
const QString NewPrefix = QStringLiteral("~new-");
const QString OldPrefix = QStringLiteral("~old-");

QStringList slidePictures(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Puts the pictures of a deck of `count` slides from `staging` into
// `dataFolder` in place of every slide picture there. Either the whole new
// deck is in place, or the data folder holds what it held before.
bool replaceSlidePictures(const QString &staging, const QString &dataFolder, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("Slide%1.PNG").arg(n) << QStringLiteral("slide%1.jpg").arg(n);
    for (const QString &name : std::as_const(names)) {
        const QFileInfo file(staging + u'/' + name);
        if (!file.isFile() || file.size() == 0)
            return false;
    }
    const QDir data(dataFolder);
    QStringList old;
    for (const QString &name : slidePictures(dataFolder)) {
        if (name.startsWith(NewPrefix) || name.startsWith(OldPrefix))
            QFile::remove(data.filePath(name)); // left by an import that was cut short
        else
            old << name;
    }

    QStringList placed, setAside, done;
    auto undo = [&] {
        for (const QString &name : std::as_const(done))
            QFile::remove(data.filePath(name));
        for (const QString &name : std::as_const(placed))
            QFile::remove(data.filePath(NewPrefix + name));
        for (const QString &name : std::as_const(setAside))
            QFile::rename(data.filePath(OldPrefix + name), data.filePath(name));
        return false;
    };
    // Copied in first (the data folder may be on another disk), then renamed
    // within the folder, which takes no room and can't stop halfway.
    for (const QString &name : std::as_const(names)) {
        if (!QFile::rename(staging + u'/' + name, data.filePath(NewPrefix + name))) {
            QFile::remove(data.filePath(NewPrefix + name));
            return undo();
        }
        placed << name;
    }
    for (const QString &name : std::as_const(old)) {
        if (!QFile::rename(data.filePath(name), data.filePath(OldPrefix + name)))
            return undo();
        setAside << name;
    }
    for (const QString &name : std::as_const(names)) {
        if (!QFile::rename(data.filePath(NewPrefix + name), data.filePath(name)))
            return undo();
        placed.removeOne(name);
        done << name;
    }
    for (const QString &name : std::as_const(setAside))
        QFile::remove(data.filePath(OldPrefix + name));
    return true;
}

} // namespace

SlideImport::SlideImport(SlideImportContext context) : m(std::move(context))
{
}

bool SlideImport::duringTake() const
{
    return m.state.RecordState == RecordStates::Pause || m.state.RecordState == RecordStates::Record;
}

void SlideImport::cleanUp()
{
    // A recording may be paused while a presentation is imported, or may
    // have started while the open dialog was up (the countdown runs on
    // behind it). Its video lies in the data folder and is packed at Stop,
    // so that clean-up keeps the videos and the reserve that lets the video
    // be finished on a full disk; the slide pictures stay until the new
    // deck's are all written, so that a failed import leaves the take its
    // slides; every other work file goes as usual.
    if (duringTake()) {
        m.state.DataFolder = DataFolderRules::dataFolderPath();
        QStringList patterns = DataFolderRules::workFilePatterns();
        for (const QString &kept : {QStringLiteral("*.wmv"), QStringLiteral(".*.wmv.reserve"), QStringLiteral("*.jpg"),
                                    QStringLiteral("*.png")})
            patterns.removeAll(kept);
        DataFolderRules::deleteMatching(m.state.DataFolder, patterns);
        return;
    }
    if (m.deleteAll)
        m.deleteAll();
}

void SlideImport::openSlides()
{
    if (m_busy)
        return;
    m_busy = true;
    struct BusyReset {
        bool &flag;
        ~BusyReset() { flag = false; }
    } busyReset{m_busy};

    CommonDialog &dialog = m.CommonDialog1;
    dialog.FileName = FilePattern;
    dialog.DefaultExt = QStringLiteral("ppt; ppx, pps");
    dialog.DialogTitle = QStringLiteral("Open PowerPoint File");
    dialog.Filter = QStringLiteral(
        "PowerPoint 2003 (*.ppt)|*.ppt|PowerPoint 2007/2010 (*.pptx)|*.pptx|PowerPointShow (*.pps)|*.pps");
    try {
        dialog.ShowOpen();
    } catch (const DialogCancelled &) {
        // Another user of the shared dialog left CancelError set; a cancel
        // here is still just a cancel.
    }
    pptFileName = dialog.FileName;
    if (pptFileName == FilePattern)
        return;

    const bool take = duringTake();
    cleanUp();
    m.state.DataFolder = DataFolderRules::dataFolderPath();

    std::unique_ptr<SlideConverter> converter = m.createConverter ? m.createConverter() : nullptr;
    if (converter)
        converter->Open(pptFileName);

    m.statusBar.setPanel(1, QStringLiteral("Loading slides..."));
    if (const std::optional<QCursor> wait = programCursor(QStringLiteral("WAIT02.CUR")))
        m.mainWindow.setCursor(*wait);

    const int count = converter ? converter->SlideCount() : 0;
    // The pictures are made in a folder of this import's own and replace the
    // data folder's only once every one of them is written: a deck that
    // can't be written in full is a failed import.
    bool imported = false;
    if (converter && count > 0) {
        QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/vantorel-slides-XXXXXX"));
        if (staging.isValid()) {
            const int pngs = converter->SaveAsPng(staging.path());
            QList<SlideConverter::JpegExport> jpegs;
            for (int i = 1; i <= count; ++i)
                jpegs << SlideConverter::JpegExport{i, staging.filePath(QStringLiteral("slide") + QString::number(i) + QStringLiteral(".jpg")), 560, 420};
            const int written = converter->ExportJpegs(jpegs);
            imported = pngs == count && written == count
                && replaceSlidePictures(staging.path(), m.state.DataFolder, count);
        }
    }
    m.ppt_txt = QStringLiteral("ppt");

    // A take keeps the deck it shows when the new one can't be imported:
    // its pictures, its count and its current slide.
    if (imported || !take) {
        m.state.SlideCount = QString::number(imported ? count : 0);
        m.state.CurrentSlide = QStringLiteral("1");
        m.deck.LoadSlide();
    }
    m.deck.updateCaption();

    const QString first = imported ? DataFolderRules::findFileNoCase(m.state.DataFolder, QStringLiteral("Slide1.PNG")) : QString();
    if (!first.isEmpty()) {
        m.deck.slideImage().LoadImageFile(first);
        m.deck.ResizeSlide();
    } else {
        m.messages.MsgBox(&m.mainWindow, FailureMessage);
    }

    m.statusBar.setPanel(2, m.deck.SlideCaption);
    m.mainWindow.unsetCursor();
}
