/*
 * Turns the address into a URL and hands it to the desktop.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool QtShell::open(const QString &address, QWidget *)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
