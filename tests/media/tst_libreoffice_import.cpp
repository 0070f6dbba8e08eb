/*
 * Runs the slide import end to end with the installed LibreOffice on decks built once in
 * initTestCase. The decks start as flat XML presentations and are converted to pptx, ppt and pps,
 * so no binary deck needs to be stored for them. Before each test or data row, init makes a fresh
 * data folder and a Harness. import() then scripts the file dialog's answer and runs openSlides,
 * and the tests read the files, state, status bar and messages left behind. After each row,
 * cleanup also fails the test if a conversion process is still running.
 */
#include "DeckFixtures.h"
#include "SlideTestKit.h"
#include "core/DataFolder.h"
#include "media/SlideImport.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/slides/SlideConverter.h"
#include "platform/widgets/StatusBar.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace SlideTestKit;

// The import with the real LibreOffice and Poppler, on decks made here.
class TestLibreOfficeImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importsRealDecks_data();
    void importsRealDecks();
    void awkwardFileNames_data();
    void awkwardFileNames();
    void badInputEndsWithTheMessage_data();
    void badInputEndsWithTheMessage();
    void hangingConversionIsKilledWithItsGroup();

private:
    struct Harness;
    void import(const QString &path, LibreOfficeSlideConverter::Options options = {});
    static QList<qint64> conversionProcesses();

    // The decks are written once and shared by every row, so a test that needs another name or
    // place copies one out first.
    QTemporaryDir m_fixtures;
    QTemporaryDir m_tmp; // this test's conversions work here, apart from any other program's
    // Declared before the harness, so that it is destroyed after the harness that works in its
    // folder.
    std::unique_ptr<TestSupport::ScopedAppData> m_appData;
    std::unique_ptr<Harness> h;
};

// Member order matters here: CommonDialog1 is constructed from dialogs and mainWindow, so both
// must stand above it.
struct TestLibreOfficeImport::Harness {
    Stage stage;
    QWidget mainWindow;
    StatusBar statusBar{6, 100};
    ScriptedDialogs dialogs;
    CommonDialog CommonDialog1{dialogs, &mainWindow};
    ScriptedMessageBoxes messages;
    QString ppt_txt = QStringLiteral("no");
};

void TestLibreOfficeImport::initTestCase()
{
    // A failed check in initTestCase makes QtTest skip all the test functions, so a machine
    // without LibreOffice reports this one reason and not a row of import failures.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(), "LibreOffice is not installed");
    QVERIFY(m_tmp.isValid());
    // Must come before the first conversion: QDir::tempPath() reads TMPDIR, child processes
    // inherit it, and conversionProcesses() builds its search text from it.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    const QString dir = m_fixtures.path();
    struct Deck {
        const char *name;
        int slides;
        double w, h;
        QList<int> hidden;
    };
    // 25.4 x 19.05 cm is 10 x 7.5 inches (4:3); 33.867 x 19.05 cm is 16:9.
    const Deck decks[] = {{"one", 1, 25.4, 19.05, {}},     {"twelve", 12, 25.4, 19.05, {}},
                          {"wide", 3, 33.867, 19.05, {}},  {"three", 3, 25.4, 19.05, {}},
                          {"backup", 3, 25.4, 19.05, {2}}};
    QStringList pptx;
    for (const Deck &d : decks) {
        const QString path = dir + u'/' + QLatin1String(d.name) + QStringLiteral(".fodp");
        QVERIFY(DeckFixtures::writeFile(path, DeckFixtures::fodp(d.slides, d.w, d.h, d.hidden)));
        // The "three" deck stays out of the pptx batch because it is exported to ppt and pps
        // further down.
        if (qstrcmp(d.name, "three") != 0)
            pptx << path;
    }
    QString log;
    QVERIFY2(DeckFixtures::convert(pptx, QStringLiteral("pptx"), dir, &log), qPrintable(log));
    QVERIFY2(DeckFixtures::convert({dir + QStringLiteral("/three.fodp")}, QStringLiteral("ppt"), dir, &log), qPrintable(log));
    QVERIFY2(DeckFixtures::convert({dir + QStringLiteral("/three.fodp")}, QStringLiteral("pps"), dir, &log), qPrintable(log));
    // The backup deck hides its second slide as PowerPoint does.
    const QString second = TestSupport::runCommand(
        QStringLiteral("unzip"), {QStringLiteral("-p"), dir + QStringLiteral("/backup.pptx"), QStringLiteral("ppt/slides/slide2.xml")});
    // If the export dropped the hidden mark, the "hidden second slide" row would import an
    // ordinary deck and pass without testing anything. Only the first 400 characters of the XML go
    // into the failure text.
    QVERIFY2(second.contains(QStringLiteral("show=\"0\"")), qPrintable(second.left(400)));
}

