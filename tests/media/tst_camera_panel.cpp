// The camera panel on a fake camera: the switch, the device list, the
// sliders' scale and their rebuild per device, the brightness "Auto" box and
// the device dialogs; then the real camera with no device on the machine.
#include "media/CameraPanel.h"
#include "platform/camera/Camera.h"
#include "platform/fakes/camera/FakeCamera.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

namespace {

// The numbers of a range are minimum, maximum, 1 and default. A property left out of the map is
// one the device lacks, which the disabled slider tests rely on.
FakeCamera::Device device(const QString &name, QMap<int, CamPropRange> ranges)
{
    return {name, std::move(ranges)};
}

// One panel on a fake camera, with its hooks turned into counters and lists. The panel must stay
// the last member: it is built from references to the widgets, camera and boxes above it, and is
// destroyed before them.
struct Rig {
    QWidget PicDraw1;
    QWidget VideoCap1_back;
    FakeCamera camera;
    ScriptedMessageBoxes boxes;
    QList<bool> iconChecks;  // the preview as checkCamIcon saw it, per call
    int presets = 0;
    bool recording = false;
    CameraPanel panel{PicDraw1, VideoCap1_back, camera, boxes,
                      CameraPanelHooks{[this] { iconChecks << camera.CamPreview(); }, [this] { ++presets; },
                                       [this] { return recording; }}};

    // The devices are filled in after the panel is built, which works because the panel reads them
    // at "Switch-on". "Document" has another brightness minimum and no contrast, so values kept
    // from "Front" would show.
    Rig()
    {
        camera.devices = {device("Front", {{CamProp::Brightness, {-10, 10, 1, 0}}, {CamProp::Contrast, {0, 255, 1, 128}}}),
                          device("Document", {{CamProp::Brightness, {0, 10, 1, 10}}})};
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < panel.Combo1->count(); ++i)
            out << panel.Combo1->itemText(i);
        return out;
    }
    void choose(int entry)
    {
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so the next line emits it by hand.
        panel.Combo1->setCurrentIndex(entry);
        emit panel.Combo1->activated(entry);
    }
};

// Labels have no click() of their own, so a press and a release go straight to the widget.
// sendEvent delivers them before it returns, and the window need not be shown.
void click(QWidget *w)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

// The tests on the fake camera each build their own Rig, so no device, slider or logged call
// carries over from one to the next.
class TestCameraPanel : public QObject {
    Q_OBJECT
private slots:
    void startsSwitchedOff();
    void switchOnConnectsTheFirstDevice();
    void sliderScale_data();
    void sliderScale();
    void missingPropertyDisablesItsSlider();
    void deviceChangeRebuildsFromTheNewDevice();
    void switchOnAgainReconnectsTheFirstDevice();
    void brightnessAuto();
    void switchOffKeepsTheDeviceConnected();
    void dialogs_data();
    void dialogs();
    void failingDialogs();
    void contrastCaptionRunsThePreset();
    void switchOnWithoutCamera();
    void realCameraWithoutDevice();
};

void TestCameraPanel::startsSwitchedOff()
{
    Rig r;
    QVERIFY(r.panel.Option5->isChecked());
    QVERIFY(!r.panel.Option6->isChecked());
    // isHidden() asks whether the widget itself was hidden. The window is never shown here, so
    // isVisible() would be false in either case and prove nothing.
    QVERIFY(r.panel.Label14->isHidden());
    QCOMPARE(r.panel.Combo1->count(), 0);
    QVERIFY(r.camera.calls.isEmpty());  // nothing connects before "Switch-on"
    QCOMPARE(r.panel.Option5->text(), QString("Switch-off"));
    QCOMPARE(r.panel.Option6->text(), QString("Switch-on"));
    QCOMPARE(r.panel.Label23->text(), QString("Select Camera"));
    QCOMPARE(r.panel.Label11->text(), QString("Brightness"));
    QCOMPARE(r.panel.Label12->text(), QString("Contrast"));
    QCOMPARE(r.panel.Slider1[0]->accessibleName(), QString("Brightness"));
    // Hue lies below the visible 3100 twips; brightness and contrast inside.
    const int visibleBottom = 3100 / 15;
    QVERIFY(r.panel.Slider1[1]->geometry().bottom() < visibleBottom);
    for (QWidget *w : {static_cast<QWidget *>(r.panel.Label13), static_cast<QWidget *>(r.panel.Slider1[2]),
                       static_cast<QWidget *>(r.panel.Check11[2])})
        QVERIFY(w->geometry().top() >= visibleBottom);
}

