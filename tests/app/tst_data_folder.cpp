// The data folder's rules: where it is, which folders exist, which work files a
// clean-up removes.
#include "core/DataFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the folder rules in DataFolderRules against real temporary folders and real environment
// variables. Qt Test runs each private slot as a test; where a slot has a partner ending in _data,
// that partner runs first and fills a table, and the test slot then runs once per row, reading its
// columns with QFETCH. The clean-up and search tests have no table and build their files
// themselves. No state is kept in the class, so each run prepares the folders it needs.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void location_data();
    void location();
    void dirExists_data();
    void dirExists();
    void cleanupRemovesWorkFilesOnly();
    void findsFilesWithoutRegardToCase();
    void workFolderHoweverWritten_data();
    void workFolderHoweverWritten();
};

void TestDataFolder::location_data()
{
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    // Both variables are set here, so the row also proves that APPDATA wins over XDG_DATA_HOME.
    QTest::newRow("APPDATA set") << "/srv/users/ann" << "/ignored" << "/srv/users/ann/Vantorel";
    QTest::newRow("APPDATA with trailing slash") << "/srv/users/ann/" << "" << "/srv/users/ann/Vantorel";
    QTest::newRow("XDG data home") << "" << "/home/bo/.data" << "/home/bo/.data/Vantorel";
    QTest::newRow("neither") << "" << "" << QDir::homePath() + "/.local/share/Vantorel";
    // A relative XDG path must give the same result as no path at all: the fallback under the home
    // folder.
    QTest::newRow("relative XDG is ignored") << "" << "rel/dir" << QDir::homePath() + "/.local/share/Vantorel";
}

void TestDataFolder::location()
{
    QFETCH(QString, appData);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    const QByteArray oldApp = qgetenv("APPDATA"), oldXdg = qgetenv("XDG_DATA_HOME");
    // An empty column means the variable is unset, not set to an empty string.
    appData.isEmpty() ? qunsetenv("APPDATA") : qputenv("APPDATA", appData.toLocal8Bit());
    xdgDataHome.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", xdgDataHome.toLocal8Bit());
    QCOMPARE(DataFolderRules::dataFolderPath(), expected);
    QCOMPARE(DataFolderRules::previewFolderPath(), expected + "/Preview");
    // isNull rather than isEmpty, since qgetenv returns a null array for an unset variable only;
    // one set to an empty value is put back as empty.
    oldApp.isNull() ? qunsetenv("APPDATA") : qputenv("APPDATA", oldApp);
    oldXdg.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldXdg);
}

void TestDataFolder::dirExists_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("expected");
    QTest::newRow("folder") << "full" << true;
    QTest::newRow("folder with trailing slash") << "full/" << true;
    QTest::newRow("empty folder") << "empty" << true;
    QTest::newRow("empty folder with trailing slash") << "empty/" << true;
    QTest::newRow("file") << "full/file.txt" << false;
    QTest::newRow("file with trailing slash") << "full/file.txt/" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("missing with trailing slash") << "missing/" << false;
    QTest::newRow("empty path") << "<empty>" << false;
}

