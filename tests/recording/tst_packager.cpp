// Packing a recording and saving it: the archive's entries, the save dialog's
// loop, the base-name rule, the two kinds of file, and failures that must
// neither lose the recording nor claim success.
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/Packager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The texts are compared in full, and their line breaks are bare carriage returns.
const QString Congratulations = "Congratulations!\r\rYour video presentation has been saved successfully!";
const QString NotSaved = "Video presentation is not saved: You must save your video presentation before exit!";

// A failed QVERIFY leaves only this helper: the failure is recorded, but the code that called it
// goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Recording {
    // The order of the members matters: the paths are built from tmp, video from data, and dialog
    // refers to dialogs. The folder and all that was saved in it go away with the object.
    QTemporaryDir tmp;
    QString data = tmp.path() + "/Vantorel";
    QString saveTo = tmp.path() + "/talks";
    QString video = data + "/aB3dE6gH.wmv";
    ScriptedDialogs dialogs;
    CommonDialog dialog{dialogs, nullptr};
    ScriptedMessageBoxes messages;
    // ZipAsf overwrites this with the path of a saved package; after a bare video or a failure it
    // must still read "no_video".
    QString asf_name_lb = "no_video";
    int slept = 0;

    explicit Recording(int slides = 3)
    {
        QDir().mkpath(data);
        QDir().mkpath(saveTo);
        write(data + "/version.txt", "Version 3.13.0\r\n");
        for (int n = 1; n <= slides; ++n) {
            // Each slide gets both pictures although the package takes only the first PNG: three
            // slides make six files here, of which four are packed.
            write(data + QString("/Slide%1.PNG").arg(n), "png");
            write(data + QString("/slide%1.jpg").arg(n), "jpg");
        }
        write(data + "/slidetime.xml", "<slides>\r\n</slides>\r\n");
        // The content matters: ZipAsf treats an empty video as a failed recording and never asks
        // for a name.
        write(video, QByteArray(50000, 'w'));
    }

    // The context holds pointers into this object and a lambda that uses it, so it must not
    // outlive the Recording. Sleeping only adds up the milliseconds, so the tests do not wait.
    Packager::Context context(const QString &captureError = {})
    {
        Packager::Context c;
        c.dataFolder = data;
        c.tempVideo = video;
        c.captureError = captureError;
        c.dialog = &dialog;
        c.messages = &messages;
        c.sleep = [this](int ms) { slept += ms; };
        return c;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest &m : messages.shown)
            t << m.text;
        return t;
    }
};

} // namespace

class TestPackager : public QObject {
    Q_OBJECT
private slots:
    void entriesOfTwelveSlides();
    void savesThePackage();
    void cancelTwiceThenAName();
    void baseName_data();
    void baseName();
    void savesTheBareVideo();
    void dialogNamesTheFileWritten_data();
    void dialogNamesTheFileWritten();
    void unwritableDestinationAsksAgain_data();
    void unwritableDestinationAsksAgain();
    void missingVideoIsNoSuccess();
    void captureErrorIsNoCongratulation();
};

void TestPackager::entriesOfTwelveSlides()
{
    Recording r(12);
    const QStringList entries = Packager::packageEntries(r.data);
    // 16 entries are version.txt, one PNG, 12 JPGs, slidetime.xml and the video. The JPGs take
    // positions 2 to 13, which puts slidetime.xml at 14.
    QCOMPARE(entries.size(), 16);
    QCOMPARE(entries.first(), QString("version.txt"));
    QCOMPARE(entries.at(1), QString("Slide1.PNG"));
    QCOMPARE(entries.filter(".jpg").size(), 12);
    QCOMPARE(entries.at(14), QString("slidetime.xml"));
    QCOMPARE(entries.last(), QString("aB3dE6gH.wmv"));
}