void TestLibreOfficeImport::init()
{
    m_appData = std::make_unique<TestSupport::ScopedAppData>();
    QDir().mkpath(m_appData->dataFolder());
    h = std::make_unique<Harness>();
}

void TestLibreOfficeImport::cleanup()
{
    // The harness goes before the data folder its objects work on, the reverse of init.
    h.reset();
    m_appData.reset();
    // A failure here still counts against the row that has just run, so a leftover process is
    // reported under the test that started it.
    QVERIFY(conversionProcesses().isEmpty());
}

// Processes still running from one of this test's conversions (their profile
// and input lie in a "vantorel-import-" folder under our TMPDIR).
QList<qint64> TestLibreOfficeImport::conversionProcesses()
{
    // The search text is an absolute path below this test's own TMPDIR, so a LibreOffice the user
    // has open, or a parallel run, does not match.
    const QByteArray marker = QFile::encodeName(QDir::tempPath()) + "/vantorel-import-";
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool ok = false;
        const qint64 n = pid.toLongLong(&ok);
        // /proc also holds folders that are not processes, such as "sys"; only names that parse as
        // a number are pids.
        if (!ok)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // The arguments in cmdline are separated by zero bytes, so the raw bytes are searched. A
        // process that ended after the listing can't be opened and is passed over, and a zombie
        // has an empty cmdline and does not count as running.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            found << n;
    }
    return found;
}

void TestLibreOfficeImport::import(const QString &path, LibreOfficeSlideConverter::Options options)
{
    // Inside this method the name import means this local object and hides the method itself. The
    // context refers to the harness's members, so h must live until openSlides returns.
    SlideImport import(SlideImportContext{
        h->CommonDialog1, h->messages, h->stage.state, h->statusBar, h->mainWindow, h->ppt_txt, *h->stage.deck,
        [] { DataFolderRules::deleteMatching(DataFolderRules::dataFolderPath(), DataFolderRules::workFilePatterns()); },
        [options] { return std::make_unique<LibreOfficeSlideConverter>(options); }});
    // The answer is queued first because openSlides asks for the file while it runs.
    h->dialogs.answerFile(path);
    import.openSlides();
}

static QStringList expectedFiles(int count)
{
    // Two files are expected for each slide, with different capitals: a count of 1 gives
    // "Slide1.PNG" and "slide1.jpg". Sorting is by character, so "Slide10.PNG" comes before
    // "Slide2.PNG"; slideFiles sorts the same way and the lists can be compared directly.
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("Slide%1.PNG").arg(n) << QStringLiteral("slide%1.jpg").arg(n);
    names.sort();
    return names;
}

static QStringList slideFiles(const QString &folder)
{
    // QDir's name filters ignore case unless told otherwise, so "*.png" finds "Slide1.PNG" too.
    // Its default order ignores case as well, hence the plain sort afterwards.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
    names.sort();
    return names;
}

static QColor spot(const QImage &img)
{
    // The spot is worked out from the image's own size, so the same check serves the 960x720 PNG,
    // the 560x420 JPEG and the scaled picture on the stage.
    return img.pixelColor(DeckFixtures::colourSpot(img.size()));
}

