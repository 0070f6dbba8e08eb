/*
 * Builds the camera controls on a given panel and turns clicks and slider moves into calls on a
 * Camera it does not own. The signal handlers run through guarded, which catches CameraError and
 * logs it or also shows it; inside them, tolerant wraps single steps so that later steps still
 * run. Switching on fills the device list and runs the device-change handler, which restarts the
 * preview and fits the sliders to the device. A slider's position counts from zero, and its
 * tool-tip holds the minimum to add for the property value.
 */
#include "media/CameraPanel.h"

#include "core/Units.h"
#include "platform/camera/Camera.h"
#include "platform/widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>
#include <QtDebug>

namespace {

// Runs one step; a camera that refuses it does not stop the steps after it.
template <typename Step>
void tolerant(const char *what, Step &&step)
{
    // Only CameraError stops here; an exception of another type still leaves the handler. What is
    // caught here doesn't reach guarded, so it is logged without a message box.
    try {
        step();
    } catch (const CameraError &e) {
        qWarning("camera: %s: %s", what, e.what());
    }
}

// The panel becomes the Qt parent and deletes the widget, so the pointers kept in the class must
// not be deleted or used after the panel is gone. Positions go through twipsRect at 15 units to a
// pixel: option buttons at 240 and 960 are 720 units, or 48 pixels, apart.
template <typename W>
W *place(QWidget &panel, const char *name, const QString &text, double left, double top, double width,
         double height)
{
    auto *w = new W(&panel);
    w->setObjectName(QString::fromLatin1(name));
    // QSlider and QComboBox have no setText, so the choice must be made at compile time; for them
    // the text becomes the name a screen reader announces.
    if constexpr (!std::is_same_v<W, QSlider> && !std::is_same_v<W, QComboBox>)
        w->setText(text);
    else
        w->setAccessibleName(text);
    w->setGeometry(twipsRect(left, top, width, height));
    return w;
}

} // namespace

