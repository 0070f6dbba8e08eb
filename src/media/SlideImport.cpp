#include "SlideImport.h"

#include "platform/widgets/CursorFile.h"
#include "SlideDeck.h"
#include "core/DataFolder.h"
#include "core/ProgramState.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QWidget>

const QString SlideImport::FilePattern = QStringLiteral("*.ppt; *.pptx; *.pps");
const QString SlideImport::FailureMessage = QStringLiteral(
    "Sorry, not able to import slides! Please close the program and run it with administrator privileges "
    "(righ-click on the program icon and select Run as Administrator)");

SlideImport::SlideImport(SlideImportContext context) : m(std::move(context))
{
}

void SlideImport::cleanUp()
{
    // A recording may be paused while a presentation is imported, or may
    // have started while the open dialog was up (the countdown runs on
    // behind it). Its video lies in the data folder and is packed at Stop,
    // so that clean-up keeps the videos and the reserve that lets the video
    // be finished on a full disk; every other work file goes as usual.
    if (m.state.RecordState == RecordStates::Pause || m.state.RecordState == RecordStates::Record) {
        m.state.DataFolder = DataFolderRules::dataFolderPath();
        QStringList patterns = DataFolderRules::workFilePatterns();
        patterns.removeAll(QStringLiteral("*.wmv"));
        patterns.removeAll(QStringLiteral(".*.wmv.reserve"));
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

    cleanUp();
    m.state.DataFolder = DataFolderRules::dataFolderPath();

    std::unique_ptr<SlideConverter> converter = m.createConverter ? m.createConverter() : nullptr;
    if (converter)
        converter->Open(pptFileName);

    m.statusBar.setPanel(1, QStringLiteral("Loading slides..."));
    if (const std::optional<QCursor> wait = programCursor(QStringLiteral("WAIT02.CUR")))
        m.mainWindow.setCursor(*wait);

    const int count = converter ? converter->SlideCount() : 0;
    m.state.SlideCount = QString::number(count);
    m.state.CurrentSlide = QStringLiteral("1");
    m.deck.updateCaption();

    if (converter && count > 0) {
        converter->SaveAsPng(m.state.DataFolder);
        QList<SlideConverter::JpegExport> jpegs;
        for (int i = 1; i <= count; ++i)
            jpegs << SlideConverter::JpegExport{i, m.state.DataFolder + QStringLiteral("/slide") + QString::number(i) + QStringLiteral(".jpg"), 560, 420};
        converter->ExportJpegs(jpegs);
    }
    m.ppt_txt = QStringLiteral("ppt");

    m.deck.LoadSlide();

    QString first = DataFolderRules::findFileNoCase(m.state.DataFolder, QStringLiteral("Slide1.PNG"));
    if (first.isEmpty())
        first = DataFolderRules::findFileNoCase(m.state.DataFolder, QStringLiteral("slide1.jpg"));
    if (!first.isEmpty()) {
        m.deck.slideImage().LoadImageFile(first);
        m.deck.ResizeSlide();
    } else {
        m.messages.MsgBox(&m.mainWindow, FailureMessage);
    }

    m.statusBar.setPanel(2, m.deck.SlideCaption);
    m.mainWindow.unsetCursor();
}
