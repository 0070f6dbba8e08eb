#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class Camera;
class MessageBoxes;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QWidget;

// What the camera panel needs of the main window.
struct CameraPanelHooks {
    std::function<void()> checkCamIcon;   // the no-camera icons follow the preview
    std::function<void()> Label12_Click;  // the "Contrast" caption's camera-window preset
    std::function<bool()> recording;      // RecordState is "record"
};

// The camera panel `PicDraw1`: switch the camera on and off, choose the
// device, set brightness and contrast, open the device's dialogs. The live
// picture shows in the stage's camera window `VideoCap1_back`.
class CameraPanel : public QObject {
    Q_OBJECT
public:
    CameraPanel(QWidget &PicDraw1, QWidget &VideoCap1_back, Camera &camera, MessageBoxes &messages,
                CameraPanelHooks hooks, QObject *parent = nullptr);

    // Fills the device list, selects the first device, connects it and shows
    // the camera window. Throws CameraError when there is no device.
    void LoadCam();
    // Live picture off and the list emptied; the device stays connected and
    // the camera window shown on the stage.
    void CloseCam();

    void Option6_Click();  // switch on
    void Option5_Click();  // switch off
    void Combo1_Click();   // device change
    void Slider1_Change(int Index);
    void Check1_Click(int Index);
    void Label11_Click();  // the video-source dialog
    void Label14_Click();  // the settings dialog

    bool CamPreview() const;

    QRadioButton *Option5 = nullptr;
    QRadioButton *Option6 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label23 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    std::array<QSlider *, 3> Slider1{};
    QCheckBox *Check1_0 = nullptr;              // brightness "Auto"
    std::array<QCheckBox *, 3> Check11{};       // [1] contrast, [2] hue "Auto"; [0] unused

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The property value a slider stands for: its tool-tip number + its value.
    int sliderPropertyValue(int index) const;
    // Runs an event handler: a failing camera call is shown to the presenter
    // (or only logged, for the sliders and "Auto" boxes) and never ends the
    // program.
    void guarded(const char *what, bool tell, const std::function<void()> &handler);

    QWidget &m_panel;
    QWidget &m_cameraWindow;
    Camera &m_camera;
    MessageBoxes &m_messages;
    CameraPanelHooks m_hooks;
};
