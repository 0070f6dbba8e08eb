#pragma once

#include <QString>

class QWidget;

// Opens an address with its associated program (the default browser).
class Shell {
public:
    virtual ~Shell() = default;
    // Returns false when nothing could open it; callers report nothing.
    virtual bool open(const QString &address, QWidget *parent) = 0;
};

class QtShell : public Shell {
public:
    bool open(const QString &address, QWidget *parent) override;
};
