// The review window: it unpacks the package the shared dialog names into the
// Preview folder and plays its video; Browse opens another, and a package
// from elsewhere never writes outside the Preview folder.
#include "platform/widgets/CommonDialog.h"
#include "platform/zip/Zip.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/preview_frm.h"
#include "support/LyingArchive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtTest>

#include <zip.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <csignal>
#include <pthread.h>

#include <thread>

namespace {

// A 3-second WMV2/WMA clip, written by ffmpeg.
QString makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=24:duration=3",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "wmv2", "-b:v", "700k",
                            "-c:a", "wmav2", "-shortest", path});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.exitCode() == 0 ? path : QString();
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void opensNothingBeforeAPackage();
    void playsTheSavedPackage();
    void browseCancelEmptiesPreview();
    void browseHostilePackage();
    void packageLargerThanTheDiskIsRefused();
    void packageThatLiesAboutItsSizesIsRefused();
    void videoThatNeverStartsIsReported();

private:
    void waitUntilPlaying(preview_frm &w, bool countFrames);

    TestSupport::ScopedAppData m_appData;
    QTemporaryDir m_tmp;
    QString m_package;
    QString m_hostile;
};

void TestReview::initTestCase()
{
    const QString clip = makeClip(m_tmp.path() + "/aB3dE6gH.wmv");
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not write the clip");
    QFile version(m_tmp.path() + "/version.txt");
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write("Version 3.13.0\r\n");
    version.close();

    ZipPacker packer;
    packer.AddFileToZip(m_tmp.path() + "/version.txt");
    packer.AddFileToZip(clip);
    packer.DestinationZipFile = m_tmp.path() + "/talk.asf";
    QVERIFY(packer.Zip());
    m_package = packer.DestinationZipFile;

    // A package with names that try to leave the folder.
    m_hostile = m_tmp.path() + "/hostile.asf";
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(m_hostile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    const QByteArray abs = QFile::encodeName(m_tmp.path() + "/abs.txt");
    for (const QByteArray &name : {QByteArray("../evil.txt"), abs})
        zip_file_add(za, name.constData(), zip_source_buffer(za, "x", 1, 0), 0);
    zip_file_add(za, "sub/dir/clip.wmv", zip_source_file(za, QFile::encodeName(clip).constData(), 0, -1), 0);
    QCOMPARE(zip_close(za), 0);
}

void TestReview::init()
{
    QDir().mkpath(preview_frm::previewFolder());
    QFile stale(preview_frm::previewFolder() + "/stale.jpg");
    QVERIFY(stale.open(QIODevice::WriteOnly));
}

// Playing, with a length and a picture; with countFrames, frames reach the screen.
void TestReview::waitUntilPlaying(preview_frm &w, bool countFrames)
{
    int frames = 0;
    const QMetaObject::Connection counting =
        connect(w.WindowsMediaPlayer1->videoSink(), &QVideoSink::videoFrameChanged, &w, [&frames] { ++frames; });
    const auto stopCounting = qScopeGuard([&] { disconnect(counting); });
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.player->playbackState(), QMediaPlayer::PlayingState, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(w.player->duration() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(w.player->hasVideo(), 20000);
    if (countFrames)
        QTRY_VERIFY_WITH_TIMEOUT(frames > 5, 20000);
}

void TestReview::opensNothingBeforeAPackage()
{
    ScriptedDialogs dialogs;
    CommonDialog dialog(dialogs, nullptr);
    dialog.FileName = m_package;
    preview_frm w(dialog, "no_video", nullptr);
    QCOMPARE(w.windowTitle(), QString("Review Video Presentation"));
    QCOMPARE(QDir(preview_frm::previewFolder()).entryList(QDir::Files), QStringList{"stale.jpg"});
    QVERIFY(w.player->source().isEmpty());
}

void TestReview::playsTheSavedPackage()
{
    ScriptedDialogs dialogs;
    CommonDialog dialog(dialogs, nullptr);
    dialog.FileName = m_package;
    preview_frm w(dialog, m_package, nullptr);
    QStringList files = QDir(preview_frm::previewFolder()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"aB3dE6gH.wmv", "version.txt"}));
    waitUntilPlaying(w, true);

    QSignalSpy unloaded(&w, &preview_frm::unloaded);
    w.Command1->click();
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(w.isHidden());
}

void TestReview::browseCancelEmptiesPreview()
{
    ScriptedDialogs dialogs;
    CommonDialog dialog(dialogs, nullptr);
    preview_frm w(dialog, "no_video", nullptr);
    w.Command3->click();
    QCOMPARE(dialogs.fileRequests.size(), 1);
    const FileDialogRequest &asked = dialogs.fileRequests.first();
    QCOMPARE(asked.kind, FileDialogRequest::Kind::Open);
    QCOMPARE(asked.title, QString("Preview Video Presentation"));
    QCOMPARE(asked.nameFilters, QStringList{"Vantorel Video File (*.asf)"});
    QCOMPARE(dialog.FileName, QString("*.asf"));
    QVERIFY(QDir(preview_frm::previewFolder()).isEmpty());
    QVERIFY(w.player->source().isEmpty());
}

void TestReview::browseHostilePackage()
{
    ScriptedDialogs dialogs;
    CommonDialog dialog(dialogs, nullptr);
    preview_frm w(dialog, "no_video", nullptr);
    dialogs.answerFile(m_hostile);
    w.Command3->click();
    QStringList files = QDir(preview_frm::previewFolder()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"abs.txt", "clip.wmv", "evil.txt"}));
    QVERIFY(!QFile::exists(m_tmp.path() + "/abs.txt"));
    QVERIFY(!QFile::exists(QFileInfo(preview_frm::previewFolder()).path() + "/evil.txt"));
    waitUntilPlaying(w, false);
}

