#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <sys/types.h>

namespace TestSupport {

// An X server of the test's own (Xvfb, with openbox on it as on a desktop),
// where keys pressed and screen sizes changed reach no other test. Made
// before the QApplication: it points DISPLAY at the new server. When Xvfb or
// openbox can't be started, ok() is false and DISPLAY is left as it was.
class OwnScreen {
public:
    explicit OwnScreen(QSize size);
    ~OwnScreen();
    OwnScreen(const OwnScreen &) = delete;
    OwnScreen &operator=(const OwnScreen &) = delete;

    bool ok() const { return m_windowManager > 0; }
    QByteArray display() const { return m_display; }

private:
    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    QByteArray m_display;
};

// Gives the screen of DISPLAY a new size through RandR, as a resolution
// change or a projector plugged in does. Xvfb takes any size up to the one
// it was started with. Returns once the server has the new size; false with
// the reason when it refused.
bool setScreenSize(QSize size, QString *error);

} // namespace TestSupport
