// The hot-key object by name over the system's hot keys: its rules and errors
// against a fake system, and Ctrl+R for real on the X server.
#include "platform/x11/HotKey.h"
#include "platform/fakes/x11/FakeHotKey.h"
#include "recording/cRegHotKey.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

using Press = QPair<QString, QPair<uint32_t, uint32_t>>;

// The order follows k.keys(), so a comparison with this list checks the order of registration as
// well as the names.
QStringList names(const cRegHotKey &k)
{
    QStringList n;
    for (const cRegHotKey::Entry &e : k.keys())
        n << e.Name;
    return n;
}

// The error RegisterKey/UnregisterKey raised, or none.
template <class F>
std::optional<HotKeyError> raised(F &&f)
{
    // Only HotKeyError becomes a value; another exception type would pass through to Qt Test and
    // fail the running test. The error is returned as a copy because the caught object ends with
    // its handler.
    try {
        f();
    } catch (const HotKeyError &e) {
        return e;
    }
    return std::nullopt;
}

// The expected error sources and atom names contain the executable's name, so it is taken from the
// running binary. completeBaseName cuts at the last dot only: "tst.hot.exe" would give "tst.hot".
QString program()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Another X client, holding a key combination on the root window.
class OtherClient {
public:
    // It needs a connection of its own because the server refuses a grab only when a different
    // client holds the combination; a second grab from the same client simply replaces the first.
    OtherClient() : m_c(xcb_connect(nullptr, nullptr)) {}
    // Closing the connection makes the server drop this client's grabs, so Ctrl+R is free again
    // for the next test.
    ~OtherClient() { xcb_disconnect(m_c); }
    // Grabs Ctrl+<keycode>; true when the server gave it.
    bool grab(xcb_keycode_t code)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // The checked request waits for the server's answer: null means the grab was given, an
        // error means it was refused, as when another client holds the combination. The modifier
        // mask is matched exactly, so this covers Ctrl with no lock key on. The error block
        // belongs to the caller, hence the free.
        xcb_generic_error_t *e = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 1, root, XCB_MOD_MASK_CONTROL, code, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC));
        free(e);
        return e == nullptr;
    }
    // Pass the letter in lower case: the first keysym of a key is the unshifted one, and for Latin
    // letters the keysym equals the character code, so 'r' is found and 'R' is not. The result is
    // 0 when there is no reply or no such key, which cannot be mistaken for a key because X
    // keycodes start at 8.
    xcb_keycode_t keycodeOf(char letter)
    {
        // The keyboard map: the first keycode whose first keysym is the letter.
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        // Both ends of the keycode range count, hence the + 1: keycodes 8 to 255 are 248 entries.
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
            // The reply is one flat array with a fixed number of keysyms per keycode. With 7 per
            // keycode and a lowest keycode of 8, k = 19 looks at syms[133] and a match gives
            // keycode 27. The loop ends at the first match.
            for (int k = 0; k <= setup->max_keycode - setup->min_keycode && !found; ++k)
                if (syms[k * reply->keysyms_per_keycode] == xcb_keysym_t(letter))
                    found = xcb_keycode_t(setup->min_keycode + k);
            free(reply);
        }
        return found;
    }

private:
    xcb_connection_t *m_c;
};

// Blocks until the tool has finished. QProcess::execute gives a negative number when the program
// cannot be started or crashes, so a machine without xdotool fails the test instead of passing it
// by.
bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

} // namespace

// The slots up to windowEndClearsTheKeys run on FakeHotKeySystem; the last three talk to a real X
// server, and ctrlRReachesTheHandler also needs xdotool. Each test makes its own system and
// declares it before the cRegHotKey that refers to it, so the system is destroyed last.
class TestHotKey : public QObject {
    Q_OBJECT

private slots:
    void registerKeyChecksTheName_data();
    void registerKeyChecksTheName();
    void unregisterUnknownNameRaises();
    void unregisterKeepsTheOthersInOrder();
    void clearAndAttachGiveEverythingBack();
    void atomFailureRaises_data();
    void atomFailureRaises();
    void atomNameAndIdentifier();
    void refusedCombinationIsNotRecorded();
    void pressesAreNamed_data();
    void pressesAreNamed();
    void windowEndClearsTheKeys();

    void ctrlRReachesTheHandler_data();
    void ctrlRReachesTheHandler();
    void keyHeldByAnotherClientIsNotRegistered();
    void endOfObjectGivesTheKeyBack();

private:
    // Shared by the tests as the window to attach to. It outlives the key objects, which are local
    // to their tests; windowEndClearsTheKeys needs the opposite and makes its own window.
    QWidget m_window;
};

