/*
 * Shows the chooser for screen recording and passes its buttons on to the screen recording mode.
 * The mode object given by setScreenMode does the work behind Start and Cancel, and it can in turn
 * show or hide the window and ask which choice is set through the ScreenModeChooser methods. Until
 * a mode is set, Start does nothing and Cancel simply hides the window.
 */
#include "FullScreen_frm.h"

#include "core/Units.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// The keys Ctrl + R drawn as two key caps joined by a plus.
QPixmap keysPicture(const QSize &size)
{
    // A new pixmap holds undefined pixels, so it must be filled before anything is drawn with gaps
    // around it.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = size.height() - 8;
    // The 40 pixels are a margin of 2 on either side and 36 for the plus. For a picture 143 wide
    // and 53 high, h is 45 and capW is 103 / 2 = 51; the caps then start at 2 and 89, with the
    // plus between them from 53.
    const int capW = (size.width() - 40) / 2;
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(h / 2);
    p.setFont(f);
    auto cap = [&](const QRect &r, const QString &text) {
        // The pen is changed for the outline and again for the text, so the painter is left with a
        // black pen after each cap.
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(QColor(245, 245, 245));
        p.drawRoundedRect(r, 6, 6);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, text);
    };
    cap(QRect(2, 4, capW, h), QStringLiteral("Ctrl"));
    p.setPen(Qt::black);
    p.drawText(QRect(capW + 2, 4, 36, h), Qt::AlignCenter, QStringLiteral("+"));
    cap(QRect(capW + 38, 4, capW, h), QStringLiteral("R"));
    return pm;
}

} // namespace

FullScreen_frm::FullScreen_frm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FullScreen_frm"));
    setWindowTitle(QStringLiteral("Record Screen"));
    setFixedSize(twipsToPixels(7995), twipsToPixels(3945));

    const QSize iconSize(48, 48);
    full_opt = new QRadioButton(QStringLiteral("Fullscreen"), this);
    full_opt->setObjectName(QStringLiteral("full_opt"));
    full_opt->setGeometry(twipsRect(120, 240, 3780, 1260));
    full_opt->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    full_opt->setIconSize(iconSize);
    // Radio buttons with the same parent exclude each other, so checking this one gives the pair a
    // valid choice from the start.
    full_opt->setChecked(true);

    mouse_opt = new QRadioButton(QStringLiteral("Around the mouse"), this);
    mouse_opt->setObjectName(QStringLiteral("mouse_opt"));
    mouse_opt->setGeometry(twipsRect(4080, 240, 3780, 1260));
    mouse_opt->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    mouse_opt->setIconSize(iconSize);

    Label3 = new QLabel(QStringLiteral("To stop screen recording and return back click"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twipsRect(1650, 1800, 4815, 270));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setStyleSheet(QStringLiteral("color: red;"));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(3000, 2280, 2145, 795));
    // Drawn to the label's own size, so the geometry has to be set first.
    Picture1->setPixmap(keysPicture(Picture1->size()));
    Picture1->setAccessibleName(QStringLiteral("Ctrl + R"));

    Command1 = new QPushButton(QStringLiteral("Start"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(4560, 3360, 2055, 495));
    // Return presses Start unless another button has the focus.
    Command1->setDefault(true);

    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(6675, 3360, 1215, 495));

    connect(Command1, &QPushButton::clicked, this, &FullScreen_frm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FullScreen_frm::Command2_Click);
}

void FullScreen_frm::showChooser()
{
    // Showing alone can leave the window behind others, or do nothing if it is already visible;
    // raising and activating bring it to the front and ask for the keyboard.
    show();
    raise();
    activateWindow();
}

void FullScreen_frm::hideChooser()
{
    hide();
}

bool FullScreen_frm::aroundTheMouse() const
{
    // One button answers for both, since exactly one of the pair is checked.
    return mouse_opt->isChecked();
}

void FullScreen_frm::Command1_Click()
{
    if (m_mode)
        m_mode->Command1_Click();
}

void FullScreen_frm::Command2_Click()
{
    if (m_mode)
        m_mode->Command2_Click();
    else
        hide();
}

// Replaces the base class's handling and doesn't call it, so with a mode set, hiding the window is
// up to the mode's Cancel.
void FullScreen_frm::reject()
{
    // Closing the chooser must not leave the main window hidden and the
    // recording paused with no way back.
    Command2_Click();
}
