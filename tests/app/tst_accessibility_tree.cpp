// What a screen reader sees of the program, read over AT-SPI as one reads it:
// each top-level window a frame or a dialog with its title, also while the
// program counts down and records. Run on a session bus of its own
// (dbus-run-session), where the accessibility bus is started on demand.
#include "ProgramFixture.h"
#include "audio/mic_frm.h"
#include "app/frmAbout.h"
#include "platform/widgets/AsxToolbar.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLabel>
#include <QtTest>

namespace {

// An accessible object on the accessibility bus.
struct Node {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &arg, const Node &n)
{
    arg.beginStructure();
    arg << n.service << n.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Node &n)
{
    arg.beginStructure();
    arg >> n.service >> n.path;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Node)

namespace {

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// A client of the accessibility bus. The program answers on its own main
// thread, so every call waits with the event loop running.
class AtspiClient {
public:
    AtspiClient() : m_bus(QStringLiteral("none"))
    {
        qDBusRegisterMetaType<Node>();
        qDBusRegisterMetaType<QList<Node>>();
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 10000);
        if (!address.isValid()) {
            m_error = QStringLiteral("no accessibility bus: ") + address.error().message();
            return;
        }
        m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("atspi-client"));
        if (!m_bus.isConnected())
            m_error = QStringLiteral("cannot reach the accessibility bus at ") + address.value();
    }
    ~AtspiClient() { QDBusConnection::disconnectFromBus(QStringLiteral("atspi-client")); }

    QString error() const { return m_error; }

    QDBusMessage call(const Node &node, const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = m_bus.asyncCall(m, 10000);
        QDBusPendingCallWatcher watcher(pending);
        if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, 11000))
            return {};
        return watcher.reply();
    }

    QList<Node> children(const Node &node)
    {
        const QDBusMessage reply = call(node, AccessibleInterface, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QList<Node>>(reply.arguments().first());
    }

    QString roleName(const Node &node)
    {
        const QDBusMessage reply = call(node, AccessibleInterface, QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    QString name(const Node &node)
    {
        const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {AccessibleInterface, QStringLiteral("Name")});
        if (reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }

    // This program's windows, as the registry lists them.
    QList<Node> windowNodes()
    {
        const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                           QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        for (const Node &app : children(desktop)) {
            if (name(app) == QCoreApplication::applicationName())
                return children(app);
        }
        return {};
    }

    // The same as "role: title".
    QStringList windows()
    {
        QStringList found;
        for (const Node &window : windowNodes())
            found << roleName(window) + QStringLiteral(": ") + name(window);
        return found;
    }

    // "role: name" of everything under `node`, a few levels deep.
    QStringList descendants(const Node &node, int depth = 3)
    {
        QStringList found;
        for (const Node &child : children(node)) {
            found << roleName(child) + QStringLiteral(": ") + name(child);
            if (depth > 1)
                found += descendants(child, depth - 1);
        }
        return found;
    }

private:
    QDBusConnection m_bus;
    QString m_error;
};

bool hasWindow(const QStringList &windows, const QString &title)
{
    return windows.contains(QStringLiteral("frame: ") + title) || windows.contains(QStringLiteral("dialog: ") + title);
}

} // namespace

class TestAccessibilityTree : public QObject {
    Q_OBJECT
private slots:
    void everyWindowIsAFrameOrDialog();
    void optionsWindowDuringCountdownAndRecording();
};

void TestAccessibilityTree::everyWindowIsAFrameOrDialog()
{
    AtspiClient atspi;
    QVERIFY2(atspi.error().isEmpty(), qPrintable(atspi.error()));
    Program p;
    Quillmar_frm &w = p.app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    p.review = std::make_unique<preview_frm>(w.CommonDialog1, QStringLiteral("no_video"), &w);
    const QList<QWidget *> windows{&w,
                                   &w.aboutBox(),
                                   &p.app->micWindow(),
                                   &p.app->optionsWindow(),
                                   p.review.get(),
                                   static_cast<QWidget *>(&p.app->fullScreenWindow())};
    for (QWidget *window : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QStringList seen;
    QVERIFY(QTest::qWaitFor([&] {
        seen = atspi.windows();
        return std::all_of(windows.begin(), windows.end(),
                           [&](QWidget *window) { return hasWindow(seen, window->windowTitle()); });
    }, 10000));
    QVERIFY2(!seen.join(u'\n').contains(QStringLiteral("filler")), qPrintable(seen.join(u'\n')));

    // The about box's notice line is a link.
    QStringList inAbout;
    for (const Node &node : atspi.windowNodes()) {
        if (atspi.name(node) == w.aboutBox().windowTitle())
            inAbout = atspi.descendants(node);
    }
    QVERIFY2(inAbout.contains(QStringLiteral("link: ") + w.aboutBox().Label1->text()), qPrintable(inAbout.join(u'\n')));
    for (QWidget *window : windows)
        window->hide();
    p.review.reset();
}

// The options window opened while the program counts down, and again while
// it records, is in the tree like any other window.
void TestAccessibilityTree::optionsWindowDuringCountdownAndRecording()
{
    AtspiClient atspi;
    QVERIFY2(atspi.error().isEmpty(), qPrintable(atspi.error()));
    Program p;
    Quillmar_frm &w = p.app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ppt_txt = QStringLiteral("ppt");
    p.messages.answers << MsgResult::No; // the microphone level question
    w.main_TB->click(QStringLiteral("record"));
    QVERIFY(p.app->state().RecordState != RecordStates::Record);

    QStringList duringCountdown, duringRecording;
    QString title;
    QTimer::singleShot(0, &w, [&] {
        CaptureOptions_frm &options = p.app->optionsWindow();
        title = options.windowTitle();
        QTest::qWaitFor([&] { return options.isVisible(); }, 5000);
        QTest::qWaitFor([&] {
            duringCountdown = atspi.windows();
            return hasWindow(duringCountdown, title);
        }, 4000);
        QTest::qWaitFor([&] { return p.app->state().RecordState == RecordStates::Record; }, 10000);
        QTest::qWaitFor([&] {
            duringRecording = atspi.windows();
            return hasWindow(duringRecording, title);
        }, 5000);
        options.reject();
    });
    w.main_TB->click(QStringLiteral("options"));

    QVERIFY2(hasWindow(duringCountdown, title), qPrintable(duringCountdown.join(u'\n')));
    QCOMPARE(p.app->state().RecordState, RecordStates::Record);
    QVERIFY2(hasWindow(duringRecording, title), qPrintable(duringRecording.join(u'\n')));
    QVERIFY(hasWindow(duringRecording, w.windowTitle()));
}

int main(int argc, char **argv)
{
    // The program's accessibility is on whether or not a screen reader runs.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestAccessibilityTree test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility_tree.moc"