void TestLibreOfficeImport::importsRealDecks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    // The sizes follow from the decks' page sizes at 96 pixels per inch: 10 x 7.5 inches give 960
    // x 720, and 33.867 cm is 13.333 inches, which gives 1280.
    QTest::addColumn<QSize>("pngSize");
    QTest::newRow("one slide, pptx") << "one.pptx" << 1 << QSize(960, 720);
    QTest::newRow("twelve slides, pptx") << "twelve.pptx" << 12 << QSize(960, 720);
    QTest::newRow("16:9, pptx") << "wide.pptx" << 3 << QSize(1280, 720);
    QTest::newRow("ppt") << "three.ppt" << 3 << QSize(960, 720);
    QTest::newRow("pps") << "three.pps" << 3 << QSize(960, 720);
    // The count stays 3: a hidden slide is imported like the others.
    QTest::newRow("hidden second slide, pptx") << "backup.pptx" << 3 << QSize(960, 720);
}

void TestLibreOfficeImport::importsRealDecks()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(QSize, pngSize);
    // The timer can only tick while the import lets events through. It is stopped as soon as the
    // import returns, so more than 5 ticks of 50 ms means that the event loop ran during the
    // conversion; a blocking wait would leave the count near 0.
    int ticks = 0;
    QTimer ticker; // the window's event loop keeps running while LibreOffice works
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(50);
    import(m_fixtures.filePath(file));
    ticker.stop();

    const QString data = m_appData->dataFolder();
    QCOMPARE(slideFiles(data), expectedFiles(count));
    QCOMPARE(h->stage.state.SlideCount, QString::number(count));
    QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 1/%1").arg(count));
    QVERIFY(h->messages.shown.isEmpty());
    QVERIFY(ticks > 5);
    for (int n = 1; n <= count; ++n) {
        const QImage png(data + QStringLiteral("/Slide%1.PNG").arg(n));
        const QImage jpg(data + QStringLiteral("/slide%1.jpg").arg(n));
        QCOMPARE(png.size(), pngSize);
        // The JPEG has one fixed size for every deck, the 16:9 one included, whereas the PNG
        // follows the page's shape.
        QCOMPARE(jpg.size(), QSize(560, 420));
        if (n == 1)
            png.save(TestSupport::artifactsFolder() + QStringLiteral("/imported_%1.png").arg(QFileInfo(file).completeBaseName()));
        QVERIFY2(near(spot(png), DeckFixtures::slideColor(n), 6), qPrintable(file + QString::number(n)));
        // JPEG compression shifts colours, hence a tolerance of 16 here against 6 for the PNG.
        QVERIFY2(near(spot(jpg), DeckFixtures::slideColor(n), 16), qPrintable(file + QString::number(n)));
    }
    QVERIFY(near(spot(h->stage.slide_img->image()), DeckFixtures::slideColor(1), 8));
    // Paging reaches every slide, the hidden one included.
    for (int n = 2; n <= qMin(count, 3); ++n) {
        h->stage.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
        QCOMPARE(h->stage.deck->SlideCaption, QStringLiteral("Slide %1/%2").arg(n).arg(count));
        QVERIFY2(near(spot(h->stage.slide_img->image()), DeckFixtures::slideColor(n), 8), qPrintable(file + QString::number(n)));
    }
    // Only the twelve-slide deck gets here. The position is kept as text, so the step from "9" to
    // "10" shows that it is counted as a number and that two-digit file names are found, with
    // slide 11 in the preview.
    if (count >= 11) {
        h->stage.state.CurrentSlide = QStringLiteral("9");
        h->stage.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
        QVERIFY(near(spot(h->stage.slide_img->image()), DeckFixtures::slideColor(10), 8));
        QVERIFY(near(spot(h->stage.panel.slide_img_N->image()), DeckFixtures::slideColor(11), 8));
    }
}

void TestLibreOfficeImport::awkwardFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << "my talk  final.pptx";
    QTest::newRow("quotes") << "the \"big\" 'one'.pptx";
    // The dash begins the file name, not the whole argument, because the path handed over starts
    // with the folder.
    QTest::newRow("leading dash") << "-headless.pptx";
    QTest::newRow("non-ASCII") << QStringLiteral("Präsentation Ünïcødé 日本.pptx");
}

void TestLibreOfficeImport::awkwardFileNames()
{
    QFETCH(QString, name);
    // The folder holds nothing but the copied deck, so that the listing at the end shows any file
    // the conversion added.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(m_fixtures.filePath(QStringLiteral("one.pptx")), path));
    import(path);
    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("1"));
    QCOMPARE(slideFiles(m_appData->dataFolder()), expectedFiles(1));
    // Nothing is left beside the user's file (no lock file, no output).
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
}