CameraPanel::CameraPanel(QWidget &PicDraw1, QWidget &VideoCap1_back, Camera &camera, MessageBoxes &messages,
                         CameraPanelHooks hooks, QObject *parent)
    : QObject(parent), m_panel(PicDraw1), m_cameraWindow(VideoCap1_back), m_camera(camera),
      m_messages(messages), m_hooks(std::move(hooks))
{
    Option5 = place<QRadioButton>(m_panel, "Option5", QStringLiteral("Switch-off"), 240, 105, 720, 315);
    Option6 = place<QRadioButton>(m_panel, "Option6", QStringLiteral("Switch-on"), 960, 105, 1335, 315);
    // Both buttons share a parent, so Qt keeps just one of them checked. setChecked emits no
    // clicked signal, so this doesn't run Option5_Click.
    Option5->setChecked(true);
    // The two option buttons stand 48 pixels apart: too little for a round
    // indicator and "Switch-off" beside it. They are drawn as a pair of
    // toggles, the chosen one pressed, so that the whole width carries the
    // caption, in a narrow type that fits it.
    QFont switchFont(QStringLiteral("Carlito"));
    switchFont.setPixelSize(10);
    for (QRadioButton *option : {Option5, Option6}) {
        option->setFont(switchFont);
        option->setStyleSheet(QStringLiteral(
            "QRadioButton { spacing: 0; padding: 0 1px; border: 1px solid #7a96df; border-radius: 3px;"
            " background: #eef2fc; color: #1c3f94; }"
            "QRadioButton:checked { background: #215dc6; color: white; }"
            "QRadioButton::indicator { width: 0; height: 0; }"));
    }
    Label14 = place<QLabel>(m_panel, "Label14", QStringLiteral("Settings"), 2400, 240, 900, 255);
    Label14->hide();
    Label23 = place<QLabel>(m_panel, "Label23", QStringLiteral("Select Camera"), 240, 700, 2000, 255);
    Combo1 = place<QComboBox>(m_panel, "Combo1", QStringLiteral("Select Camera"), 240, 975, 2895, 315);
    Label23->setBuddy(Combo1);
    Label11 = place<QLabel>(m_panel, "Label11", QStringLiteral("Brightness"), 240, 1560, 1800, 255);
    Slider1[0] = place<QSlider>(m_panel, "Slider1_0", QStringLiteral("Brightness"), 360, 1845, 1485, 390);
    Check1_0 = place<QCheckBox>(m_panel, "Check1_0", QStringLiteral("Auto"), 2160, 1845, 900, 390);
    Label12 = place<QLabel>(m_panel, "Label12", QStringLiteral("Contrast"), 240, 2400, 1800, 255);
    Slider1[1] = place<QSlider>(m_panel, "Slider1_1", QStringLiteral("Contrast"), 360, 2685, 1485, 390);
    Check11[1] = place<QCheckBox>(m_panel, "Check11_1", QStringLiteral("Auto"), 2160, 2685, 900, 390);
    // Hue lies below the panel's visible area.
    Label13 = place<QLabel>(m_panel, "Label13", QStringLiteral("Hue"), 2400, 4560, 900, 255);
    Slider1[2] = place<QSlider>(m_panel, "Slider1_2", QStringLiteral("Hue"), 360, 6000, 1485, 390);
    Check11[2] = place<QCheckBox>(m_panel, "Check11_2", QStringLiteral("Auto"), 2160, 6120, 900, 390);

    for (int i = 0; i < 3; ++i) {
        Slider1[i]->setOrientation(Qt::Horizontal);
        // valueChanged also fires when code moves the slider, which is why Combo1_Click blocks
        // signals while it sets up a new range.
        connect(Slider1[i], &QSlider::valueChanged, this,
                [this, i] { guarded("slider", false, [this, i] { Slider1_Change(i); }); });
    }
    connect(Option6, &QRadioButton::clicked, this, [this] { guarded("switch on", true, [this] { Option6_Click(); }); });
    connect(Option5, &QRadioButton::clicked, this, [this] { guarded("switch off", true, [this] { Option5_Click(); }); });
    // activated reports a choice by the user, not a change made in code, so LoadCam has to call
    // Combo1_Click itself after selecting the first device.
    connect(Combo1, &QComboBox::activated, this, [this] { guarded("device change", true, [this] { Combo1_Click(); }); });
    connect(Check1_0, &QCheckBox::toggled, this, [this] { guarded("auto", false, [this] { Check1_Click(0); }); });
    // QLabel has no clicked signal; eventFilter watches the mouse on these captions instead.
    for (QLabel *label : {Label11, Label12, Label14})
        label->installEventFilter(this);
}

bool CameraPanel::CamPreview() const
{
    return m_camera.CamPreview();
}

void CameraPanel::LoadCam()
{
    // Clicking "Switch-on" again while it is already on comes here too; without the clear, the
    // devices would be listed twice.
    Combo1->clear();
    const int count = m_camera.CamDeviceCount();
    for (int i = 0; i < count; ++i)
        Combo1->addItem(QStringLiteral("Cam %1: %2").arg(i + 1).arg(m_camera.CamDeviceName(i)));
    // The throw also skips the rest of Option6_Click, and guarded shows this text to the user.
    if (Combo1->count() == 0)
        throw CameraError("No camera was found.");
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    // Combo1_Click has already asked for the connection but only logs a refusal. Here a refusal
    // reaches the caller, before the camera window is shown.
    m_camera.setCamConnect(true);
    m_cameraWindow.show();
}

void CameraPanel::CloseCam()
{
    m_camera.setCamPreview(false);
    // The camera window stays on the stage at the rectangle it last had, as
    // the surface without a picture, until the next layout decides again.
    m_cameraWindow.show();
    Combo1->clear();
}

void CameraPanel::Option6_Click()
{
    LoadCam();
    Label14->show();
    // The icons follow the preview, so the hook must run after LoadCam has switched it on.
    if (m_hooks.checkCamIcon)
        m_hooks.checkCamIcon();
}

void CameraPanel::Option5_Click()
{
    CloseCam();
    Label14->hide();
    if (m_hooks.checkCamIcon)
        m_hooks.checkCamIcon();
}

