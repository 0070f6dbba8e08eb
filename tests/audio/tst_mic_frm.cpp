// The microphone window over a fake mixer: the load, the device and line
// choices, the volume label and the two messages.
#include "MixerTables.h"
#include "core/DefaultInstance.h"
#include "audio/mic_frm.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWindow>
#include <QtTest>

using namespace MixerTables;

namespace {

// Gives all entries in their order, so one comparison checks number, order and text together.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Members are destroyed in reverse order, so the window, declared last, goes before the fakes it
// works on. Keep it below them.
struct Rig {
    FakeMixer mixer;
    FakeWaveIn waveIn;
    ScriptedMessageBoxes messages;
    std::unique_ptr<mic_frm> window;

    explicit Rig(QVector<FakeMixer::Device> devices)
    {
        // The devices must be in place before the window is made, because its constructor already
        // runs the load: it fills the boxes, selects device and line and may show a message.
        mixer.devices = std::move(devices);
        window = std::make_unique<mic_frm>(mixer, waveIn, messages);
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &m : messages.shown)
            out << m.text;
        return out;
    }
};

} // namespace

// Since construction does the load, the tests read the controls without showing the window. Only
// the two closing tests run it modally.
class TestMicFrm : public QObject {
    Q_OBJECT

private slots:
    void loadTakesFirstDeviceAndCurrentLine();
    void defaultInstanceLoadsWithoutShowing();
    void labelFollowsSlider_data();
    void labelFollowsSlider();
    void lineChoiceSwitchesMultiplexer();
    void deviceThatCannotBeOpened();
    void lineTheMultiplexerRefuses();
    void nothingToRecordFrom_data();
    void nothingToRecordFrom();
    void closeHidesAndKeepsState();
    void frameCloseAsksForUnload();
};

// The line box follows the multiplexer and does not simply start at its first entry: item 1 is
// set, so "Line In" at index 1 is current. Its volume gives 12000 x 100 / 65535 = 18.3, shown as
// 18%.
void TestMicFrm::loadTakesFirstDeviceAndCurrentLine()
{
    // Recording destination second, multiplexer on "Line In".
    Rig rig({soundCard({0, 1, 0}), headset()});
    mic_frm &w = *rig.window;
    QVERIFY(!w.isVisible());
    QCOMPARE(items(w.cboDev), (QStringList{"Fake Sound Card", "USB Headset"}));
    QCOMPARE(w.cboDev->currentIndex(), 0);
    QCOMPARE(items(w.cboRecLine), (QStringList{"Microphone", "Line In", "CD Audio"}));
    QCOMPARE(w.cboRecLine->currentIndex(), 1);
    QCOMPARE(w.sldVol->value(), 12000);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("18%"));
    QVERIFY(rig.messages.shown.isEmpty());
    // The load re-selects the line the multiplexer takes and only shows its
    // volume: nothing but the multiplexer is written.
    QCOMPARE(rig.mixer.values(0, MuxId), (QVector<uint32_t>{0, 1, 0}));
    QCOMPARE(rig.mixer.values(0, LineVolumeId), (QVector<uint32_t>{12000, 12000}));
    QCOMPARE(rig.mixer.writes.size(), 1);
    QCOMPARE(rig.mixer.writes[0].controlId, MuxId);

    // Choosing another device replaces the lines of the old one and shows the volume of the new
    // current line.
    w.cboDev->setCurrentIndex(1);
    QCOMPARE(items(w.cboRecLine), QStringList{"Headset Mic"});
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("30%"));
}

void TestMicFrm::defaultInstanceLoadsWithoutShowing()
{
    FakeMixer mixer;
    mixer.devices = {soundCard()};
    FakeWaveIn waveIn;
    ScriptedMessageBoxes messages;
    // The holder makes the window through this factory when instance() is first called. Reading a
    // control is therefore enough to load it, and loading must not make it visible.
    DefaultInstance<mic_frm> instance([&] { return std::make_unique<mic_frm>(mixer, waveIn, messages); });
    QCOMPARE(instance().lblVolPer->text(), QStringLiteral("61%")); // microphone at 40000
    QVERIFY(instance.isLoaded());
    QVERIFY(!instance().isVisible());
}

void TestMicFrm::labelFollowsSlider_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("top") << 65535 << "100%";
    QTest::newRow("bottom") << 0 << "0%";
    QTest::newRow("smallest 90") << 58982 << "90%"; // 0.9 x 65535 = 58981.5, rounded up
    // 58981 x 100 / 65535 is 89.999, and the label cuts the fraction off. Rounding to the nearest
    // number would show 90%.
    QTest::newRow("one below") << 58981 << "89%";
    QTest::newRow("middle") << 32768 << "50%";
}

void TestMicFrm::labelFollowsSlider()
{
    QFETCH(int, value);
    QFETCH(QString, label);
    Rig rig({soundCard()});
    // The load leaves the slider at 40000, the microphone's volume. None of the rows uses that
    // value, since a slider reports only a change. The change must reach both the label and the
    // two values of the volume control.
    rig.window->sldVol->setValue(value);
    QCOMPARE(rig.window->lblVolPer->text(), label);
    QCOMPARE(rig.mixer.values(0, MicVolumeId), (QVector<uint32_t>{uint32_t(value), uint32_t(value)}));
}