void TestLibreOfficeImport::badInputEndsWithTheMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("soffice");
    QTest::newRow("not a presentation") << "talk.pptx" << QByteArray("These are my notes, not slides.\n") << "soffice";
    QTest::newRow("empty file") << "talk.pptx" << QByteArray() << "soffice";
    // The content is not empty, so this row differs from the one above; here the program itself
    // can't be started.
    QTest::newRow("LibreOffice missing") << "talk.pptx" << QByteArray("PK") << "/nonexistent/soffice";
    // Encrypted by tools/make_protected_deck.py with the password "secret".
    QFile protectedDeck(QStringLiteral(VANTOREL_SOURCE_DIR "/tests/media/fixtures/protected.odp"));
    QVERIFY(protectedDeck.open(QIODevice::ReadOnly));
    QTest::newRow("password-protected") << "protected.odp" << protectedDeck.readAll() << "soffice";
}

void TestLibreOfficeImport::badInputEndsWithTheMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, soffice);
    // An earlier import's slides must go as well.
    writeSlides(m_appData->dataFolder(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(DeckFixtures::writeFile(path, content));

    import(path, {soffice, 120000});

    // A failed import leaves the count at 0 but the position at 1, which is why the status bar
    // reads "Slide 1/0".
    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("0"));
    QCOMPARE(h->statusBar.Panel(2), QStringLiteral("Slide 1/0"));
    QVERIFY(slideFiles(m_appData->dataFolder()).isEmpty());
    QCOMPARE(h->messages.shown.size(), 1);
    QCOMPARE(h->messages.shown.first().text, SlideImport::FailureMessage);
    // The wait cursor has to be taken back on the failing path as well.
    QCOMPARE(h->mainWindow.cursor().shape(), Qt::ArrowCursor);
}

void TestLibreOfficeImport::hangingConversionIsKilledWithItsGroup()
{
    // A stand-in for soffice that hangs as a stuck LibreOffice does: a
    // launcher that started a second process and waits for it.
    QTemporaryDir dir;
    const QString pids = dir.filePath(QStringLiteral("pids"));
    const QString script = dir.filePath(QStringLiteral("soffice"));
    // The shell writes its own pid ($$) first, then appends that of the background sleep ($!);
    // arg() fills both places marked %1. Killing the shell alone would leave the sleep running for
    // up to 600 seconds, and the check of the second pid would catch it.
    QVERIFY(DeckFixtures::writeFile(script, QStringLiteral("#!/bin/sh\necho $$ > '%1'\nsleep 600 &\necho $! >> '%1'\nwait\n")
                                                .arg(pids)
                                                .toUtf8()));
    // Without the execute permission the script could not be started, and the test would see a
    // failed start, not a hang.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QElapsedTimer clock;
    clock.start();
    import(m_fixtures.filePath(QStringLiteral("one.pptx")), {script, 1500});
    // The limit given is 1500 ms. The bound is ten times that to allow for a slow machine, yet far
    // below the 600 seconds of the sleep.
    QVERIFY2(clock.elapsed() < 15000, "the time limit was not kept");

    // Running out of time ends like any other failed conversion: no slides and exactly one
    // message.
    QCOMPARE(h->stage.state.SlideCount, QStringLiteral("0"));
    QCOMPARE(h->messages.shown.size(), 1);
    QFile f(pids);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> started = f.readAll().split('\n');
    QCOMPARE(started.size(), 3); // two pids and the last line end
    for (const QByteArray &pid : started) {
        if (pid.isEmpty())
            continue;
        // Gone, or at most a zombie waiting for init to reap it.
        QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid)));
        // A status file that can't be opened means the process is gone, which passes.
        if (status.open(QIODevice::ReadOnly))
            QVERIFY2(status.readAll().contains("State:\tZ"), pid.constData());
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file must be included after it or
// the program would not link.
QTEST_MAIN(TestLibreOfficeImport)
#include "tst_libreoffice_import.moc"
