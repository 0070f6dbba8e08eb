/*
 * Builds the about box in its constructor at fixed pixel positions: two drawn pictures, a title,
 * the version label, a read-only description, a link and a default OK button. OK only hides the
 * dialog, so the same object can be shown again. Closing it through the window frame goes through
 * closeEvent instead, which enables the owner window again and then announces unloaded(). The link
 * hands its address to the shell object that was given at construction.
 */
#include "frmAbout.h"

#include "core/Settings.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/Shell.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Draws the picture in code, so no image file is needed. The camera's shapes are fractions of the
// size and meet exactly: at width 64 the body runs from 6.4 to 41.6 (0.1 + 0.55 = 0.65 of the
// width), where the lens begins.
QPixmap productPicture(int w, int h, bool camera)
{
    QPixmap pm(w, h);
    // A new pixmap's content is undefined, so it is cleared first; the area outside the rounded
    // shapes then lets the dialog show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (camera) {
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(w * 0.1, h * 0.3, w * 0.55, h * 0.45), 4, 4);
        p.drawPolygon(QPolygonF({QPointF(w * 0.65, h * 0.45), QPointF(w * 0.9, h * 0.3), QPointF(w * 0.9, h * 0.75),
                                 QPointF(w * 0.65, h * 0.6)}));
    } else {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(0x2a, 0x5d, 0xb0));
        g.setColorAt(1, QColor(0x7a, 0x96, 0xdf));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 8, 8);
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(h / 2);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("V"));
    }
    return pm;
}

} // namespace

frmAbout::frmAbout(Shell &shell, MessageBoxes &messages, QWidget *owner)
    : QDialog(owner), m_shell(shell), m_messages(messages), m_owner(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Vantorel Recorder "));
    setFixedSize(420, 260);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(16, 16, 64, 64);
    Picture1->setPixmap(productPicture(64, 64, false));
    Picture1->setAccessibleName(QStringLiteral("Vantorel Recorder"));

    TransImg1 = new QLabel(this);
    TransImg1->setObjectName(QStringLiteral("TransImg1"));
    TransImg1->setGeometry(16, 96, 64, 48);
    TransImg1->setPixmap(productPicture(64, 48, true));
    TransImg1->setAccessibleName(QStringLiteral("Camera"));

    auto *title = new QLabel(QStringLiteral("Vantorel Recorder"), this);
    title->setGeometry(96, 16, 300, 24);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);

    version_lb = new QLabel(QStringLiteral("Version 3.13.0"), this);
    version_lb->setObjectName(QStringLiteral("version_lb"));
    version_lb->setGeometry(96, 44, 300, 20);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(96, 72, 308, 100);
    Text1->setReadOnly(true);
    // Tab moves on to the next control instead of being kept by the text box.
    Text1->setTabChangesFocus(true);
    Text1->setPlainText(QStringLiteral(
        "Vantorel Recorder is a tool for instructors, students and business professionals. "
        "It records PowerPoint presentations together with the presenter's video, the slides, "
        "the drawing board and the whiteboard into videos, and needs no Internet connection "
        "while recording."));
    Text1->setAccessibleName(QStringLiteral("About the program"));

    auto *notice = new LinkLabel(QStringLiteral("Copyright \u00A9 Vantorel. Visit the product page."), this);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setGeometry(96, 180, 308, 20);
    connect(notice, &LinkLabel::activated, this, &frmAbout::Label1_Click);
    Label1 = notice;

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(324, 216, 80, 28);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::cmdOK_Click()
{
    // Hiding sends no close event, so closeEvent and its unloaded() signal don't run on this path.
    hide();
}

void frmAbout::Label1_Click()
{
    // The host is asked for on each click, not kept from construction.
    openAddress(m_shell, m_messages, QStringLiteral("http://") + Settings::ProductSiteHost() + QStringLiteral("/quillmar"),
                this);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // Unloading the box always leaves the main window accepting input.
    if (m_owner)
        m_owner->setEnabled(true);
    QDialog::closeEvent(event);
    // Emitted last because the holder may let this dialog go in response; no member is touched
    // after it.
    emit unloaded();
}
