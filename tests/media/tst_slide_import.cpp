/*
 * Runs SlideImport::openSlides against scripted dialogs, scripted message boxes and a fake
 * converter, then checks the picture files, shared state, captions and status bar it leaves. Qt
 * Test calls init and cleanup around each data row, so a row starts with its own data folder and
 * Harness. A test adjusts the Harness script, calls open to queue the dialog answer and run the
 * import, and reads the outcome from the stage, the data folder and the record the converter fills
 * in. Tests about a second import call open twice on the same Harness, because what the first deck
 * left behind is what they examine.
 */
#include "SlideTestKit.h"
#include "core/DataFolder.h"
#include "media/SlideImport.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/StatusBar.h"
#include "platform/fakes/slides/FakeSlideConverter.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtTest>

using namespace SlideTestKit;

// openSlides over a stand-in converter: the order of its steps, the state it
// leaves, and what it does with the data folder.
class TestSlideImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void importsAndShowsSlideOne();
    void cancelKeepsTheEarlierSlides_data();
    void cancelKeepsTheEarlierSlides();
    void failedConversionShowsTheMessage_data();
    void failedConversionShowsTheMessage();
    void shorterSecondDeckLeavesNoStaleFiles();
    void failedImportShowsNoneOfTheOldDeck();
    void unwrittenPictureFailsTheImport_data();
    void unwrittenPictureFailsTheImport();
    void importDuringARecordingKeepsTheVideo_data();
    void importDuringARecordingKeepsTheVideo();
    void waitCursorAndStatusWhileConverting();

private:
    struct Harness;
    // Declared ahead of h so that default destruction, like cleanup, takes the Harness down while
    // the data folder setup still exists.
    std::unique_ptr<TestSupport::ScopedAppData> m_appData;
    std::unique_ptr<Harness> h;
};

// Members are built in declaration order, and CommonDialog1 and the import take references to
// earlier ones, so new members they need must go above them. The lambdas capture this, so a
// Harness has to stay at one address; the test class keeps it on the heap.
struct TestSlideImport::Harness {
    Stage stage;
    QWidget mainWindow;
    StatusBar statusBar{6, 100};
    ScriptedDialogs dialogs;
    CommonDialog CommonDialog1{dialogs, &mainWindow};
    ScriptedMessageBoxes messages;
    QString ppt_txt = QStringLiteral("no");
    int deleteAllCalls = 0;
    FakeSlideConverter::Script script;
    // Shared with the converters the factory makes, so a test can still read it after a converter
    // is gone.
    std::shared_ptr<FakeSlideConverter::Record> record = std::make_shared<FakeSlideConverter::Record>();
    // Last, so it is destroyed first, before the objects its context was built from.
    std::unique_ptr<SlideImport> import;

    Harness()
    {
        import = std::make_unique<SlideImport>(SlideImportContext{
            CommonDialog1, messages, stage.state, statusBar, mainWindow, ppt_txt, *stage.deck,
            [this] {
                // Stands in for the program's own delete-all step. The count tells a test whether
                // an import got as far as clearing the folder. DataFolder has to be set first,
                // since the next statement deletes from whatever folder it names.
                ++deleteAllCalls;
                stage.state.DataFolder = DataFolderRules::dataFolderPath();
                DataFolderRules::deleteMatching(stage.state.DataFolder, DataFolderRules::workFilePatterns());
            },
            [this] { return std::make_unique<FakeSlideConverter>(script, record); }});
    }