// A package that unpacks to more than the Preview folder's disk holds (here
// 6 MB of zeros, a few kilobytes packed) writes nothing and says why.
void TestReview::packageLargerThanTheDiskIsRefused()
{
    const QByteArray preview = QFile::encodeName(preview_frm::previewFolder());
    if (::mount("tmpfs", preview.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("mounting a small disk needs root (CI runs as root)");
    const auto unmount = qScopeGuard([&] { ::umount2(preview.constData(), MNT_DETACH); });

    const QString bomb = m_tmp.path() + "/large.asf";
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(bomb).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    static const QByteArray zeros(6 * 1000 * 1000, '\0');
    zip_file_add(za, "zeros.wmv", zip_source_buffer(za, zeros.constData(), zip_uint64_t(zeros.size()), 0), 0);
    QCOMPARE(zip_close(za), 0);
    QVERIFY(QFileInfo(bomb).size() < 100 * 1000);

    ScriptedDialogs dialogs;
    ScriptedMessageBoxes messages;
    CommonDialog dialog(dialogs, nullptr);
    preview_frm w(dialog, "no_video", nullptr, &messages);
    dialogs.answerFile(bomb);
    w.Command3->click();
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.startsWith("The video presentation could not be unpacked for review: "),
             qPrintable(messages.shown[0].text));
    QVERIFY2(messages.shown[0].text.contains("6.0 MB"), qPrintable(messages.shown[0].text));
    QVERIFY(QDir(preview_frm::previewFolder()).isEmpty());

    // A package that fits unpacks as before, without a word.
    dialogs.answerFile(m_package);
    w.Command3->click();
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(QFile::exists(preview_frm::previewFolder() + "/aB3dE6gH.wmv"));
}

// A package whose last entry declares 1000 bytes and inflates to 64 MB: the
// window shows why it plays nothing, and the unpacking writes no more than the
// declared sizes; the package's video, unpacked before the lie was found, is
// not played either.
void TestReview::packageThatLiesAboutItsSizesIsRefused()
{
    QFile clip(m_tmp.path() + "/aB3dE6gH.wmv");
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QList<QPair<QByteArray, QByteArray>> entries = {
        {"version.txt", "Version 3.13.0\r\n"}, {"aB3dE6gH.wmv", clip.readAll()}, {"slide1.jpg", {}}};
    const qint64 declared = entries[0].second.size() + entries[1].second.size() + 1000;
    const QString lying = m_tmp.path() + "/lying.asf";
    QVERIFY(LyingArchive::write(lying, m_tmp.path() + "/zeros", entries, "slide1.jpg", qint64(64) << 20, 1000));
    QVERIFY(QFileInfo(lying).size() < declared + 200 * 1000);

    ScriptedDialogs dialogs;
    ScriptedMessageBoxes messages;
    CommonDialog dialog(dialogs, nullptr);
    preview_frm w(dialog, "no_video", nullptr, &messages);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    dialogs.answerFile(lying);
    const qint64 before = LyingArchive::bytesWritten();
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    const qint64 written = LyingArchive::bytesWritten() - before;
    // The window's own talk with the X server is counted too: a little slack.
    QVERIFY2(before >= 0 && written <= declared + 256 * 1024,
             qPrintable(QString("%1 bytes written, %2 declared").arg(written).arg(declared)));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text,
             QString("The video presentation could not be unpacked for review: lying.asf is damaged: its entry "
                     "slide1.jpg holds more than the 1000 bytes it declares."));
    QCOMPARE(messages.parents[0], &w);
    QVERIFY(QDir(preview_frm::previewFolder()).isEmpty());
    // The player is handed the empty folder, as for any package without a video.
    QTRY_VERIFY(!w.player->source().isEmpty());
    QVERIFY2(!w.player->source().toLocalFile().endsWith(".wmv"), qPrintable(w.player->source().toString()));
    QTest::qWait(500);
    QVERIFY(!w.player->hasVideo());

    // An honest package plays as before.
    dialogs.answerFile(m_package);
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    QCOMPARE(messages.shown.size(), 1);
    waitUntilPlaying(w, false);
    w.close();
}

// A video whose file gives its first bytes and then nothing more (a pipe
// that a writer holds open) leaves the player loading: the presenter is told
// instead of being left before a black window.
void TestReview::videoThatNeverStartsIsReported()
{
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes messages;
    CommonDialog dialog(dialogs, nullptr);
    dialog.FileName = m_package;
    preview_frm w(dialog, m_package, nullptr, &messages);
    // The window opens the video once it is on the screen: until then the
    // unpacked file can be swapped for the pipe.
    const QString video = preview_frm::previewFolder() + "/aB3dE6gH.wmv";
    QFile clip(video);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray head = clip.read(512);
    clip.close();
    QVERIFY(QFile::remove(video));
    QCOMPARE(::mkfifo(QFile::encodeName(video).constData(), 0600), 0);
    std::atomic_bool done = false;
    std::thread writer([&] {
        // A reader that lets go early makes the write fail, not end the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        QFile pipe(video);
        if (!pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        pipe.write(head);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    const auto stopWriting = qScopeGuard([&] {
        done = true;
        // A writer still waiting for a reader is let go by one.
        QFile unblock(video);
        if (writer.joinable() && unblock.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            writer.join();
        if (writer.joinable())
            writer.join();
    });
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), 1, 30000);
    QCOMPARE(messages.shown[0].text, QString("The video presentation could not be played."));
    QCOMPARE(w.player->position(), 0);
    w.close();
}

QTEST_MAIN(TestReview)
#include "tst_review.moc"
