// The camera on Qt Multimedia; the picture properties go straight to the
// device's V4L2 controls, which Qt does not expose.
#include "platform/camera/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QtDebug>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A signal can interrupt the call before it has done anything; that is no refusal by the device,
// so it is tried again.
int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// An open device node, closed on leaving.
class Node {
public:
    // An empty path gives -1 without an open, so callers need only check the descriptor. V4L2 lets
    // a node be opened several times, which is why the controls can be reached while Qt is
    // streaming from it.
    explicit Node(const QByteArray &path)
        : m_fd(path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Node()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Empty when the node cannot be opened or does not answer as a V4L2 device.
QString cardName(const QByteArray &path)
{
    Node node(path);
    v4l2_capability cap{};
    if (node.fd() < 0 || xioctl(node.fd(), VIDIOC_QUERYCAP, &cap) != 0)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(cap.card)).trimmed();
}

// The /dev/video node of a Qt camera device: its id when that is a node,
// otherwise the capture node whose card name is the device's description.
QByteArray nodeOf(const QCameraDevice &device)
{
    if (device.id().startsWith("/dev/video"))
        return device.id();
    // Device nodes are neither files nor folders to QDir, so without the System filter the list
    // would be empty.
    const QStringList nodes = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    for (const QString &name : nodes) {
        const QByteArray path = "/dev/" + name.toLocal8Bit();
        // The first match wins, so of two cameras with the same name this finds the same node for
        // both.
        if (cardName(path) == device.description().trimmed())
            return path;
    }
    return {};
}

quint32 controlId(int property)
{
    switch (property) {
    case CamProp::Brightness: return V4L2_CID_BRIGHTNESS;
    case CamProp::Contrast: return V4L2_CID_CONTRAST;
    case CamProp::Hue: return V4L2_CID_HUE;
    }
    return 0;
}

// Contrast has no automatic control here, so it yields 0, which queryControl turns down.
quint32 autoControlId(int property)
{
    switch (property) {
    case CamProp::Brightness: return V4L2_CID_AUTOBRIGHTNESS;
    case CamProp::Hue: return V4L2_CID_HUE_AUTO;
    }
    return 0;
}

// True only for a control the device has and has not disabled. A closed node and id 0 are turned
// down before the driver is asked, so callers can pass both on unchecked.
bool queryControl(int fd, quint32 id, v4l2_queryctrl &q)
{
    q = {};
    q.id = id;
    return fd >= 0 && id != 0 && xioctl(fd, VIDIOC_QUERYCTRL, &q) == 0 && !(q.flags & V4L2_CTRL_FLAG_DISABLED);
}

// Without an open node errno says nothing about this call, so ENODEV supplies the text.
void setControl(int fd, quint32 id, int value)
{
    v4l2_control c{};
    c.id = id;
    c.value = value;
    if (fd < 0 || xioctl(fd, VIDIOC_S_CTRL, &c) != 0)
        throw CameraError(std::string("The camera refused the setting: ") + std::strerror(fd < 0 ? ENODEV : errno));
}

// Joins two separate paths to one device: Qt carries the picture through session, camera and video
// widget, while each property call opens the V4L2 node for itself and closes it again. The node
// path is set on connecting and cleared on disconnecting, so with no camera connected the property
// calls fail at the node.
class QtCamera : public Camera {
public:
    explicit QtCamera(QWidget &cameraWindow) : m_window(&cameraWindow) {}
    // The session lets go of the camera before the members are destroyed.
    ~QtCamera() override
    {
        if (m_session)
            m_session->setCamera(nullptr);
    }

    int CamDeviceCount() const override { return int(QMediaDevices::videoInputs().size()); }
    QString CamDeviceName(int index) const override { return device(index).description(); }
    // Stored unchecked; a bad index throws only when device looks it up, and a connected camera
    // stays as it is until the next connect.
    void setCamDeviceIndex(int index) override { m_index = index; }
    int CamDeviceIndex() const override { return m_index; }
    // Qt picks the device's preferred format and rate; only that choice is offered.
    void setCamFormatIndex(int) override {}
    void setCamFrameRateIndex(int) override {}

