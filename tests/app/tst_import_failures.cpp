// Decks and takes kept when things go wrong, through the real windows with
// the real LibreOffice: an import into a data folder that can't be written,
// an import that fails while a take is paused, a save into one of the work
// folders, and a conversion ended by its time limit.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "core/ProgramState.h"
#include "media/DeckFixtures.h"
#include "media/SlideImport.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"
#include "recording/preview_frm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

using TestSupport::whenShown;

using Program = RealProgram;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray unzipped(const QString &package, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), package, entry});
    return unzip.waitForFinished(10000) ? unzip.readAllStandardOutput() : QByteArray();
}

bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < tolerance;
}

// What the X server shows at a slide's colour spot of an image box.
QColor shownColour(ImageBox *box)
{
    const QPoint spot = box->mapToGlobal(DeckFixtures::colourSpot(box->size()));
    return box->screen()->grabWindow(0, spot.x(), spot.y(), 1, 1).toImage().pixelColor(0, 0);
}

// The first deck's colours differ from every slide of the second deck.
QColor firstDeckColour(int n)
{
    return DeckFixtures::slideColor(n + 20);
}

// Makes files unchangeable as a read-only disk does and changeable again when
// it goes: chattr +i as root, whom mode bits don't stop; write permission
// taken away for anyone else.
class Unchangeable {
public:
    explicit Unchangeable(QStringList paths) : m_paths(std::move(paths)), m_root(::geteuid() == 0)
    {
        if (!m_root) {
            m_made = true;
            for (const QString &path : m_paths) {
                QFile f(path);
                m_saved << f.permissions();
                m_made = f.setPermissions(f.permissions() & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)) && m_made;
            }
            return;
        }
        QProcess p;
        p.start(QStringLiteral("chattr"), QStringList{QStringLiteral("+i")} + m_paths);
        m_made = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    ~Unchangeable()
    {
        if (!m_root) {
            for (int i = 0; i < m_saved.size(); ++i)
                QFile::setPermissions(m_paths.at(i), m_saved.at(i));
            return;
        }
        QProcess p;
        p.start(QStringLiteral("chattr"), QStringList{QStringLiteral("-i")} + m_paths);
        p.waitForFinished(10000);
    }
    bool made() const { return m_made; }

private:
    QStringList m_paths;
    QList<QFile::Permissions> m_saved;
    bool m_root;
    bool m_made = false;
};

} // namespace

class TestImportFailures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unwritableDataFolderFailsTheImport_data();
    void unwritableDataFolderFailsTheImport();
    void failedOpenDuringATakeKeepsItsSlides_data();
    void failedOpenDuringATakeKeepsItsSlides();
    void saveIntoAWorkFolderIsRefused();
    void timedOutConversionLeavesNoTemporaryFolder();

private:
    void open(Program &p, const QString &deck);
    QStringList leftInTemp() const;

    QTemporaryDir m_tmp; // the test's own TMPDIR: every conversion works here
    QTemporaryDir m_decks;
    QString m_first, m_second, m_long;
};

void TestImportFailures::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QString log;
    // The first deck: four slides in colours of its own.
    QString first = QString::fromUtf8(DeckFixtures::fodp(4, 25.4, 19.05));
    for (int n = 1; n <= 4; ++n)
        first.replace(DeckFixtures::slideColor(n).name(), firstDeckColour(n).name());
    const QString source = m_decks.filePath(QStringLiteral("first.fodp"));
    QVERIFY(DeckFixtures::writeFile(source, first.toUtf8()));
    QVERIFY2(DeckFixtures::convert({source}, QStringLiteral("pptx"), m_decks.path(), &log), qPrintable(log));
    m_first = m_decks.filePath(QStringLiteral("first.pptx"));
    m_second = DeckFixtures::pptxDeck(m_decks.path(), QStringLiteral("second"), 12, &log);
    QVERIFY2(!m_second.isEmpty(), qPrintable(log));
    // Long enough to convert that a one-second limit always ends it.
    m_long = m_decks.filePath(QStringLiteral("long.fodp"));
    QVERIFY(DeckFixtures::writeFile(m_long, DeckFixtures::fodp(400, 25.4, 19.05)));
}

