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
#include "platform/widgets/ExplorerBar.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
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

    QVariant property(const Node &node, const QString &name)
    {
        const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {AccessibleInterface, name});
        if (reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    }

    // The AT-SPI states of the object, one bit each (ATSPI_STATE_*).
    quint64 states(const Node &node)
    {
        const QDBusMessage reply = call(node, AccessibleInterface, QStringLiteral("GetState"));
        if (reply.arguments().isEmpty())
            return 0;
        const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().first());
        return words.size() < 2 ? 0 : quint64(words[0]) | (quint64(words[1]) << 32);
    }

    // Runs the object's action of that name as a screen reader does; false
    // when it has none.
    bool doAction(const Node &node, const QString &action)
    {
        const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
        for (int i = 0; i < 8; ++i) {
            const QDBusMessage reply = call(node, actionInterface, QStringLiteral("GetName"), {i});
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return false;
            if (reply.arguments().first().toString() == action)
                return call(node, actionInterface, QStringLiteral("DoAction"), {i}).type() == QDBusMessage::ReplyMessage;
        }
        return false;
    }

    // The object the program shows on the bus for `widget`, by the path its
    // bridge gives it.
    Node nodeOf(QWidget *widget)
    {
        const QList<Node> windows = windowNodes();
        if (windows.isEmpty())
            return {};
        const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget));
        return {windows.first().service,
                QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(id))};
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

constexpr int CheckedState = 4;  // ATSPI_STATE_CHECKED
constexpr int ShowingState = 25; // ATSPI_STATE_SHOWING

bool has(quint64 states, int state)
{
    return states & (quint64(1) << state);
}

// The window shown and active, the keyboard in it.
bool showActive(Quillmar_frm &w)
{
    w.Show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// What the presenter can see of the widget: its part that no ancestor clips,
// within the window.
bool shownOnScreen(QWidget *widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// Every widget the Tab key reaches from where the focus is, once round; in
// `unseen` those that were out of sight when they took the focus.
QList<QWidget *> tabWalk(QWidget *window, QList<QWidget *> *unseen)
{
    QList<QWidget *> reached;
    for (int step = 0; step < 400; ++step) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (!next || reached.contains(next))
            break;
        reached << next;
        if (!shownOnScreen(next))
            *unseen << next;
    }
    return reached;
}

// What the X server shows of the side menu, once it has settled: two grabs
// in a row the same.
QImage settledMenu(Quillmar_frm &w)
{
    const QRect menu(w.ebDemo->mapTo(&w, QPoint(0, 0)) + (w.geometry().topLeft() - w.frameGeometry().topLeft()),
                     w.ebDemo->size());
    QImage last = TestSupport::grabScreen(&w).copy(menu);
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QImage now = TestSupport::grabScreen(&w).copy(menu);
        if (now == last)
            break;
        last = now;
    }
    return last;
}

QString describe(QWidget *w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        name = w->toolTip();
    return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
}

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
    void sideMenuChildrenAfterItsScrollBarHides();
    void toggleActionOpensAndClosesAGroup_data();
    void toggleActionOpensAndClosesAGroup();
    void tabAndShowingReachOnlyWhatIsShown();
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

// A screen reader asks for a child by the count it read a moment before;
// when the side menu's scroll bar has hidden in between, there is no such
// child any more, and the answer says so.
void TestAccessibilityTree::sideMenuChildrenAfterItsScrollBarHides()
{
    AtspiClient atspi;
    QVERIFY2(atspi.error().isEmpty(), qPrintable(atspi.error()));
    Program p;
    Quillmar_frm &w = p.app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.main_TB->click(QStringLiteral("more"));
    auto *scroll = w.ebDemo->findChild<QScrollArea *>();
    QVERIFY(scroll);
    auto openAll = [&](int state) {
        for (ExplorerBarGroup *group : w.ebDemo->Groups())
            group->setState(state);
    };
    openAll(1);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QTRY_VERIFY(!atspi.windowNodes().isEmpty());
    const Node area = atspi.nodeOf(scroll);
    QCOMPARE(atspi.property(area, QStringLiteral("ChildCount")).toInt(), 2);

    openAll(0);
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    const QDBusMessage reply = atspi.call(area, AccessibleInterface, QStringLiteral("GetChildAtIndex"), {1});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const Node none = qdbus_cast<Node>(reply.arguments().value(0));
    QCOMPARE(none.path.path(), QStringLiteral("/org/a11y/atspi/null"));
    QCOMPARE(atspi.property(area, QStringLiteral("ChildCount")).toInt(), 1);
    const QList<Node> children = atspi.children(area);
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first().path.path(), atspi.nodeOf(scroll->viewport()).path.path());
}

void TestAccessibilityTree::toggleActionOpensAndClosesAGroup_data()
{
    QTest::addColumn<bool>("longMenu");
    QTest::addColumn<QString>("group");
    QTest::newRow("short menu, Slides open") << false << QStringLiteral("powerpoint");
    QTest::newRow("long menu, Draw closed") << true << QStringLiteral("draw");
}