// Follows one switch-on through to the logged calls. Brightness 0 on the range -10 to 10 puts the
// slider at 10, and the write turns that back into 0; contrast starts at 0, so slider and device
// value are both 128.
void TestCameraPanel::switchOnConnectsTheFirstDevice()
{
    Rig r;
    r.panel.Option6->click();
    QCOMPARE(r.entries(), (QStringList{"Cam 1: Front", "Cam 2: Document"}));
    QCOMPARE(r.panel.Combo1->currentIndex(), 0);
    QCOMPARE(r.camera.connectedDevice(), 0);
    QVERIFY(r.camera.CamPreview());
    // The sliders moving to the device's defaults write them.
    QCOMPARE(r.camera.calls, (QStringList{"index:0", "format:0", "rate:0", "preview:on", "connect", "prop:0=0",
                                          "prop:1=128", "connect"}));
    QVERIFY(!r.VideoCap1_back.isHidden());
    QVERIFY(!r.panel.Label14->isHidden());
    // The hook ran once, and only after the preview was on.
    QCOMPARE(r.iconChecks, QList<bool>{true});
    QVERIFY(r.boxes.shown.isEmpty());
}

// Each moveTo differs from the slider's starting place (10, 128 and 64), because setValue() to the
// present value emits no change and would write nothing.
void TestCameraPanel::sliderScale_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("moveTo");
    QTest::addColumn<int>("written");
    // Slider 15 plus the minimum -10 gives 5.
    QTest::newRow("around zero") << -10 << 10 << 0 << 15 << 5;
    QTest::newRow("from zero") << 0 << 255 << 128 << 200 << 200;
    QTest::newRow("to the bottom") << -64 << 64 << 0 << 0 << -64;
}

void TestCameraPanel::sliderScale()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, defaultValue);
    QFETCH(int, moveTo);
    QFETCH(int, written);
    Rig r;
    // The list must be replaced before the switch-on, which is when the ranges are read.
    r.camera.devices = {device("Only", {{CamProp::Brightness, {minimum, maximum, 1, defaultValue}}})};
    r.panel.Option6->click();
    QSlider *s = r.panel.Slider1[0];
    QVERIFY(s->isEnabled());
    QCOMPARE(s->minimum(), 0);
    // The slider runs from 0 to the width of the range, so -10 to 10 becomes 0 to 20 and the
    // default 0 sits at 10. The tool tip holds the device's minimum.
    QCOMPARE(s->maximum(), maximum - minimum);
    QCOMPARE(s->value(), defaultValue - minimum);
    QCOMPARE(s->toolTip(), QString::number(minimum));
    s->setValue(moveTo);
    QCOMPARE(r.camera.values.value(CamProp::Brightness), written);
}

// A property the device lacks disables its slider without a message, and the others keep working.
void TestCameraPanel::missingPropertyDisablesItsSlider()
{
    Rig r;
    r.camera.devices = {device("Only", {{CamProp::Contrast, {0, 100, 1, 50}}})};
    r.panel.Option6->click();
    QVERIFY(!r.panel.Slider1[0]->isEnabled());
    QVERIFY(r.panel.Slider1[1]->isEnabled());
    QVERIFY(!r.panel.Slider1[2]->isEnabled());
    QVERIFY(r.boxes.shown.isEmpty());
}