void TestImportFailures::init()
{
    // A slide that isn't there is shown blank without opening an empty name.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No file name specified")));
}

void TestImportFailures::cleanup()
{
    qunsetenv("VANTOREL_IMPORT_TIMEOUT");
    QCOMPARE(leftInTemp(), QStringList());
}

// What conversions and imports left in the test's TMPDIR.
QStringList TestImportFailures::leftInTemp() const
{
    return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestImportFailures::open(Program &p, const QString &deck)
{
    p.dialogs.answerFile(deck);
    p.w().main_TB->click(QStringLiteral("open"));
}

void TestImportFailures::unwritableDataFolderFailsTheImport_data()
{
    QTest::addColumn<bool>("filesToo");
    QTest::newRow("folder and files unchangeable") << true;
    QTest::newRow("folder alone unchangeable") << false;
}

// A data folder in which the new deck's pictures can't all be written: the
// import fails with its message, and the caption counts no picture of
// another deck and none is shown.
void TestImportFailures::unwritableDataFolderFailsTheImport()
{
    QFETCH(bool, filesToo);
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *preview = w.findChild<ImageBox *>(QStringLiteral("slide_img_N"));
    QVERIFY(preview);
    open(p, m_first);
    QCOMPARE(w.StatusBar1->Panel(2), QStringLiteral("Slide 1/4"));
    QTRY_VERIFY(near(shownColour(w.slide_img), firstDeckColour(1)));
    QTRY_VERIFY(near(shownColour(preview), firstDeckColour(2)));

    QStringList paths;
    if (filesToo) {
        for (const QString &name : QDir(p.data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            paths << p.data() + u'/' + name;
    }
    paths << p.data();
    const Unchangeable readOnly(paths);
    // A container without the right to set the immutable flag can't make
    // a folder unchangeable for root.
    if (!readOnly.made())
        QSKIP("the data folder can't be made unchangeable here (chattr +i refused)");

    open(p, m_second);
    QCOMPARE(p.messages.shown.size(), 1);
    QCOMPARE(p.messages.shown.first().text, SlideImport::FailureMessage);
    QCOMPARE(p.app->state().SlideCount, QStringLiteral("0"));
    QCOMPARE(w.StatusBar1->Panel(2), QStringLiteral("Slide 1/0"));
    QTRY_COMPARE(shownColour(w.slide_img), QColor(Qt::white));
    QTRY_COMPARE(shownColour(preview), QColor(Qt::white));
    TestSupport::saveScreenGrab(&w, filesToo ? "unwritable_all.png" : "unwritable_folder.png");

    // Paging finds none of the old deck's pictures either.
    w.navigation_TB->click(QStringLiteral("first"));
    QCOMPARE(w.StatusBar1->Panel(2), QStringLiteral("Slide 1/0"));
    QTest::qWait(200);
    QCOMPARE(shownColour(w.slide_img), QColor(Qt::white));
}

void TestImportFailures::failedOpenDuringATakeKeepsItsSlides_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a deck") << "notes";
    QTest::newRow("damaged deck") << "damaged";
}

// Record, page, Pause, open something that is no deck, Resume, Stop: the
// take keeps the deck it was recorded with, on the stage and in the package.
void TestImportFailures::failedOpenDuringATakeKeepsItsSlides()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("talk.pptx"));
    const QByteArray whole = readAll(m_second);
    QVERIFY(DeckFixtures::writeFile(bad, kind == u"notes" ? QByteArray("These are my notes, not slides.\n")
                                                          : whole.left(whole.size() / 2)));
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    open(p, m_first);
    QCOMPARE(p.app->state().SlideCount, QStringLiteral("4"));

    p.messages.answers << MsgResult::No; // should the level ask, record anyway
    w.main_TB->click(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QTest::qWait(700);
    w.navigation_TB->click(QStringLiteral("next"));
    QTest::qWait(700);
    w.main_TB->click(QStringLiteral("pause"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Pause));
    p.messages.shown.clear();

    open(p, bad);
    QCOMPARE(p.messages.shown.size(), 1);
    QCOMPARE(p.messages.shown.first().text, SlideImport::FailureMessage);
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Pause));
    QCOMPARE(w.StatusBar1->Panel(2), QStringLiteral("Slide 2/4"));
    QTRY_VERIFY(near(shownColour(w.slide_img), firstDeckColour(2)));

    w.main_TB->click(QStringLiteral("resume"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Record));
    QTest::qWait(700);
    const QString package = dir.filePath(QStringLiteral("take.asf"));
    p.dialogs.answerFile(package, 0);
    w.main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.messages.shown.last().text,
             QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));

    const QStringList entries =
        TestSupport::runCommand(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(entries.mid(0, 7), (QStringList{"version.txt", "Slide1.PNG", "slide1.jpg", "slide2.jpg", "slide3.jpg",
                                             "slide4.jpg", "slidetime.xml"}));
    QCOMPARE(entries.size(), 8);
    QVERIFY(entries.last().endsWith(QStringLiteral(".wmv")));
    // Each picture is the first deck's.
    const QImage png = QImage::fromData(unzipped(package, QStringLiteral("Slide1.PNG")));
    QVERIFY(near(png.pixelColor(DeckFixtures::colourSpot(png.size())), firstDeckColour(1)));
    for (int n = 1; n <= 4; ++n) {
        const QImage jpg = QImage::fromData(unzipped(package, QStringLiteral("slide%1.jpg").arg(n)));
        QCOMPARE(jpg.size(), QSize(560, 420));
        QVERIFY2(near(jpg.pixelColor(DeckFixtures::colourSpot(jpg.size())), firstDeckColour(n), 40),
                 qPrintable(QString::number(n)));
    }
    const QString log = QString::fromLatin1(unzipped(package, QStringLiteral("slidetime.xml")));
    QVERIFY2(log.contains(QStringLiteral("<slide currentS=\"2\">")), qPrintable(log));
}