// Stops a running preview before changing device, then goes to the first format and frame rate and
// starts again. Each step is tolerated alone: a device that refuses the frame rate still gets its
// preview and its sliders.
void CameraPanel::Combo1_Click()
{
    tolerant("preview off", [this] {
        if (m_camera.CamPreview())
            m_camera.setCamPreview(false);
    });
    tolerant("device", [this] { m_camera.setCamDeviceIndex(Combo1->currentIndex()); });
    tolerant("format", [this] { m_camera.setCamFormatIndex(0); });
    tolerant("frame rate", [this] { m_camera.setCamFrameRateIndex(0); });
    tolerant("preview on", [this] { m_camera.setCamPreview(true); });
    tolerant("connect", [this] { m_camera.setCamConnect(true); });
    for (int i = 0; i < 3; ++i) {
        tolerant("property range", [this, i] {
            QSlider *slider = Slider1[i];
            CamPropRange range;
            // The return leaves only this lambda, so the loop goes on with the next property.
            if (!m_camera.GetCamPropRange(i, range)) {
                slider->setEnabled(false);
                return;
            }
            slider->setEnabled(true);
            // The range and the tool-tip change together: a value clamped by
            // the new range must not be written with the old device's minimum.
            const int before = slider->value();
            slider->blockSignals(true);
            // For a range of 10 to 250 with default 130, the slider runs from 0 to 240, the
            // tool-tip reads "10" and the position is 120; sliderPropertyValue gives back 10 + 120
            // = 130.
            slider->setMinimum(0);
            slider->setMaximum(range.maximum - range.minimum);
            slider->setToolTip(QString::number(range.minimum));
            slider->setValue(range.defaultValue - range.minimum);
            slider->blockSignals(false);
            // The blocked signals reported no move, so the new value is written here, once, when
            // range, tool-tip and position agree.
            if (slider->value() != before)
                guarded("slider", false, [this, i] { Slider1_Change(i); });
            // If the box was checked, this emits toggled and runs Check1_Click, which switches
            // automatic mode off and writes the slider's value. It must therefore follow the range
            // setup above.
            if (i == CamProp::Brightness)
                Check1_0->setChecked(false);
        });
    }
}

// The tool-tip is working data, not just a hint: changing its text changes what is written to the
// camera.
int CameraPanel::sliderPropertyValue(int index) const
{
    return int(leadingNumber(Slider1[index]->toolTip())) + Slider1[index]->value();
}

void CameraPanel::Slider1_Change(int Index)
{
    m_camera.setCamPropValue(Index, sliderPropertyValue(Index));
}

void CameraPanel::Check1_Click(int Index)
{
    if (Index != CamProp::Brightness)
        return;  // only brightness has a working "Auto" box
    const bool automatic = Check1_0->isChecked();
    if (automatic) {
        tolerant("auto on", [&] { m_camera.setCamPropAuto(Index, true); });
    } else {
        // Automatic mode goes off first; then the slider's value is written, so that the device is
        // set to what the slider shows.
        tolerant("auto off", [&] { m_camera.setCamPropAuto(Index, false); });
        tolerant("property", [&] { m_camera.setCamPropValue(Index, sliderPropertyValue(Index)); });
    }
    Slider1[Index]->setEnabled(!automatic);
}

void CameraPanel::Label11_Click()
{
    // Not wrapped in tolerant, so a CameraError reaches guarded and is shown to the user.
    m_camera.ShowDlgVideoSource(&m_panel);
}

void CameraPanel::Label14_Click()
{
    // During a recording the click does nothing; without a recording hook the dialog opens.
    if (m_hooks.recording && m_hooks.recording())
        return;
    tolerant("settings dialog", [this] { m_camera.ShowCamSettingsDialog(&m_panel); });
}

// Handlers are called from Qt's signal and event delivery, which exceptions must not cross, so a
// CameraError has to end here.
void CameraPanel::guarded(const char *what, bool tell, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const CameraError &e) {
        qWarning("camera: %s: %s", what, e.what());
        if (tell)
            m_messages.MsgBox(&m_panel, QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Exclamation);
    }
}

bool CameraPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label11)
            guarded("video-source dialog", true, [this] { Label11_Click(); });
        else if (watched == Label14)
            guarded("settings dialog", true, [this] { Label14_Click(); });
        else if (watched == Label12 && m_hooks.Label12_Click)
            m_hooks.Label12_Click();
    }
    // The event isn't consumed: the label still receives the release after the handler has run.
    return QObject::eventFilter(watched, event);
}