void TestHotKey::registerKeyChecksTheName_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("error"); // 0: registers
    QTest::addColumn<QString>("description");

    // This row and the next stand on the two sides of the limit: 32 characters register, 33 raise.
    QTest::newRow("32 characters") << QStringList() << QString(32, u'k') << 0u << QString();
    QTest::newRow("33 characters") << QStringList() << QString(33, u'k') << uint(cRegHotKey::ErrNameTooLong)
                                   << QStringLiteral("Key Name too long (max 32 characters).");
    QTest::newRow("same name twice") << QStringList{"Activate"} << QStringLiteral("Activate")
                                     << uint(cRegHotKey::ErrNameTaken)
                                     << QStringLiteral("The Key Name 'Activate' is already registered.");
    // Names are compared with their letter case, so "activate" registers beside "Activate".
    QTest::newRow("other letter case") << QStringList{"Activate"} << QStringLiteral("activate") << 0u << QString();
}

void TestHotKey::registerKeyChecksTheName()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(uint, error);
    QFETCH(QString, description);

    FakeHotKeySystem system;
    cRegHotKey k(system);
    k.Attach(&m_window);
    // Each name gets a different key, so only the name can be the ground for a refusal: after
    // "Activate" has taken 'A' (65), the tested name comes with 'B' (66).
    uint32_t key = 'A';
    for (const QString &n : before)
        k.RegisterKey(n, key++, HotKeyCodes::ModControl);

    const auto e = raised([&] { k.RegisterKey(name, key, HotKeyCodes::ModControl); });
    // On success the new name must stand last, behind those registered before it.
    if (error == 0) {
        QVERIFY(!e);
        QCOMPARE(names(k), before + QStringList{name});
        return;
    }
    QVERIFY(e);
    QCOMPARE(e->Number, error);
    QCOMPARE(e->Description, description);
    QCOMPARE(e->Source, program() + QStringLiteral(".cRegHotKey"));
    QCOMPARE(names(k), before); // unchanged
    // A refused name must leave no registration behind in the system either, not just in the
    // object's list.
    QCOMPARE(system.registered.size(), before.size());
}

void TestHotKey::unregisterUnknownNameRaises()
{
    FakeHotKeySystem system;
    cRegHotKey k(system);
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);

    // The failed call must leave the existing key alone, both in the object and in the system.
    const auto e = raised([&] { k.UnregisterKey(QStringLiteral("Missing")); });
    QVERIFY(e);
    QCOMPARE(e->Number, uint32_t(cRegHotKey::ErrNotRegistered));
    QCOMPARE(e->Description, QStringLiteral("No hot key registered under the name 'Missing'"));
    QCOMPARE(names(k), QStringList{"Activate"});
    QCOMPARE(system.registered.size(), 1);
}

void TestHotKey::unregisterKeepsTheOthersInOrder()
{
    FakeHotKeySystem system;
    cRegHotKey k(system);
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("A"), 'A', HotKeyCodes::ModControl);
    k.RegisterKey(QStringLiteral("B"), 'B', HotKeyCodes::ModControl);
    k.RegisterKey(QStringLiteral("C"), 'C', HotKeyCodes::ModControl);
    // Read before the key is removed, since its entry is gone afterwards. Index 1 is B because the
    // entries keep their order of registration.
    const int32_t idB = k.keys()[1].Id;

    k.UnregisterKey(QStringLiteral("B"));
    QCOMPARE(names(k), (QStringList{"A", "C"}));
    QCOMPARE(k.count(), 2);
    QVERIFY(system.calls.contains(QStringLiteral("unregister %1").arg(idB)));
    // The identifier is the 16-bit atom widened with its sign, so narrowing it gives the atom
    // back: -16384 becomes 0xC000.
    QVERIFY(!system.liveAtoms.contains(uint16_t(idB)));
    // The survivors still answer to their own presses.
    QSignalSpy spy(&k, &cRegHotKey::HotKeyPress);
    QVERIFY(system.press(HotKeyCodes::ModControl, 'C'));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("C"));
}