// The save dialog refuses the data folder and its "Preview" folder however
// the path is written, says why and stays open; what the presenter keeps
// elsewhere, and a file already in the data folder, outlive Review and Record.
void TestImportFailures::saveIntoAWorkFolderIsRefused()
{
    QtDialogBackend fileDialogs;
    Program p(&fileDialogs);
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString data = p.data();
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(data, elsewhere.filePath(QStringLiteral("work"))));

    // Goes to `folder` in the dialog, names the file `name` and accepts, as
    // the dialog's Save (or Open) button does.
    auto type = [](QFileDialog *d, const QString &folder, const QString &name, int filter) {
        d->setDirectory(folder);
        d->selectNameFilter(d->nameFilters().value(filter));
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    };

    whenShown<QFileDialog>(&w, [&](QFileDialog *d) { type(d, m_decks.path(), QStringLiteral("first.pptx"), 0); });
    w.main_TB->click(QStringLiteral("open"));
    QCOMPARE(p.app->state().SlideCount, QStringLiteral("4"));
    // Kept there once the deck is open (opening one deletes the packages there).
    const QString kept = data + QStringLiteral("/talk.asf");
    QVERIFY(DeckFixtures::writeFile(kept, "kept by the presenter"));

    // The folder as the dialog is sent there, however it is written.
    struct Refused {
        QString why;    // what the message says of the folder
        QString written;
        QString name;
        int filter; // 0 ".asf", 1 ".wmv"
    };
    const QString previewFolder = data + QStringLiteral("/Preview");
    const QString work = QStringLiteral("the recorder keeps its work files in that folder");
    const QString review = QStringLiteral("the review window empties that folder");
    const QList<Refused> refused = {
        {work, data, QStringLiteral("talk.asf"), 0},
        {work, data + u'/', QStringLiteral("talk"), 1},
        {work, elsewhere.filePath(QStringLiteral("work")), QStringLiteral("talk.asf"), 0},
        {review, data + QStringLiteral("/../Vantorel/Preview"), QStringLiteral("talk.asf"), 0},
        {review, previewFolder + u'/', QStringLiteral("talk"), 0},
        {review, elsewhere.filePath(QStringLiteral("work/Preview")), QStringLiteral("talk"), 1},
    };
    const QString saved = elsewhere.filePath(QStringLiteral("talk.asf"));
    QStringList said;
    bool stayedOpen = true;
    auto saveDialog = [&](const QString &target, bool refuse) {
        whenShown<QFileDialog>(&w, [&, target, refuse](QFileDialog *d) {
            QTimer boxes;
            connect(&boxes, &QTimer::timeout, d, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                said << box->text();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            });
            boxes.start(20);
            if (refuse) {
                for (const Refused &r : refused) {
                    type(d, r.written, r.name, r.filter);
                    stayedOpen = stayedOpen && d->isVisible();
                }
            }
            type(d, QFileInfo(target).path(), QFileInfo(target).fileName(), 0);
        });
    };

    p.messages.answers << MsgResult::No;
    w.main_TB->click(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QTest::qWait(1000);
    saveDialog(saved, true);
    w.main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));
    QVERIFY(stayedOpen);
    QCOMPARE(said.size(), refused.size());
    for (int i = 0; i < refused.size(); ++i) {
        QVERIFY2(said.at(i).contains(refused.at(i).why), qPrintable(said.at(i)));
        QVERIFY2(said.at(i).endsWith(QStringLiteral("Please choose another folder.")), qPrintable(said.at(i)));
    }
    QCOMPARE(p.messages.shown.last().text,
             QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    QCOMPARE(readAll(kept), QByteArray("kept by the presenter"));
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/talk.wmv")));
    QCOMPARE(QDir(previewFolder).entryList(QDir::Files), QStringList());
    const QByteArray package = readAll(saved);
    QVERIFY(package.startsWith("PK"));

    // Review unpacks and plays it; the next take's Record and save leave it be.
    bool played = false;
    QTimer::singleShot(0, &w, [&] {
        preview_frm *review = p.app->reviewWindow();
        QVERIFY(review);
        QTRY_COMPARE_WITH_TIMEOUT(review->player->playbackState(), QMediaPlayer::PlayingState, 20000);
        played = true;
        review->Command1->click();
    });
    w.main_TB->click(QStringLiteral("preview"));
    QVERIFY(played);
    p.messages.answers << MsgResult::No;
    w.main_TB->click(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QTest::qWait(1000);
    saveDialog(elsewhere.filePath(QStringLiteral("second.asf")), false);
    w.main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));
    QVERIFY(QFileInfo(elsewhere.filePath(QStringLiteral("second.asf"))).size() > 0);
    QCOMPARE(readAll(saved), package);
    QCOMPARE(readAll(kept), QByteArray("kept by the presenter"));
}

// A conversion ended by the time limit takes LibreOffice's own temporary
// folder with it: nothing of it stays in TMPDIR.
void TestImportFailures::timedOutConversionLeavesNoTemporaryFolder()
{
    Program p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    qputenv("VANTOREL_IMPORT_TIMEOUT", "1");
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("LibreOffice took longer than 1 s")));
    open(p, m_long);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(p.messages.shown.size(), 1);
    QCOMPARE(p.messages.shown.first().text, SlideImport::FailureMessage);
    QCOMPARE(w.StatusBar1->Panel(2), QStringLiteral("Slide 1/0"));
    // Whatever the killed LibreOffice still held is gone with the import.
    QTest::qWait(500);
    QCOMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("lu*.tmp")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestImportFailures)
#include "tst_import_failures.moc"