void TestDataFolder::dirExists()
{
    QFETCH(QString, relative);
    QFETCH(bool, expected);
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("full");
    QDir(tmp.path()).mkpath("empty");
    QFile f(tmp.filePath("full/file.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The marker is needed because an empty `relative` would give the temporary folder plus a
    // slash, which exists, and not an empty path.
    const QString path = relative == "<empty>" ? QString() : tmp.path() + '/' + relative;
    QCOMPARE(DataFolderRules::DirExists(path), expected);
}

void TestDataFolder::cleanupRemovesWorkFilesOnly()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QStringList doomed = {"abc12345.wmv", "OLD.WMV", "slide1.jpg", "Slide1.JPG", "Slide1.PNG", "x.png",
                                "MyZip.zip", "talk.ASF", "slidetime.xml", "Notes.Xml", ".abc12345.wmv.reserve"};
    // Near misses: "jpg" is an ending without a dot, "movie.wmv.part" has the ending in the
    // middle, and "movie.reserve" lacks the leading dot and the ".wmv" of the reserve file above.
    const QStringList kept = {"version.txt", "notes.pptx", "jpg", "movie.wmv.part", "readme", "movie.reserve"};
    for (const QString &name : doomed + kept) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A file with a doomed ending one level down shows that the clean-up does not descend into
    // subfolders.
    dir.mkpath("Preview");
    QFile inPreview(dir.filePath("Preview/clip.wmv"));
    QVERIFY(inPreview.open(QIODevice::WriteOnly));
    inPreview.close();

    DataFolderRules::deleteMatching(tmp.path(), DataFolderRules::workFilePatterns());

    // Without QDir::Hidden the listing would leave out dot files on Unix, and a surviving
    // ".abc12345.wmv.reserve" would go unnoticed.
    QStringList left = dir.entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted the same way, so the comparison depends on the names alone and not on
    // the listing's order.
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(QFile::exists(dir.filePath("Preview/clip.wmv")));

    // A folder that does not exist is no error.
    DataFolderRules::deleteMatching(tmp.filePath("missing"), DataFolderRules::workFilePatterns());
}

void TestDataFolder::findsFilesWithoutRegardToCase()
{
    QTemporaryDir tmp;
    QFile f(tmp.filePath("Slide1.PNG"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The answer carries the spelling on disk, "Slide1.PNG", not the one asked for.
    QCOMPARE(DataFolderRules::findFileNoCase(tmp.path(), "Slide1.png"), tmp.filePath("Slide1.PNG"));
    QCOMPARE(DataFolderRules::findFileNoCase(tmp.path(), "slide1.PNG"), tmp.filePath("Slide1.PNG"));
    QVERIFY(DataFolderRules::findFileNoCase(tmp.path(), "Slide2.png").isEmpty());
}

void TestDataFolder::workFolderHoweverWritten_data()
{
    QTest::addColumn<QString>("path"); // "<data>" and "<link>" stand for the data folder and a link to it
    QTest::addColumn<int>("expected");
    // The enum values travel as int, a type that QFETCH and QCOMPARE handle without any
    // registration.
    const int data = int(DataFolderRules::WorkFolder::Data), preview = int(DataFolderRules::WorkFolder::Preview),
              none = int(DataFolderRules::WorkFolder::None);
    QTest::newRow("data folder") << "<data>" << data;
    QTest::newRow("trailing slash") << "<data>/" << data;
    QTest::newRow("dot dot") << "<data>/Preview/.." << data;
    QTest::newRow("link") << "<link>" << data;
    QTest::newRow("Preview") << "<data>/Preview" << preview;
    QTest::newRow("Preview through the link, trailing slash") << "<link>/Preview/" << preview;
    QTest::newRow("Preview by dot dot") << "<data>/../Vantorel/./Preview" << preview;
    // Only Preview itself counts; a path that merely begins with it belongs to neither work
    // folder.
    QTest::newRow("a folder inside Preview") << "<data>/Preview/kept" << none;
    QTest::newRow("the folder above") << "<data>/.." << none;
    QTest::newRow("missing") << "<data>/nothing" << none;
    QTest::newRow("empty") << "" << none;
}

void TestDataFolder::workFolderHoweverWritten()
{
    QFETCH(QString, path);
    QFETCH(int, expected);
    TestSupport::ScopedAppData appData;
    // mkpath creates the missing parents too, so this one call provides the data folder, Preview
    // and "kept", which the link and the rows below rely on.
    QVERIFY(QDir().mkpath(appData.dataFolder() + QStringLiteral("/Preview/kept")));
    QTemporaryDir other;
    // The link lives in a separate temporary folder, so its path has to be resolved before it can
    // match the data folder.
    const QString link = other.filePath(QStringLiteral("work"));
    QVERIFY(QFile::link(appData.dataFolder(), link));
    // Replaces in place: "<link>/Preview/" becomes the link's path followed by "/Preview/", while
    // the empty row has no marker and stays empty.
    path.replace(QStringLiteral("<data>"), appData.dataFolder()).replace(QStringLiteral("<link>"), link);
    QCOMPARE(int(DataFolderRules::workFolderOf(path)), expected);
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
