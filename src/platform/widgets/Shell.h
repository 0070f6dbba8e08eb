#pragma once

#include <QString>

class MessageBoxes;
class QWidget;

// Opens an address with its associated program (the default browser).
class Shell {
public:
    virtual ~Shell() = default;
    // Returns false when nothing could open it.
    virtual bool open(const QString &address, QWidget *parent) = 0;
};

// Opens `address` with the default browser; when no browser can be started
// for it, the presenter is told so in a message box over `parent`.
bool openAddress(Shell &shell, MessageBoxes &messages, const QString &address, QWidget *parent);

// What that message box says.
QString noBrowserMessage(const QString &address);

class QtShell : public Shell {
public:
    bool open(const QString &address, QWidget *parent) override;
};