void TestCameraPanel::deviceChangeRebuildsFromTheNewDevice()
{
    Rig r;
    r.panel.Option6->click();
    r.panel.Slider1[0]->setValue(15);  // "Front" brightness 5
    r.panel.Check1_0->setChecked(true);
    // Drops the calls of the switch-on, so that the checks below see only those of the device
    // change.
    r.camera.calls.clear();

    r.choose(1);
    // The preview goes off before the index changes and comes back before the connect. Only the
    // first six calls are compared; the slider and "Auto" calls are checked one by one below.
    QCOMPARE(r.camera.calls.mid(0, 6), (QStringList{"preview:off", "index:1", "format:0", "rate:0", "preview:on", "connect"}));
    QCOMPARE(r.camera.connectedDevice(), 1);
    QVERIFY(r.camera.CamPreview());
    QSlider *s = r.panel.Slider1[0];
    QCOMPARE(s->maximum(), 10);
    QCOMPARE(s->toolTip(), QString("0"));
    QCOMPARE(s->value(), 10);
    // The old value 15 is clamped to 10 by the new range, so the slider does
    // not move again; the device still gets its default, not 10 + the old
    // device's minimum -10.
    QCOMPARE(r.camera.values.value(CamProp::Brightness), 10);
    QVERIFY(!r.camera.calls.contains("prop:0=0"));
    // "Auto" is unchecked by the rebuild, which runs its handler.
    QVERIFY(!r.panel.Check1_0->isChecked());
    QVERIFY(r.camera.calls.contains("auto:0=off"));
    QVERIFY(s->isEnabled());
    QVERIFY(!r.panel.Slider1[1]->isEnabled());  // "Document" has no contrast
}

void TestCameraPanel::switchOnAgainReconnectsTheFirstDevice()
{
    Rig r;
    r.panel.Option6->click();
    r.choose(1);
    // "Switch-on" is already checked, so this click toggles nothing, yet it must still start again
    // from the first device. The list is refilled, not added to: it still has two entries.
    r.panel.Option6->click();
    QCOMPARE(r.entries(), (QStringList{"Cam 1: Front", "Cam 2: Document"}));
    QCOMPARE(r.panel.Combo1->currentIndex(), 0);
    QCOMPARE(r.camera.connectedDevice(), 0);
    QCOMPARE(r.panel.Slider1[0]->toolTip(), QString("-10"));
    QVERIFY(r.panel.Slider1[1]->isEnabled());
}

void TestCameraPanel::brightnessAuto()
{
    Rig r;
    r.panel.Option6->click();
    // Slider 13 stands for brightness 3, the value expected back when "Auto" is unchecked.
    r.panel.Slider1[0]->setValue(13);
    r.camera.calls.clear();

    r.panel.Check1_0->click();
    QVERIFY(!r.panel.Slider1[0]->isEnabled());
    // Automatic brightness, not a brightness of 0.
    QCOMPARE(r.camera.calls, QStringList{"auto:0=on"});

    r.panel.Check1_0->click();
    QVERIFY(r.panel.Slider1[0]->isEnabled());
    // Unchecking first ends the automatic mode, then writes the slider's value again: 13 - 10 = 3.
    QCOMPARE(r.camera.calls, (QStringList{"auto:0=on", "auto:0=off", "prop:0=3"}));
}

// Switching off stops the preview, empties the list and runs the icon hook again, but leaves the
// connection and the picture's background as they were.
void TestCameraPanel::switchOffKeepsTheDeviceConnected()
{
    Rig r;
    r.panel.Option6->click();
    r.panel.Option5->click();
    QVERIFY(!r.camera.CamPreview());
    QVERIFY(r.camera.CamConnect());
    QCOMPARE(r.panel.Combo1->count(), 0);
    QVERIFY(!r.VideoCap1_back.isHidden());
    QVERIFY(r.panel.Label14->isHidden());
    QCOMPARE(r.iconChecks, (QList<bool>{true, false}));

    // Closing the main window on a panel that never switched on.
    Rig fresh;
    fresh.panel.CloseCam();
    QVERIFY(!fresh.camera.CamConnect());
    QCOMPARE(fresh.camera.calls, QStringList{"preview:off"});
}

void TestCameraPanel::dialogs_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("calls");
    // Recording blocks the settings dialog but not the video source dialog.
    QTest::newRow("settings") << false << "Label14" << QStringList{"settings"};
    QTest::newRow("settings while recording") << true << "Label14" << QStringList{};
    QTest::newRow("video source") << false << "Label11" << QStringList{"source"};
    QTest::newRow("video source while recording") << true << "Label11" << QStringList{"source"};
}