void TestHotKey::clearAndAttachGiveEverythingBack()
{
    FakeHotKeySystem system;
    cRegHotKey k(system);
    k.Attach(&m_window);
    for (const char *n : {"A", "B", "C"})
        k.RegisterKey(QString::fromLatin1(n), uint32_t(n[0]), HotKeyCodes::ModAlt);
    // Each registered key holds one atom of its own.
    QCOMPARE(system.liveAtoms.size(), 3);

    // Clear also removes the window hook and forgets the window, which is why the test attaches
    // again before it registers another key.
    k.Clear();
    QCOMPARE(k.count(), 0);
    QVERIFY(system.registered.isEmpty());
    QVERIFY(system.liveAtoms.isEmpty());
    QVERIFY(system.hooks.isEmpty());
    QCOMPARE(k.window(), nullptr);

    // Attach to nothing only clears.
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("A"), 'A', HotKeyCodes::ModAlt);
    k.Attach(nullptr);
    QVERIFY(system.registered.isEmpty() && system.hooks.isEmpty() && system.liveAtoms.isEmpty());
    QCOMPARE(k.window(), nullptr);
}

void TestHotKey::atomFailureRaises_data()
{
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<QString>("description");
    QTest::newRow("with the system's text") << QStringLiteral("table full")
                                            << QStringLiteral("Failed to add GlobalAtom [table full]");
    // Without a text from the system the brackets are left out altogether, not shown empty.
    QTest::newRow("without") << QString() << QStringLiteral("Failed to add GlobalAtom");
}

void TestHotKey::atomFailureRaises()
{
    QFETCH(QString, systemText);
    QFETCH(QString, description);
    FakeHotKeySystem system;
    system.atomsRefused = true;
    system.errorText = systemText;
    cRegHotKey k(system);
    k.Attach(&m_window);

    // A failed atom raises, while a combination the system refuses does not; see
    // refusedCombinationIsNotRecorded. Neither leaves an entry or a registration.
    const auto e = raised([&] { k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl); });
    QVERIFY(e);
    QCOMPARE(e->Number, uint32_t(cRegHotKey::ErrAddAtom));
    QCOMPARE(e->Description, description);
    QCOMPARE(k.count(), 0);
    QVERIFY(system.registered.isEmpty());
}

void TestHotKey::atomNameAndIdentifier()
{
    FakeHotKeySystem system;
    system.ticks = 0x80000001u; // past 2^31: written signed
    cRegHotKey k(system);
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);

    const cRegHotKey::Entry &e = k.keys().at(0);
    // 0x80000001 is 2147483649; read as a signed 32-bit number it is 2147483649 - 4294967296 =
    // -2147483647, and the minus sign becomes part of the atom's name.
    QCOMPARE(e.AtomName, QStringLiteral("Activate_") + program() + QStringLiteral("_-2147483647"));
    QCOMPARE(e.Id, -16384); // atom 0xC000 widened with its sign
    QCOMPARE(e.Key, 82u);
    QCOMPARE(e.Modifiers, 2u);
    // The system gets the signed identifier first, then the modifiers and the key, with the same
    // values as the entry.
    QVERIFY(system.calls.contains(QStringLiteral("register -16384 2 82")));
}

void TestHotKey::refusedCombinationIsNotRecorded()
{
    FakeHotKeySystem system;
    system.heldElsewhere.insert({HotKeyCodes::ModControl, 'R'});
    cRegHotKey k(system);
    k.Attach(&m_window);

    // A combination held elsewhere is not an error to the caller: RegisterKey returns normally,
    // and only isRegistered tells that the key was not obtained.
    QVERIFY(!raised([&] { k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl); }));
    QVERIFY(!k.isRegistered(QStringLiteral("Activate")));
    QVERIFY(system.liveAtoms.isEmpty()); // its atom went back
}

void TestHotKey::pressesAreNamed_data()
{
    QTest::addColumn<int>("id"); // 0: the registered key's own identifier
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<uint>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("wantModifiers");
    QTest::addColumn<uint>("wantKey");

    QTest::newRow("registered") << 0 << 2u << 82u << "Activate" << 2u << 82u;
    // For the identifiers -2 and -1 the signal carries fixed modifiers and a fixed key: 0 and 0
    // are delivered here, yet 0 and 44 must arrive.
    QTest::newRow("desktop snapshot") << -2 << 0u << 0u << "Desktop Snapshot" << 0u << 44u;
    QTest::newRow("window snapshot") << -1 << 0u << 0u << "Window Snapshot" << 4u << 44u;
    // An identifier that matches no entry still raises the signal, with the delivered modifiers
    // and key passed on unchanged.
    QTest::newRow("unknown identifier") << 1234 << 2u << 82u << "Unknown HotKey" << 2u << 82u;
}