void TestMicFrm::lineChoiceSwitchesMultiplexer()
{
    Rig rig({soundCard({0, 0, 1})});
    mic_frm &w = *rig.window;
    w.cboRecLine->setCurrentIndex(2);
    QCOMPARE(rig.mixer.values(0, MuxId), (QVector<uint32_t>{1, 0, 0}));
    QCOMPARE(w.sldVol->value(), 7000);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("10%"));
    QCOMPARE(rig.mixer.values(0, MicVolumeId), (QVector<uint32_t>{40000, 40000})); // the old line untouched
}

// A first device that does not open gives one message during the load and no lines. The label then
// reads 100%, not the 0% of nothingToRecordFrom, where no selection fails.
void TestMicFrm::deviceThatCannotBeOpened()
{
    Rig rig({unopenable(), soundCard()});
    mic_frm &w = *rig.window;
    QCOMPARE(rig.shownTexts(), QStringList{"Couldn't select device!"});
    QCOMPARE(rig.messages.shown[0].icon, MsgIcon::Exclamation);
    QCOMPARE(rig.messages.shown[0].title, applicationTitle());
    QCOMPARE(w.cboRecLine->count(), 0);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("100%"));

    // The failed device does not block the window: choosing a working one fills the lines and
    // shows the microphone's 40000 as 61%.
    w.cboDev->setCurrentIndex(1);
    QCOMPARE(w.cboRecLine->count(), 3);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("61%"));
}

// The only line sits in a later destination without a multiplexer, the case in which
// SelectMixerLine returns false. The window reports it but keeps the line in the box.
void TestMicFrm::lineTheMultiplexerRefuses()
{
    Rig rig({bareLine()});
    mic_frm &w = *rig.window;
    QCOMPARE(rig.shownTexts(), QStringList{"Couldn't select mixer line!"});
    QCOMPARE(items(w.cboRecLine), QStringList{"Line"});
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("0%")); // no volume control reads as 0
    // The label follows the slider even without a volume control behind it, while the mixer gets
    // no write.
    w.sldVol->setValue(40000);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("61%"));
    QVERIFY(rig.mixer.writes.isEmpty());
}

// Having nothing to record from is not an error. Both rows must load quietly, with an empty line
// box and 0%, and without either of the two messages.
void TestMicFrm::nothingToRecordFrom_data()
{
    QTest::addColumn<QVector<FakeMixer::Device>>("devices");
    QTest::newRow("no device") << QVector<FakeMixer::Device>{};
    QTest::newRow("no recording destination") << QVector<FakeMixer::Device>{playbackOnly()};
}

void TestMicFrm::nothingToRecordFrom()
{
    QFETCH(QVector<FakeMixer::Device>, devices);
    Rig rig(devices);
    mic_frm &w = *rig.window;
    QCOMPARE(w.cboRecLine->count(), 0);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("0%"));
    QVERIFY(rig.messages.shown.isEmpty());
    QVERIFY(rig.mixer.writes.isEmpty());
}

void TestMicFrm::closeHidesAndKeepsState()
{
    Rig rig({soundCard()});
    mic_frm &w = *rig.window;
    QWidget owner;
    owner.show();
    // ShowModal returns only after the window has closed, so the checks on the open window are
    // queued beforehand and run inside its event loop.
    QTimer::singleShot(0, &w, [&] {
        QVERIFY(w.isVisible());
        QVERIFY(w.isModal());
        w.sldVol->setValue(58981);
        // The line, the volume and its percentage and Close, where the screen shows them.
        QStringList notShown;
        // The lambda keeps the latest list of controls not yet on the screen. If the three seconds
        // run out, the check below can name them.
        QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(&w)).isEmpty(); }, 3000);
        TestSupport::saveScreenGrab(&w, QStringLiteral("mic_frm.png"));
        QVERIFY2(notShown.isEmpty(), qPrintable(notShown.join(u'\n')));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    });
    w.ShowModal(&owner);
    QVERIFY(!w.isVisible());
    // The owner becomes the transient parent, which ties the dialog to the owner's window for the
    // window system.
    QCOMPARE(w.windowHandle()->transientParent(), owner.windowHandle());
    const int writes = int(rig.mixer.writes.size());
    // Close only hides the window. The 58981 set while it was open still shows as 89%, and the
    // line choice stays.
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("89%"));
    QCOMPARE(w.cboRecLine->currentIndex(), 0);
    QCOMPARE(int(rig.mixer.writes.size()), writes);
}

void TestMicFrm::frameCloseAsksForUnload()
{
    FakeMixer mixer;
    mixer.devices = {soundCard()};
    FakeWaveIn waveIn;
    ScriptedMessageBoxes messages;
    DefaultInstance<mic_frm> instance([&] { return std::make_unique<mic_frm>(mixer, waveIn, messages); });
    // Unloading destroys the window that sends the signal. The queued connection delays this until
    // control is back in an event loop, so the window is not deleted in the middle of its own
    // close.
    connect(&instance(), &mic_frm::unloadRequested, this, [&] { instance.unload(); }, Qt::QueuedConnection);
    QTimer::singleShot(0, this, [&] { instance().close(); });
    instance().ShowModal(nullptr);
    // The queued unload needs a running event loop, which the repeated check provides. Once the
    // window is gone its mixer must be closed too.
    QTRY_VERIFY(!instance.isLoaded());
    QCOMPARE(mixer.openMixers(), 0);
}

// These tests use widgets, so this main creates a full QApplication, unlike the recorder's tests.
QTEST_MAIN(TestMicFrm)
#include "tst_mic_frm.moc"
