/*
 * Hands an address to the desktop's URL handler and shows a message box when that fails. The
 * result is false even after the user has been told.
 */
#include "platform/widgets/Shell.h"

#include "platform/widgets/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

bool QtShell::open(const QString &address, QWidget *)
{
    // A bare host name gets a scheme here.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

QString noBrowserMessage(const QString &address)
{
    return QStringLiteral("No web browser could be started to open %1.").arg(address);
}

bool openAddress(Shell &shell, MessageBoxes &messages, const QString &address, QWidget *parent)
{
    if (shell.open(address, parent))
        return true;
    messages.MsgBox(parent, noBrowserMessage(address), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}
