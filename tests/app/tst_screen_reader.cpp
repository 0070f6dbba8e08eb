// The program while a screen reader reads it: a client process of its own
// (libatspi, from Python) reads the whole accessibility tree over the real
// AT-SPI bus twice a second, while the presenter opens decks through the real
// Open dialog. Run on a session bus of its own (dbus-run-session), where the
// accessibility bus is started on demand.
#include "ProgramFixture.h"
#include "media/DeckFixtures.h"
#include "platform/widgets/CommonDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

// Waits in an event loop of its own, as the program's own loop runs: the
// program answers the client at once (a wait that sleeps between rounds would
// make every answer late, and the client far slower than a screen reader).
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(20);
    loop.exec();
    return done();
}

// The program on fakes, but with the toolkit's own file dialog and the real
// slide converter.
struct ProgramWithDialogs {
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes messages;
    QtDialogBackend dialogs;
    RecordingShell shell;
    X11WindowSystem windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    std::unique_ptr<RecorderApp> app;

    ProgramWithDialogs()
    {
        RecorderApp::Components c;
        c.platform = PlatformServices{&messages, &dialogs, &shell, &windows,
                                      [](QWidget &) { return std::unique_ptr<Camera>(new FakeCamera); }};
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.captureFactory = [] { return std::unique_ptr<ScreenCapture>(new FakeScreenCapture); };
        app = std::make_unique<RecorderApp>(std::move(c));
        Quillmar_frm &w = app->window();
        w.endProgram = [] {};
        w.browserFactory = [](QWidget *parent) { return std::unique_ptr<Browser>(new FakeBrowser(parent)); };
    }
};

// The reading client: its passes as it reports them on its output.
class TreeReader {
public:
    explicit TreeReader(const QString &applicationName)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                if (words.size() == 4 && words[0] == "pass") {
                    ++m_passes;
                    m_largest = std::max(m_largest, words[2].toInt());
                }
            }
        });
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VANTOREL_SOURCE_DIR "/tests/app/read_accessibility_tree.py"), applicationName,
                         QStringLiteral("0.5")});
        m_process.waitForStarted(10000);
    }
    ~TreeReader()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    int passes() const { return m_passes; }
    int largestPass() const { return m_largest; }

    // Waits, with the program answering, until the client has read the tree
    // `count` more times.
    bool waitForPasses(int count, int timeoutMs = 15000)
    {
        const int until = m_passes + count;
        return runUntil([&] { return m_passes >= until || !running(); }, timeoutMs) && m_passes >= until;
    }

private:
    QProcess m_process;
    int m_passes = 0;
    int m_largest = 0;
};

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decksOpenedWhileTheTreeIsRead();

private:
    QTemporaryDir m_tmp;
    QString m_deck;
};

void TestScreenReader::initTestCase()
{
    QString log;
    m_deck = DeckFixtures::pptxDeck(m_tmp.path(), QStringLiteral("talk2"), 2, &log);
    QVERIFY2(!m_deck.isEmpty(), qPrintable(log));
}

// Twenty opens, each with the client reading while the dialog is up and
// while the slides load. A fault shows as the test program dying.
void TestScreenReader::decksOpenedWhileTheTreeIsRead()
{
    ProgramWithDialogs p;
    Quillmar_frm &w = p.app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TreeReader reader(QCoreApplication::applicationName());
    QVERIFY2(reader.waitForPasses(2, 30000), "the client never read the program's tree");
    const int mainWindowOnly = reader.largestPass();

    for (int open = 1; open <= 20; ++open) {
        bool typed = false;
        QString failure;
        QTimer::singleShot(0, &w, [&] {
            QFileDialog *dialog = nullptr;
            runUntil([&] {
                dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            }, 10000);
            if (!dialog) {
                failure = QStringLiteral("no Open dialog");
                return;
            }
            if (!reader.waitForPasses(2)) {
                failure = QStringLiteral("the client stopped reading while the dialog was up");
                dialog->reject();
                return;
            }
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                failure = QStringLiteral("the dialog has no file name box");
                dialog->reject();
                return;
            }
            name->setFocus();
            QTest::keyClicks(name, m_deck);
            QTest::keyClick(name, Qt::Key_Return);
            typed = true;
        });
        w.main_TB_ButtonClick(QStringLiteral("open"));
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("open %1: %2").arg(open).arg(failure)));
        QVERIFY(typed);
        QCOMPARE(p.app->state().SlideCount, QStringLiteral("2"));
        QVERIFY2(reader.waitForPasses(1), qPrintable(QStringLiteral("open %1: the client stopped reading").arg(open)));
    }
    QVERIFY(reader.running());
    // The client read the whole tree, the dialog's inside included.
    QVERIFY2(reader.largestPass() > mainWindowOnly, qPrintable(QString::number(reader.largestPass())));
}

int main(int argc, char **argv)
{
    // The program's accessibility is on whether or not a screen reader runs.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel Recorder"));
    QTEST_SET_MAIN_SOURCE_PATH
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_reader.moc"