    void setCamConnect(bool connect) override
    {
        if (!connect) {
            if (m_session)
                m_session->setCamera(nullptr);
            m_camera.reset();
            m_node.clear();
            return;
        }
        // Throws before anything has changed, so a failed lookup leaves the present connection
        // alone.
        const QCameraDevice dev = device(m_index);
        if (m_camera && m_camera->cameraDevice() == dev) {
            // Already connected: connecting again only restarts a stopped picture.
            if (m_preview)
                m_camera->start();
            return;
        }
        auto camera = std::make_unique<QCamera>(dev);
        QObject::connect(camera.get(), &QCamera::errorOccurred, camera.get(),
                         [](QCamera::Error, const QString &text) { qWarning("camera: %s", qPrintable(text)); });
        // The session moves to the new camera first; the assignment after it destroys the old one,
        // which the session must no longer be using.
        session().setCamera(camera.get());
        m_camera = std::move(camera);
        // May stay empty when no node matches; the picture still works, but the properties cannot
        // be reached.
        m_node = nodeOf(dev);
        ensureVideoWidget();
        if (m_preview)
            m_camera->start();
    }
    bool CamConnect() const override { return m_camera != nullptr; }

    void setCamPreview(bool on) override
    {
        // Kept even without a camera, since setCamConnect reads it to decide whether to start the
        // picture.
        m_preview = on;
        // The picture's native window covers everything beneath it; without a
        // picture it goes, and the camera window's own "no picture" surface
        // and the icons above it show.
        if (m_video)
            m_video->setVisible(on);
        if (!m_camera)
            return;
        if (on)
            m_camera->start();
        else
            m_camera->stop();
    }
    bool CamPreview() const override { return m_preview; }

    bool GetCamPropRange(int property, CamPropRange &range) const override
    {
        Node node(m_node);
        v4l2_queryctrl q;
        if (!queryControl(node.fd(), controlId(property), q))
            return false;
        range = {q.minimum, q.maximum, q.step, q.default_value};
        return true;
    }
    void setCamPropValue(int property, int value) override
    {
        Node node(m_node);
        v4l2_queryctrl q;
        if (!queryControl(node.fd(), controlId(property), q))
            throw CameraError("The camera has no such setting.");
        setControl(node.fd(), q.id, value);
    }
    void setCamPropAuto(int property, bool on) override
    {
        Node node(m_node);
        v4l2_queryctrl q;
        // The automatic mode is a control of its own, so it is looked up under its own id, not the
        // property's.
        if (!queryControl(node.fd(), autoControlId(property), q))
            throw CameraError("The camera has no automatic setting for this.");
        setControl(node.fd(), q.id, on ? 1 : 0);
    }

    void ShowCamSettingsDialog(QWidget *parent) override
    {
        controlsDialog(parent, QStringLiteral("Camera Settings"), false);
    }
    void ShowDlgVideoSource(QWidget *parent) override
    {
        controlsDialog(parent, QStringLiteral("Video Source"), true);
    }

private:
    // Reads the device list afresh, so an index can come to mean another camera, or none, after
    // one is plugged in or removed.
    QCameraDevice device(int index) const
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (index < 0 || index >= devices.size())
            throw CameraError("No camera was found.");
        return devices[index];
    }