    // Writes the deck to the temporary directory and returns its path. A repeated name overwrites
    // the earlier file, and an empty content gives the zero-byte deck used by the failure tests.
    // The QFile closes as the function returns, so the bytes are on file before an import opens
    // the path.
    QString deck(const QString &name, const QByteArray &content = "deck")
    {
        const QString path = QDir::tempPath() + u'/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    // The slide count comes from the script, not from the file's content. The answer must be
    // queued before openSlides, which asks for the file during the call.
    void open(const QString &path, int slides)
    {
        script.slides = slides;
        dialogs.answerFile(path);
        import->openSlides();
    }
};

// QDir name filters ignore case, so "*.png" also finds "Slide1.PNG". Sorting by QDir::Name is
// case-sensitive, which puts the capital "Slide" names before the "slide" ones; the expected lists
// rely on that order.
static QStringList slideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

void TestSlideImport::init()
{
    m_appData = std::make_unique<TestSupport::ScopedAppData>();
    // The folder is created here so that the tests can list it or put files in it before any
    // import has run.
    QDir().mkpath(m_appData->dataFolder());
    h = std::make_unique<Harness>();
}

void TestSlideImport::cleanup()
{
    // The Harness goes first because its objects may still refer to the data folder that m_appData
    // sets up.
    h.reset();
    m_appData.reset();
}

void TestSlideImport::importsAndShowsSlideOne()
{
    h->open(h->deck(QStringLiteral("talk.pptx")), 3);

    QCOMPARE(h->dialogs.fileRequests.size(), 1);
    const FileDialogRequest &request = h->dialogs.fileRequests.first();
    QCOMPARE(request.title, QStringLiteral("Open PowerPoint File"));
    QCOMPARE(request.kind, FileDialogRequest::Kind::Open);
    QCOMPARE(request.nameFilters, (QStringList{"PowerPoint 2003 (*.ppt)", "PowerPoint 2007/2010 (*.pptx)",
                                               "PowerPointShow (*.pps)"}));
    QCOMPARE(h->CommonDialog1.DefaultExt, QStringLiteral("ppt; ppx, pps"));

    QCOMPARE(h->deleteAllCalls, 1);
    QCOMPARE(h->stage.state.DataFolder, m_appData->dataFolder());
    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("3"));
    QCOMPARE(h->stage.state.CurrentSlide, QStringLiteral("1"));
    QCOMPARE(h->stage.deck->SlideCaption, QStringLiteral("Slide 1/3"));
    QCOMPARE(h->statusBar.Panel(1), QStringLiteral("Loading slides..."));
    QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 1/3"));
    // The field turns from "no" to "ppt" although the deck is a .pptx: the value marks that a deck
    // was opened, not its extension. Failed imports set it too.
    QCOMPARE(h->ppt_txt, QStringLiteral("ppt"));
    QCOMPARE(h->import->pptFileName, h->record->opened.first());
    // Each slide leaves two files, a PNG and a JPEG, so three slides give six names.
    QCOMPARE(slideFiles(m_appData->dataFolder()),
             (QStringList{"Slide1.PNG", "Slide2.PNG", "Slide3.PNG", "slide1.jpg", "slide2.jpg", "slide3.jpg"}));
    QCOMPARE(QImage(m_appData->dataFolder() + QStringLiteral("/slide2.jpg")).size(), QSize(560, 420));
    QVERIFY(near(centre(*h->stage.slide_img), FakeSlideConverter::slideColor(1)));
    // The picture shown is 747 wide where slide2.jpg is 560, at the same height of 420, so the
    // size on screen must not be taken from the JPEG's size.
    QCOMPARE(h->stage.slide_img->image().size(), QSize(747, 420));
    // The preview holds the slide after the current one, here slide 2 of 3.
    QVERIFY(near(centre(*h->stage.panel.slide_img_N), FakeSlideConverter::slideColor(2)));
    QVERIFY(h->messages.shown.isEmpty());
    QCOMPARE(h->mainWindow.cursor().shape(), Qt::ArrowCursor);
}

void TestSlideImport::cancelKeepsTheEarlierSlides_data()
{
    QTest::addColumn<bool>("cancelError");
    QTest::newRow("plain cancel") << false;
    QTest::newRow("cancel with CancelError left set") << true;
}

void TestSlideImport::cancelKeepsTheEarlierSlides()
{
    QFETCH(bool, cancelError);
    h->open(h->deck(QStringLiteral("first.pptx")), 2);
    const QStringList files = slideFiles(m_appData->dataFolder());
    // Moves to slide 2 so that a cancel which wrongly went back to slide 1 would be noticed.
    h->stage.deck->navigation_TB_ButtonClick(QStringLiteral("next"));

    h->CommonDialog1.CancelError = cancelError;
    h->dialogs.cancelFile();
    h->import->openSlides();

    QCOMPARE(h->dialogs.fileRequests.size(), 2);
    // Still 1 from the first import: the cancel has to return before the folder is cleared and
    // before a converter is made, or the earlier slides would be lost.
    QCOMPARE(h->deleteAllCalls, 1);
    QCOMPARE(h->record->converters, 1);
    QCOMPARE(slideFiles(m_appData->dataFolder()), files);
    QCOMPARE(h->stage.state.CurrentSlide, QStringLiteral("2"));
    QCOMPARE(h->stage.deck->SlideCaption, QStringLiteral("Slide 2/2"));
    // The name does not survive a cancel: it is back at the file pattern even though the first
    // deck is still shown.
    QCOMPARE(h->import->pptFileName, SlideImport::FilePattern);
}

void TestSlideImport::failedConversionShowsTheMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("slides");
    // Here the script offers 3 slides, so the failure comes from the empty file alone. The next
    // row has content but converts to 0 slides.
    QTest::newRow("empty file") << QByteArray() << 3;
    QTest::newRow("no slides converted") << QByteArray("not a deck") << 0;
}