void TestPackager::savesThePackage()
{
    Recording r;
    // The second argument is the chosen filter, counted from 0: 0 is the package (.asf), 1 the
    // bare video (.wmv).
    r.dialogs.answerFile(r.saveTo + "/talk.asf", 0);
    const QString saved = Packager::ZipAsf(r.context(), r.asf_name_lb);
    QCOMPARE(saved, r.saveTo + "/talk.asf");
    QCOMPARE(r.asf_name_lb, r.saveTo + "/talk.asf");
    QCOMPARE(r.texts(), QStringList{Congratulations});
    QCOMPARE(r.messages.shown.first().title, QString("Vantorel Recorder"));
    QCOMPARE(r.slept, 500);

    const FileDialogRequest &asked = r.dialogs.fileRequests.first();
    QCOMPARE(asked.kind, FileDialogRequest::Kind::Save);
    QCOMPARE(asked.title, QString("Save Video Presentation As"));
    QCOMPARE(asked.fileName, QString());
    QCOMPARE(asked.nameFilters, (QStringList{"Advanced Systems Format (*.asf)", "Windows Media Video (*.wmv)"}));

    // The .asf package is a zip archive. unzip -Z1 prints one name per line in the archive's own
    // order, so the comparison checks the order of the entries too.
    const QStringList listing =
        TestSupport::runCommand("unzip", {"-Z1", r.saveTo + "/talk.asf"}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(listing, (QStringList{"version.txt", "Slide1.PNG", "slide1.jpg", "slide2.jpg", "slide3.jpg",
                                   "slidetime.xml", "aB3dE6gH.wmv"}));
    // The package is built as MyZip.zip in the data folder and is still there after the save, with
    // the same size as the saved file.
    QCOMPARE(QFileInfo(r.saveTo + "/talk.asf").size(), QFileInfo(r.data + "/MyZip.zip").size());
}

void TestPackager::cancelTwiceThenAName()
{
    Recording r;
    // The scripted answers are used up in order: two cancelled dialogs, then a name. Each cancel
    // must bring the "not saved" message and another dialog.
    r.dialogs.cancelFile();
    r.dialogs.cancelFile();
    r.dialogs.answerFile(r.saveTo + "/talk.asf", 0);
    QVERIFY(!Packager::ZipAsf(r.context(), r.asf_name_lb).isEmpty());
    QCOMPARE(r.dialogs.fileRequests.size(), 3);
    QCOMPARE(r.texts(), (QStringList{NotSaved, NotSaved, Congratulations}));
    QCOMPARE(r.messages.shown.first().icon, MsgIcon::None);
}

void TestPackager::baseName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("base");
    QTest::newRow("package") << "talk.asf" << ".asf" << "talk";
    // A title with a dot loses its last four characters whatever they are: "my.notes" has eight,
    // so "otes" goes and "my.n" stays. "talk" has no dot and stays whole.
    QTest::newRow("four characters cut") << "my.notes" << ".asf" << "my.n";
    QTest::newRow("no extension gets the chosen one") << "talk" << ".wmv" << "talk";
    QTest::newRow("other extension") << "talk.wmv" << ".asf" << "talk";
    // Three characters are fewer than the four to cut, so the base is empty.
    QTest::newRow("too short to cut") << "a.b" << ".asf" << "";
}

void TestPackager::baseName()
{
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QFETCH(QString, base);
    QCOMPARE(Packager::baseName(title, extension), base);
}

void TestPackager::savesTheBareVideo()
{
    Recording r;
    r.dialogs.answerFile(r.saveTo + "/talk", 1); // no extension typed, second filter
    const QString saved = Packager::ZipAsf(r.context(), r.asf_name_lb);
    QCOMPARE(saved, r.saveTo + "/talk.wmv");
    // No package was made, so the package name stays as it was even though the save succeeded.
    QCOMPARE(r.asf_name_lb, QString("no_video"));
    QFile copy(saved);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray(50000, 'w'));
    QCOMPARE(r.texts(), QStringList{Congratulations});
}