    void ensureVideoWidget()
    {
        // Built once and kept across reconnects; the guarded pointers turn null if Qt deletes the
        // window or the widget.
        if (m_video || !m_window)
            return;
        m_video = new QVideoWidget(m_window);
        m_video->setObjectName(QStringLiteral("cameraPicture"));
        auto *layout = m_window->layout() ? m_window->layout() : new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_video);
        // The widget comes into being at the first connect, so it has to catch up with a preview
        // choice made earlier.
        m_video->setVisible(m_preview);
        session().setVideoOutput(m_video);
    }

    // The device's own controls, each written as it is changed. The video
    // source shows the picture controls only, the settings every control.
    void controlsDialog(QWidget *parent, const QString &title, bool pictureOnly)
    {
        if (!m_camera)
            throw CameraError("No camera is switched on.");
        // Shared with the write handlers of the editors, so the node stays open as long as one of
        // them can still write.
        auto node = std::make_shared<Node>(m_node);
        if (node->fd() < 0)
            throw CameraError("The camera's settings cannot be reached.");
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto *form = new QFormLayout(&dialog);
        int rows = 0;
        v4l2_queryctrl q{};
        // Asks for the first control; each answer puts the found id into q, and the loop ends when
        // the driver has no further one.
        q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (xioctl(node->fd(), VIDIOC_QUERYCTRL, &q) == 0) {
            const v4l2_queryctrl ctrl = q;
            // Set before any continue below, or the same control would be queried again without
            // end. The copy in ctrl keeps the plain id for reading and writing.
            q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
            if (ctrl.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY))
                continue;
            // Brightness and contrast are in the user class; exposure time, for one, is in the
            // camera class and shows up only in the settings.
            if (pictureOnly && V4L2_CTRL_ID2CLASS(ctrl.id) != V4L2_CTRL_CLASS_USER)
                continue;
            v4l2_control current{};
            // A control that cannot be read is shown at its default, which is not written to the
            // device.
            current.id = ctrl.id;
            if (xioctl(node->fd(), VIDIOC_G_CTRL, &current) != 0)
                current.value = ctrl.default_value;
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(ctrl.name));
            // The exception is caught here because it must not pass through Qt's signal delivery;
            // a refused value is logged and the dialog stays open.
            auto write = [node, id = ctrl.id](int value) {
                try {
                    setControl(node->fd(), id, value);
                } catch (const CameraError &e) {
                    qWarning("camera: %s", e.what());
                }
            };
            QWidget *editor = nullptr;
            if (ctrl.type == V4L2_CTRL_TYPE_BOOLEAN) {
                auto *box = new QCheckBox(name);
                // The editors get their value before their signal is connected, so opening the
                // dialog writes nothing to the camera.
                box->setChecked(current.value != 0);
                QObject::connect(box, &QCheckBox::toggled, box, [write](bool on) { write(on ? 1 : 0); });
                form->addRow(box);
                ++rows;
                continue;
            }
            if (ctrl.type == V4L2_CTRL_TYPE_INTEGER) {
                auto *slider = new QSlider(Qt::Horizontal);
                slider->setRange(ctrl.minimum, ctrl.maximum);
                // A driver may report a step of 0, which would leave the arrow keys without
                // effect.
                slider->setSingleStep(qMax(1, ctrl.step));
                slider->setValue(current.value);
                slider->setAccessibleName(name);
                QObject::connect(slider, &QSlider::valueChanged, slider, write);
                editor = slider;
            } else if (ctrl.type == V4L2_CTRL_TYPE_MENU || ctrl.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
                auto *combo = new QComboBox;
                combo->setAccessibleName(name);
                // Menus may have gaps, and the driver refuses the missing indexes. With 0, 1 and 3
                // present, row 2 stands for index 3, so each item carries its index as data and
                // the handler writes that, not the row.
                for (int i = ctrl.minimum; i <= ctrl.maximum; ++i) {
                    v4l2_querymenu m{};
                    m.id = ctrl.id;
                    m.index = quint32(i);
                    if (xioctl(node->fd(), VIDIOC_QUERYMENU, &m) != 0)
                        continue;
                    // A plain menu names its entries; an integer menu gives a number for each
                    // instead.
                    const QString item = ctrl.type == V4L2_CTRL_TYPE_MENU
                        ? QString::fromUtf8(reinterpret_cast<const char *>(m.name))
                        : QString::number(m.value);
                    combo->addItem(item, i);
                    if (i == current.value)
                        combo->setCurrentIndex(combo->count() - 1);
                }
                QObject::connect(combo, &QComboBox::activated, combo,
                                 [combo, write](int row) { write(combo->itemData(row).toInt()); });
                editor = combo;
            } else {
                // Other types, such as buttons and strings, get no row and do not count towards
                // rows.
                continue;
            }
            form->addRow(name, editor);
            ++rows;
        }
        if (rows == 0)
            form->addRow(new QLabel(QStringLiteral("The camera has no settings to change.")));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        // Runs its own event loop until the dialog is closed, so changes reach the device while
        // this call is still waiting.
        dialog.exec();
    }

    QPointer<QWidget> m_window;
    QPointer<QVideoWidget> m_video;
    // The media back end starts with the first session, so only once a
    // camera is connected, never at program start.
    QMediaCaptureSession &session()
    {
        if (!m_session)
            m_session = std::make_unique<QMediaCaptureSession>();
        return *m_session;
    }

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    // Node path of the connected camera, in the file system's encoding; empty when there is none.
    QByteArray m_node;
    int m_index = 0;
    bool m_preview = false;
};

} // namespace

// The window is only remembered here; the session and the video widget wait for the first connect.
std::unique_ptr<Camera> createQtCamera(QWidget &cameraWindow)
{
    return std::make_unique<QtCamera>(cameraWindow);
}
