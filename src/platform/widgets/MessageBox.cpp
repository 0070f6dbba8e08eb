#include "platform/widgets/MessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

QString applicationTitle()
{
    return QStringLiteral("Vantorel Recorder");
}

MsgResult MessageBoxes::MsgBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon,
                               const QString &title, MsgResult defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.title = title.isEmpty() ? applicationTitle() : title;
    request.defaultButton = buttons == MsgButtons::OK ? MsgResult::OK : defaultButton;
    return show(parent, request);
}

MsgResult QtMessageBoxes::show(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(parent);
    box.setWindowTitle(request.title.isEmpty() ? applicationTitle() : request.title);
    // Texts keep their line breaks as the program writes them (CR); the box wants LF.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(text);
    switch (request.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // The window manager draws the title in the frame, between its icon and
    // its buttons (centred, in many themes), and elides what does not fit: a
    // box sized to a short text would show its own title cut.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    const int titleRoom = fm.horizontalAdvance(box.windowTitle()) + 10 * fm.height();
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    if (request.aboveEveryWindow)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (request.buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultButton == MsgResult::No ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::OK;
}