void TestSlideImport::failedConversionShowsTheMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(int, slides);
    h->open(h->deck(QStringLiteral("broken.pptx"), content), slides);

    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("0"));
    // The current slide is set to 1 even when the count is 0, hence the odd "1/0".
    QCOMPARE(h->stage.deck->SlideCaption, QStringLiteral("Slide 1/0"));
    QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 1/0"));
    QCOMPARE(h->ppt_txt, QStringLiteral("ppt"));
    QVERIFY(slideFiles(m_appData->dataFolder()).isEmpty());
    QCOMPARE(h->messages.shown.size(), 1);
    const MessageRequest &box = h->messages.shown.first();
    QCOMPARE(box.text, QStringLiteral("Sorry, not able to import slides! Please close the program and run it with "
                                      "administrator privileges (righ-click on the program icon and select Run as "
                                      "Administrator)"));
    QCOMPARE(box.buttons, MsgButtons::OK);
    QCOMPARE(box.icon, MsgIcon::None);
    QCOMPARE(box.title, applicationTitle());

    // "last" after a count of 0 gives slide 0 of 0.
    h->stage.deck->navigation_TB_ButtonClick(QStringLiteral("last"));
    QCOMPARE(h->stage.panel2.last(), QStringLiteral("Slide 0/0"));
}

void TestSlideImport::shorterSecondDeckLeavesNoStaleFiles()
{
    h->open(h->deck(QStringLiteral("long.pptx")), 5);
    // Five slides make 10 files. Without clearing the folder, the pictures of slides 3 to 5 would
    // remain beside those of the two-slide deck.
    QCOMPARE(slideFiles(m_appData->dataFolder()).size(), 10);
    h->open(h->deck(QStringLiteral("short.pps")), 2);
    QCOMPARE(slideFiles(m_appData->dataFolder()),
             (QStringList{"Slide1.PNG", "Slide2.PNG", "slide1.jpg", "slide2.jpg"}));
    QCOMPARE(h->stage.deck->SlideCaption, QStringLiteral("Slide 1/2"));

    // A deck of one slide: the preview shows nothing of the deck before it.
    h->open(h->deck(QStringLiteral("one.pptx")), 1);
    QVERIFY(near(centre(*h->stage.slide_img), FakeSlideConverter::slideColor(1)));
    QVERIFY(blank(*h->stage.panel.slide_img_N));
}

void TestSlideImport::failedImportShowsNoneOfTheOldDeck()
{
    h->open(h->deck(QStringLiteral("good.pptx")), 3);
    // Proves the preview really showed the old deck; otherwise the blank checks below could pass
    // without anything being cleared.
    QVERIFY(near(centre(*h->stage.panel.slide_img_N), FakeSlideConverter::slideColor(2)));
    h->open(h->deck(QStringLiteral("broken.pptx"), QByteArray()), 3);
    QCOMPARE(h->messages.shown.size(), 1);
    QVERIFY(blank(*h->stage.slide_img));
    QVERIFY(blank(*h->stage.panel.slide_img_N));
}

void TestSlideImport::unwrittenPictureFailsTheImport_data()
{
    QTest::addColumn<bool>("pngFails");
    QTest::addColumn<QList<int>>("failingJpegs");
    QTest::addColumn<QString>("state");
    QTest::newRow("no PNGs") << true << QList<int>{} << RecordStates::Stop;
    QTest::newRow("one JPEG") << false << QList<int>{2} << RecordStates::Stop;
    // The same failure as the row above, but in a pause, where the outcome is the opposite: the
    // old deck is kept.
    QTest::newRow("one JPEG, take paused") << false << QList<int>{2} << RecordStates::Pause;
}

// A deck whose pictures are not all written is a failed import; during a take
// the deck shown before stays, pictures, count and current slide.
void TestSlideImport::unwrittenPictureFailsTheImport()
{
    QFETCH(bool, pngFails);
    QFETCH(QList<int>, failingJpegs);
    QFETCH(QString, state);
    h->open(h->deck(QStringLiteral("first.pptx")), 2);
    // On slide 2 of 2, a kept position can be told apart from a reset to slide 1.
    h->stage.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    const QStringList before = slideFiles(m_appData->dataFolder());

    // Set after the first import, so only the second one runs under the row's state.
    h->stage.state.RecordState = state;
    h->script.pngFails = pngFails;
    h->script.failingJpegs = QSet<int>(failingJpegs.begin(), failingJpegs.end());
    h->open(h->deck(QStringLiteral("second.ppt")), 3);

    QCOMPARE(h->messages.shown.size(), 1);
    QCOMPARE(h->messages.shown.first().text, SlideImport::FailureMessage);
    QCOMPARE(h->ppt_txt, QStringLiteral("ppt"));
    // A paused take still needs its slides. The second deck would have had 3 slides, so the
    // unchanged files, count 2 and "Slide 2/2" show that nothing of it replaced the first deck.
    if (state == RecordStates::Pause) {
        QCOMPARE(slideFiles(m_appData->dataFolder()), before);
        QCOMPARE(h->stage.state.SlideCount, QStringLiteral("2"));
        QCOMPARE(h->stage.state.CurrentSlide, QStringLiteral("2"));
        QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 2/2"));
        QVERIFY(near(centre(*h->stage.slide_img), FakeSlideConverter::slideColor(2)));
        return;
    }
    QVERIFY(slideFiles(m_appData->dataFolder()).isEmpty());
    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("0"));
    QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 1/0"));
    QVERIFY(blank(*h->stage.slide_img));
    QVERIFY(blank(*h->stage.panel.slide_img_N));
}