void TestCameraPanel::dialogs()
{
    QFETCH(bool, recording);
    QFETCH(QString, label);
    QFETCH(QStringList, calls);
    Rig r;
    r.panel.Option6->click();
    r.recording = recording;
    r.camera.calls.clear();
    // The label is found by its object name, so the names in the data rows must match those the
    // panel sets.
    click(r.PicDraw1.findChild<QLabel *>(label));
    QCOMPARE(r.camera.calls, calls);
}

void TestCameraPanel::failingDialogs()
{
    Rig r;
    r.panel.Option6->click();
    r.camera.failDialogs = true;
    click(r.panel.Label14);
    QVERIFY(r.boxes.shown.isEmpty());  // the settings dialog fails quietly
    click(r.panel.Label11);
    // The list was empty just above, so this one message comes from the video source dialog.
    QCOMPARE(r.boxes.shown.size(), 1);
    QCOMPARE(r.boxes.shown[0].icon, MsgIcon::Exclamation);
}

void TestCameraPanel::contrastCaptionRunsThePreset()
{
    Rig r;
    // The preset runs without a switch-on and makes no camera call.
    click(r.panel.Label12);
    QCOMPARE(r.presets, 1);
    QVERIFY(r.camera.calls.isEmpty());
}

void TestCameraPanel::switchOnWithoutCamera()
{
    Rig r;
    r.camera.devices.clear();
    r.panel.Option6->click();
    QCOMPARE(r.panel.Combo1->count(), 0);
    QVERIFY(!r.camera.CamConnect());
    QVERIFY(r.panel.Label14->isHidden());
    QCOMPARE(r.boxes.shown.size(), 1);
    QCOMPARE(r.boxes.shown[0].text, QString("No camera was found."));
    // Switching off afterwards still works.
    r.panel.Option5->click();
    // The single entry comes from switching off; the failed switch-on did not run the hook.
    QCOMPARE(r.iconChecks, QList<bool>{false});
}

void TestCameraPanel::realCameraWithoutDevice()
{
    QWidget window;
    auto camera = createQtCamera(window);
    // Everything below expects calls to fail for want of a device, so a machine with a camera
    // skips the test.
    if (camera->CamDeviceCount() > 0)
        QSKIP("this machine has a camera");
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->CamDeviceName(0));
    camera->setCamPreview(true);
    // The preview setting is kept even with no device connected.
    QVERIFY(camera->CamPreview());
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->setCamConnect(true));
    QVERIFY(!camera->CamConnect());
    CamPropRange range;
    // A missing range is reported by returning false, while the setters and dialogs throw.
    QVERIFY(!camera->GetCamPropRange(CamProp::Brightness, range));
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->setCamPropValue(CamProp::Brightness, 1));
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->setCamPropAuto(CamProp::Brightness, true));
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->ShowCamSettingsDialog(&window));
    QVERIFY_THROWS_EXCEPTION(CameraError, camera->ShowDlgVideoSource(&window));
    camera->setCamPreview(false);

    // The panel on it: switching on tells the presenter and goes on.
    QWidget PicDraw1;
    ScriptedMessageBoxes boxes;
    int iconChecks = 0;
    // The preset hook is left empty, and this test does not click the contrast caption that would
    // run it.
    CameraPanel panel(PicDraw1, window, *camera, boxes, {[&] { ++iconChecks; }, {}, [] { return false; }});
    panel.Option6->click();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(panel.Combo1->count(), 0);
    click(panel.Label11);
    // One message came from the switch-on and the second from the dialog, so the camera's
    // exceptions end as messages and do not leave the panel.
    QCOMPARE(boxes.shown.size(), 2);
    panel.Option5->click();
    QCOMPARE(iconChecks, 1);
    QVERIFY(!camera->CamPreview());
}

// The main function made here creates the application object before any test runs, which the
// widgets in each Rig need.
QTEST_MAIN(TestCameraPanel)
#include "tst_camera_panel.moc"
