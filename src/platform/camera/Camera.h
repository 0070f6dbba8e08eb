#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;

// A camera call the device or the component refused (no such device, no
// device connected, a property the device lacks).
class CameraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Picture properties by number.
namespace CamProp {
inline constexpr int Brightness = 0;
inline constexpr int Contrast = 1;
inline constexpr int Hue = 2;
} // namespace CamProp

struct CamPropRange {
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
};

// The camera control on the stage: device list, the connected device's live
// picture and its picture properties. Calls that cannot be carried out throw
// CameraError; none of them waits for the device.
class Camera {
public:
    virtual ~Camera() = default;

    // Video capture devices, in a fixed order; names are for display.
    virtual int CamDeviceCount() const = 0;
    virtual QString CamDeviceName(int index) const = 0;

    // The device the next connect uses.
    virtual void setCamDeviceIndex(int index) = 0;
    virtual int CamDeviceIndex() const = 0;

    // Picture format and frame rate of the next connect, as indexes into the
    // device's own lists; 0 leaves the device's preferred choice.
    virtual void setCamFormatIndex(int index) = 0;
    virtual void setCamFrameRateIndex(int index) = 0;

    // Connects the selected device (replacing any connected one).
    virtual void setCamConnect(bool connect) = 0;
    virtual bool CamConnect() const = 0;

    // Live picture on or off. Switching it on with no device connected does
    // nothing until a device connects, which then starts with the picture.
    virtual void setCamPreview(bool on) = 0;
    virtual bool CamPreview() const = 0;

    // Range of a picture property of the connected device; false when the
    // device lacks it (or none is connected).
    virtual bool GetCamPropRange(int property, CamPropRange &range) const = 0;
    virtual void setCamPropValue(int property, int value) = 0;
    // The device's automatic mode for a property; throws when it has none.
    virtual void setCamPropAuto(int property, bool on) = 0;

    // The device's own dialogs, modal over parent.
    virtual void ShowCamSettingsDialog(QWidget *parent) = 0;
    virtual void ShowDlgVideoSource(QWidget *parent) = 0;
};

using CameraFactory = std::function<std::unique_ptr<Camera>(QWidget &cameraWindow)>;

// The camera on Qt Multimedia, its picture filling cameraWindow; picture
// properties through the device's V4L2 controls.
std::unique_ptr<Camera> createQtCamera(QWidget &cameraWindow);