void TestHotKey::pressesAreNamed()
{
    QFETCH(int, id);
    QFETCH(uint, modifiers);
    QFETCH(uint, key);
    QFETCH(QString, name);
    QFETCH(uint, wantModifiers);
    QFETCH(uint, wantKey);

    FakeHotKeySystem system;
    cRegHotKey k(system);
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
    QSignalSpy spy(&k, &cRegHotKey::HotKeyPress);

    // The real identifier exists only after RegisterKey, so the data rows write 0 for it and it is
    // looked up here.
    system.deliver(&m_window, id ? id : k.keys()[0].Id, modifiers, key);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), name);
    QCOMPARE(spy[0][1].value<uint32_t>(), wantModifiers);
    QCOMPARE(spy[0][2].value<uint32_t>(), wantKey);
}

void TestHotKey::windowEndClearsTheKeys()
{
    FakeHotKeySystem system;
    cRegHotKey k(system);
    {
        // The window ends before the key object does. The checks below run while k is still alive,
        // so what they find was released because of the window and not by k's destructor.
        QWidget window;
        k.Attach(&window);
        k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
    }
    QCOMPARE(k.count(), 0);
    QCOMPARE(k.window(), nullptr);
    QVERIFY(system.registered.isEmpty() && system.hooks.isEmpty() && system.liveAtoms.isEmpty());
}

void TestHotKey::ctrlRReachesTheHandler_data()
{
    // Num Lock and Caps Lock must not take the key away.
    QTest::addColumn<QString>("lockKey");
    QTest::newRow("plain") << QString();
    // X reports lock keys as modifier bits and matches a grab's modifiers exactly, so a grab for
    // plain Ctrl+R does not cover Ctrl+R with a lock on.
    QTest::newRow("num lock on") << QStringLiteral("Num_Lock");
    QTest::newRow("caps lock on") << QStringLiteral("Caps_Lock");
}

void TestHotKey::ctrlRReachesTheHandler()
{
    QFETCH(QString, lockKey);
    const auto system = createX11HotKeySystem();
    cRegHotKey k(*system);
    k.Attach(&m_window);
    k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
    // Checked first because a refused combination raises nothing; otherwise it would show only as
    // a timeout further down.
    QVERIFY(k.isRegistered(QStringLiteral("Activate")));
    QSignalSpy spy(&k, &cRegHotKey::HotKeyPress);

    // No window of ours has the keyboard: the key is the system's to give.
    if (!lockKey.isEmpty())
        QVERIFY(xdotool({QStringLiteral("key"), lockKey}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
    // The lock is switched back before the checks on the signal, because a failed check leaves the
    // function and would leave the lock on for the tests that follow.
    if (!lockKey.isEmpty())
        QVERIFY(xdotool({QStringLiteral("key"), lockKey})); // off again
    // The press comes from another process by way of the X server, so the event loop has to run
    // until it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 5000);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("Activate"));
    QCOMPARE(spy[0][1].value<uint32_t>(), 2u);
    QCOMPARE(spy[0][2].value<uint32_t>(), 82u);

    // R alone is not the hot key.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("r")}));
    // An absent signal cannot be waited for, so events are processed for 300 ms and the count must
    // still be 1.
    QTest::qWait(300);
    QCOMPARE(spy.size(), 1);
}

void TestHotKey::keyHeldByAnotherClientIsNotRegistered()
{
    OtherClient other;
    const xcb_keycode_t r = other.keycodeOf('r');
    QVERIFY(r != 0);
    // The order matters: the other client must own Ctrl+R before RegisterKey asks for it.
    QVERIFY(other.grab(r));

    const auto system = createX11HotKeySystem();
    cRegHotKey k(*system);
    k.Attach(&m_window);
    QVERIFY(!raised([&] { k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl); }));
    QVERIFY(!k.isRegistered(QStringLiteral("Activate")));
    QCOMPARE(k.count(), 0);
}

void TestHotKey::endOfObjectGivesTheKeyBack()
{
    const auto system = createX11HotKeySystem();
    {
        cRegHotKey k(*system);
        k.Attach(&m_window);
        k.RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
        QVERIFY(k.isRegistered(QStringLiteral("Activate")));
        OtherClient other;
        // The server's refusal shows that the grab really exists there, beyond what isRegistered
        // says.
        QVERIFY(!other.grab(other.keycodeOf('r'))); // ours while the object lives
    }
    OtherClient other;
    // The system object is still alive here, so the key was given back by the end of cRegHotKey.
    // The release must have reached the server by now, or this grab would be refused.
    QVERIFY(other.grab(other.keycodeOf('r')));
}

// QTEST_MAIN creates the QApplication before the test object, which the QWidget member needs.
QTEST_MAIN(TestHotKey)
#include "tst_hot_key.moc"