// The Toggle action on a group's title does what a click does: the group
// opens or closes on screen, and the state the bus reports is the one shown.
void TestAccessibilityTree::toggleActionOpensAndClosesAGroup()
{
    QFETCH(bool, longMenu);
    QFETCH(QString, group);
    AtspiClient atspi;
    QVERIFY2(atspi.error().isEmpty(), qPrintable(atspi.error()));
    Program p;
    Quillmar_frm &w = p.app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (longMenu)
        w.main_TB->click(QStringLiteral("more"));
    ExplorerBarGroup *g = w.ebDemo->findGroup(group);
    QVERIFY(g);
    QWidget *panel = g->Items().first()->Control();
    const QList<ExplorerBarGroup *> groups = w.ebDemo->Groups();
    ExplorerBarGroup *next = groups.value(groups.indexOf(g) + 1);
    QVERIFY(next);
    QTRY_VERIFY(!atspi.windowNodes().isEmpty());
    const Node title = atspi.nodeOf(g->titleBar());
    QCOMPARE(atspi.name(title), g->Title());

    // A pointer left over the menu by another test would light the button
    // under it once the panel shows again.
    QCursor::setPos(w.screen()->geometry().bottomRight());
    const bool openAtFirst = g->State() == 1;
    const QImage before = settledMenu(w);
    const int nextTopBefore = next->y();
    for (const bool open : {!openAtFirst, openAtFirst}) {
        QVERIFY(atspi.doAction(title, QStringLiteral("Toggle")));
        QTRY_COMPARE(g->State(), open ? 1 : 0);
        QCOMPARE(panel->isVisible(), open);
        // The groups below move by the panel's height.
        auto nextTop = [&] { return next->y(); };
        if (open == openAtFirst)
            QTRY_COMPARE(nextTop(), nextTopBefore);
        else if (open)
            QTRY_VERIFY2(nextTop() >= nextTopBefore + panel->height(), qPrintable(QString::number(nextTop())));
        else
            QTRY_VERIFY2(nextTop() <= nextTopBefore - panel->height(), qPrintable(QString::number(nextTop())));
        QCOMPARE(has(atspi.states(title), CheckedState), open);
        QCOMPARE(has(atspi.states(atspi.nodeOf(panel)), ShowingState), open);
        // The X server shows the menu changed, and as it was once toggled back.
        const QImage shown = settledMenu(w);
        if ((shown == before) != (open == openAtFirst)) {
            before.save(TestSupport::artifactsFolder() + QStringLiteral("/toggle-before.png"));
            shown.save(TestSupport::artifactsFolder() + QStringLiteral("/toggle-shown.png"));
        }
        QCOMPARE(shown == before, open == openAtFirst);
    }
}

// Tab reaches only widgets the presenter can see, and the bus reports
// nothing else as showing: before the first More the drawing panel waits
// outside the window, and in the long menu some of its tools lie beyond the
// edge of their frame.
void TestAccessibilityTree::tabAndShowingReachOnlyWhatIsShown()
{
    AtspiClient atspi;
    QVERIFY2(atspi.error().isEmpty(), qPrintable(atspi.error()));
    Program p;
    Quillmar_frm &w = p.app->window();
    QVERIFY(showActive(w));
    QTRY_VERIFY(!atspi.windowNodes().isEmpty());
    auto tool = [&](const QString &name) {
        const QList<QWidget *> found = w.Picture2->findChildren<QWidget *>();
        for (QWidget *widget : found)
            if (widget->accessibleName() == name)
                return widget;
        return static_cast<QWidget *>(nullptr);
    };
    auto showing = [&](const QString &name) { return has(atspi.states(atspi.nodeOf(tool(name))), ShowingState); };
    const QStringList drawingControls{"Select Area", "Erase All", "Blank", "Pencil"};
    for (const QString &name : drawingControls)
        QVERIFY2(tool(name), qPrintable(name));

    auto walk = [&](QStringList *reachedNames) {
        QList<QWidget *> unseen;
        for (QWidget *reached : tabWalk(&w, &unseen))
            *reachedNames << reached->accessibleName();
        QStringList faults;
        for (QWidget *widget : std::as_const(unseen))
            faults << describe(widget);
        return faults;
    };
    QStringList reached;
    QStringList faults = walk(&reached);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY2(reached.size() > 5, qPrintable(reached.join(u'\n')));
    for (const QString &name : drawingControls) {
        QVERIFY2(!reached.contains(name), qPrintable(name));
        QVERIFY2(!showing(name), qPrintable(name));
    }

    // The long menu with its Draw group open shows the two rows and the
    // backgrounds, not what lies below them.
    w.main_TB->click(QStringLiteral("more"));
    for (ExplorerBarGroup *group : w.ebDemo->Groups())
        group->setState(group->Key() == u"draw" ? 1 : 0);
    QTRY_VERIFY(tool("Pencil")->isVisible());
    w.ebDemo->findChild<QScrollArea *>()->ensureWidgetVisible(w.Picture2);
    reached.clear();
    faults = walk(&reached);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // Tab enters a choice (the tools, the backgrounds) at its chosen button.
    for (const QString &name : {"Erase All", "Blank"})
        QVERIFY2(reached.contains(name), qPrintable(reached.join(u'\n')));
    for (const QString &name : {"Pencil", "Erase All", "Blank"})
        QVERIFY2(showing(name), qPrintable(name));
    for (const QString &name : {"Select Area", "Pick Color", "Air Brush", "Curve", "Squares"}) {
        QVERIFY2(!reached.contains(name), qPrintable(name));
        QVERIFY2(!showing(name), qPrintable(name));
    }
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
