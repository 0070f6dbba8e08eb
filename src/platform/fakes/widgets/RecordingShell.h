#pragma once

#include "platform/widgets/Shell.h"

#include <QStringList>

// Keeps the addresses it was asked to open instead of starting a browser.
class RecordingShell : public Shell {
public:
    QStringList opened;
    bool browserMissing = false;  // then nothing can be opened
    bool open(const QString &address, QWidget *) override
    {
        opened << address;
        return !browserMissing;
    }
};