void TestPackager::dialogNamesTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter"); // 0-based
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension typed") << "talk" << 0 << "talk.asf";
    // The cut of baseName applies to the saved file too: "my.notes" becomes "my.n", and the chosen
    // filter adds ".asf".
    QTest::newRow("four characters cut") << "my.notes" << 0 << "my.n.asf";
    QTest::newRow("bare video") << "talk" << 1 << "talk.wmv";
}

// The review window opens what the shared dialog names: after a save, that
// is the file actually written, not the name typed.
void TestPackager::dialogNamesTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    Recording r;
    r.dialogs.answerFile(r.saveTo + "/" + typed, filter);
    QCOMPARE(Packager::ZipAsf(r.context(), r.asf_name_lb), r.saveTo + "/" + written);
    QVERIFY(QFile::exists(r.saveTo + "/" + written));
    QCOMPARE(r.dialog.FileName, r.saveTo + "/" + written);
    QCOMPARE(r.dialog.FileTitle, written);
}

void TestPackager::unwritableDestinationAsksAgain_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder that is a file") << false;
}

void TestPackager::unwritableDestinationAsksAgain()
{
    QFETCH(bool, readOnlyFolder);
    // Permission bits do not hold back root, so the first save would succeed and the second dialog
    // would never be asked for.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    Recording r;
    const QString locked = r.tmp.path() + "/locked";
    if (readOnlyFolder) {
        QDir().mkpath(locked);
        // Without the write bit the folder can be entered and read, but no file can be created in
        // it.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // A path that goes through a plain file cannot be created by any user, so this row also
        // runs as root.
        write(locked, "a file where a folder should be");
    }
    // Two answers are queued: the first must fail with a message and lead to a second dialog, the
    // second must succeed.
    r.dialogs.answerFile(locked + "/talk.asf", 0);
    r.dialogs.answerFile(r.saveTo + "/talk.asf", 0);
    QCOMPARE(Packager::ZipAsf(r.context(), r.asf_name_lb), r.saveTo + "/talk.asf");
    QCOMPARE(r.dialogs.fileRequests.size(), 2);
    QCOMPARE(r.texts().size(), 2);
    QVERIFY(r.texts().first().startsWith("The video presentation could not be saved."));
    QCOMPARE(r.texts().last(), Congratulations);
    // Write permission is given back before the temporary folder is removed at the end of the
    // test.
    if (readOnlyFolder)
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPackager::missingVideoIsNoSuccess()
{
    Recording r;
    // The file stays but is emptied, so its existence alone must not count as a recording.
    QFile::resize(r.video, 0);
    QVERIFY(Packager::ZipAsf(r.context("The screen could not be grabbed."), r.asf_name_lb).isEmpty());
    QCOMPARE(r.texts(), QStringList{"The video could not be recorded.\r\rThe screen could not be grabbed."});
    QCOMPARE(r.messages.shown.first().icon, MsgIcon::Critical);
    // The failure is told before a name is asked for, so no dialog opens.
    QVERIFY(r.dialogs.fileRequests.isEmpty());
    QCOMPARE(r.asf_name_lb, QString("no_video"));
}

void TestPackager::captureErrorIsNoCongratulation()
{
    // A recording cut short by the disk filling up is still saved, with the reason.
    Recording r;
    r.dialogs.answerFile(r.saveTo + "/talk.asf", 0);
    // The same kind of capture error as in missingVideoIsNoSuccess, but here the video has
    // content, so the package is saved and its path returned.
    QVERIFY(!Packager::ZipAsf(r.context("The disk is full."), r.asf_name_lb).isEmpty());
    // One message both reports the save and gives the reason; no congratulation comes before or
    // after it.
    QCOMPARE(r.texts().size(), 1);
    QVERIFY(!r.texts().first().contains("Congratulations"));
    QVERIFY(r.texts().first().endsWith("The disk is full."));
}

// No GUI application is created, which is enough because the dialogs and message boxes are
// scripted.
QTEST_GUILESS_MAIN(TestPackager)
#include "tst_packager.moc"
