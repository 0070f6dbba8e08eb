/*
 * Lets code written against Camera run without hardware: the caller fills the device table, drives
 * the object through the interface, then reads back the call log and the last written values.
 * Selecting a device only stores its index; connecting checks that index against the table, and
 * property calls then work on the connected device, not the selected one. A refused change throws
 * CameraError before anything is logged.
 */
#pragma once

#include "platform/camera/Camera.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// A camera with scripted devices. Calls that change something are kept in
// order as "index:<i>", "format:<i>", "rate:<i>", "connect", "preview:on",
// "preview:off", "prop:<p>=<v>", "auto:<p>=on|off", "settings", "source".
class FakeCamera : public Camera {
public:
    struct Device {
        QString name;
        QMap<int, CamPropRange> ranges;  // the properties it has
    };

    QVector<Device> devices;
    QStringList calls;
    QMap<int, int> values;    // last value written per property
    bool failDialogs = false;  // the device dialogs throw

    int CamDeviceCount() const override { return int(devices.size()); }
    QString CamDeviceName(int index) const override { return device(index).name; }
    // The index is stored unchecked, so a bad one is logged here and first throws in
    // setCamConnect.
    void setCamDeviceIndex(int index) override
    {
        calls << QStringLiteral("index:%1").arg(index);
        m_index = index;
    }
    int CamDeviceIndex() const override { return m_index; }
    void setCamFormatIndex(int index) override { calls << QStringLiteral("format:%1").arg(index); }
    void setCamFrameRateIndex(int index) override { calls << QStringLiteral("rate:%1").arg(index); }
    void setCamConnect(bool connect) override
    {
        // Disconnecting adds nothing to the log and leaves the preview flag and the written values
        // as they were.
        if (!connect) {
            m_connected = -1;
            return;
        }
        // Called only for its range check: if it throws, no "connect" is logged and m_connected
        // keeps its earlier value.
        device(m_index);
        calls << QStringLiteral("connect");
        m_connected = m_index;
    }
    bool CamConnect() const override { return m_connected >= 0; }
    int connectedDevice() const { return m_connected; }
    void setCamPreview(bool on) override
    {
        calls << (on ? QStringLiteral("preview:on") : QStringLiteral("preview:off"));
        m_preview = on;
    }
    bool CamPreview() const override { return m_preview; }
    bool GetCamPropRange(int property, CamPropRange &range) const override
    {
        // The test for -1 has to come first, because m_connected is used as an index right after
        // it.
        if (m_connected < 0 || !devices[m_connected].ranges.contains(property))
            return false;
        range = devices[m_connected].ranges.value(property);
        return true;
    }
    void setCamPropValue(int property, int value) override
    {
        CamPropRange r;
        // The range only shows that the property exists; the value is not held against it, so a
        // value outside the range is logged and stored too.
        if (!GetCamPropRange(property, r))
            throw CameraError("no such property");
        calls << QStringLiteral("prop:%1=%2").arg(property).arg(value);
        values[property] = value;
    }
    void setCamPropAuto(int property, bool on) override
    {
        CamPropRange r;
        if (!GetCamPropRange(property, r))
            throw CameraError("no such property");
        calls << QStringLiteral("auto:%1=%2").arg(property).arg(on ? "on" : "off");
    }
    void ShowCamSettingsDialog(QWidget *) override
    {
        if (failDialogs)
            throw CameraError("dialog failed");
        calls << QStringLiteral("settings");
    }
    void ShowDlgVideoSource(QWidget *) override
    {
        if (failDialogs)
            throw CameraError("dialog failed");
        calls << QStringLiteral("source");
    }

private:
    const Device &device(int index) const
    {
        if (index < 0 || index >= devices.size())
            throw CameraError("no such device");
        return devices[index];
    }

    int m_index = 0;
    // Index into devices, or -1 while nothing is connected.
    int m_connected = -1;
    bool m_preview = false;
};