void TestSlideImport::importDuringARecordingKeepsTheVideo_data()
{
    QTest::addColumn<QString>("before");    // the state when Open is clicked
    QTest::addColumn<QString>("meanwhile"); // the state once the dialog is answered
    QTest::newRow("paused") << RecordStates::Pause << RecordStates::Pause;
    // Open is clicked while stopped, but recording has begun by the time the dialog is answered.
    // The import must therefore look at the state after the dialog; a value read before it would
    // let the video be deleted.
    QTest::newRow("countdown ends behind the dialog") << RecordStates::Stop << RecordStates::Record;
}

void TestSlideImport::importDuringARecordingKeepsTheVideo()
{
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    const QString video = m_appData->dataFolder() + QStringLiteral("/Ab12Cd34.wmv");
    // The paused capture's room for finishing its video on a full disk.
    const QString reserve = m_appData->dataFolder() + QStringLiteral("/.Ab12Cd34.wmv.reserve");
    for (const QString &path : {video, reserve}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("video");
    }
    h->stage.state.RecordState = before;
    // Any value other than 1 will do: it lets the later check prove that the import itself went
    // back to slide 1.
    h->stage.state.CurrentSlide = QStringLiteral("4");
    h->dialogs.whileFileDialogOpen = [&] { h->stage.state.RecordState = meanwhile; };

    h->open(h->deck(QStringLiteral("during pause.pptx")), 2);
    // The hook would run again at the next open and put the recording state back over the Stop set
    // below; it also refers to this function's locals.
    h->dialogs.whileFileDialogOpen = nullptr;
    QVERIFY(QFileInfo::exists(video));
    QVERIFY(QFileInfo::exists(reserve));
    QCOMPARE(h->stage.state.CurrentSlide, QStringLiteral("1"));
    // Going back to slide 1 through an import during a take adds no slide time entry.
    QVERIFY(h->stage.state.SlideTimeEntries.isEmpty());
    QCOMPARE(slideFiles(m_appData->dataFolder()).size(), 4);

    // With the take stopped, the same kind of import removes both files, so it was the state that
    // protected them above.
    h->stage.state.RecordState = RecordStates::Stop;
    h->open(h->deck(QStringLiteral("after.pptx")), 1);
    QVERIFY(!QFileInfo::exists(video));
    QVERIFY(!QFileInfo::exists(reserve));
}

void TestSlideImport::waitCursorAndStatusWhileConverting()
{
    QString statusDuring;
    Qt::CursorShape cursorDuring = Qt::ArrowCursor;
    // Runs from inside the conversion, the only moment when the busy status and cursor can be
    // seen, since openSlides has put the arrow back by the time it returns.
    h->script.duringConversion = [&] {
        statusDuring = h->statusBar.Panel(1);
        cursorDuring = h->mainWindow.cursor().shape();
        // A second Open while this one runs is ignored.
        h->dialogs.answerFile(h->deck(QStringLiteral("other.pptx")));
        h->import->openSlides();
    };
    h->open(h->deck(QStringLiteral("slow.pptx")), 2);
    QCOMPARE(statusDuring, QStringLiteral("Loading slides..."));
    // The busy cursor is a custom picture, which Qt reports as BitmapCursor rather than
    // WaitCursor.
    QCOMPARE(cursorDuring, Qt::BitmapCursor);
    QCOMPARE(h->mainWindow.cursor().shape(), Qt::ArrowCursor);
    // One converter and one dialog in total: the nested Open gave up before even asking for a
    // file, although an answer was waiting.
    QCOMPARE(h->record->converters, 1);
    QCOMPARE(h->dialogs.fileRequests.size(), 1);
}

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestSlideImport)
#include "tst_slide_import.moc"
