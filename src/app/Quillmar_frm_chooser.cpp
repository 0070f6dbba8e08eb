// The layout chooser: the strip of small pictures that picks the window mode
// and the camera's corner, and the side layout's background picture.
#include "Quillmar_frm.h"

#include "core/Units.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QKeyEvent>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// A clickable picture of the strip.
class ChooserPicture : public QLabel {
public:
    // The geometry comes in twips, relative to the parent, and is set here, so that the size is
    // known by the time the pixmap is scaled to it. The accessible name doubles as the tooltip.
    ChooserPicture(QWidget *parent, const char *name, const QString &accessibleName, QRect twipsGeometry,
                   std::function<void()> click)
        : QLabel(parent), m_click(std::move(click))
    {
        setObjectName(QString::fromLatin1(name));
        setAccessibleName(accessibleName);
        setToolTip(accessibleName);
        setGeometry(twipsRect(twipsGeometry.x(), twipsGeometry.y(), twipsGeometry.width(), twipsGeometry.height()));
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the picture but a mouse click does not move the focus to it; without a focus
        // policy the key handler below would get no keys.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { m_click(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space and Return act like a click. Other keys go to the base class, which leaves them
        // for the parent widget.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
            m_click();
        else
            QLabel::keyPressEvent(event);
    }

private:
    // The callbacks hold the window itself. They stay valid because the pictures are children of
    // the strip, which is a child of the window.
    std::function<void()> m_click;
};

// Stands for the media area in the pictures. The corner pictures are filled with it too, so that
// they blend into the box they lie on.
const QColor BoxColour(128, 128, 255);

QPixmap presenter(QSize size, bool withBox)
{
    QPixmap pm(size);
    pm.fill(withBox ? BoxColour : QColor(0xef, 0xef, 0xef));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x40, 0x60));
    // The figure is sized by the height alone; the width only centres it. At 50 x 32 the head is a
    // circle of radius 5.76 around (25, 11.2), and the shoulders run from y = 18.56 down to 32,
    // the bottom edge, since 0.58 + 0.42 makes the whole height.
    const qreal w = size.width(), h = size.height();
    p.drawEllipse(QPointF(w / 2, h * 0.35), h * 0.18, h * 0.18);
    p.drawRoundedRect(QRectF(w / 2 - h * 0.3, h * 0.58, h * 0.6, h * 0.42), h * 0.15, h * 0.15);
    return pm;
}

QPixmap plainBox(QSize size)
{
    QPixmap pm(size);
    pm.fill(BoxColour);
    return pm;
}

// The background picture the side layout starts with: a blue abstract pattern.
QPixmap designBackground()
{
    // A new QImage holds undefined pixels; the gradient below covers the whole rectangle, so none
    // of them is left.
    QImage img(800, 489, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 800, 489);
    g.setColorAt(0, QColor(0x0b, 0x2a, 0x5c));
    g.setColorAt(1, QColor(0x2f, 0x6f, 0xc0));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    // Nine translucent circles step to the right while they shrink and grow more opaque, over
    // three rows. For i = 4 the centre is (400, 210), the radius 88 and the alpha 34; the last
    // one, i = 8, has the centre (760, 360), radius 56 and alpha 50.
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(255, 255, 255, 18 + 4 * i));
        p.drawEllipse(QPointF(90 * i + 40, 60 + (i % 3) * 150), 120 - 8 * i, 120 - 8 * i);
    }
    // The painter must let go of the image before it is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace

// Needs the stage, its surfaces, the button and the strip, so buildStage and buildBottomRow come
// first. The stacking from the back is then background, button, WebBrowser2 and the other
// surfaces.
void Quillmar_frm::buildChooser()
{
    // The background lies on the stage behind every other control.
    back_img = new QLabel(Picture1);
    back_img->setObjectName(QStringLiteral("back_img"));
    back_img->setAccessibleName(QStringLiteral("Background"));
    back_img->setGeometry(twipsRect(0, 0, 11205, 6300));
    // Any picture is stretched to the whole stage, whatever its proportions.
    back_img->setScaledContents(true);
    back_img->setPixmap(designBackground());
    back_img->lower();
    // The button lies behind the media and the camera: only the side layout uncovers it.
    changeback_btn->stackUnder(WebBrowser2);

    changeback_btn->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 192);"));
    connect(changeback_btn, &QPushButton::clicked, this, &Quillmar_frm::changeback_btn_Click);

    // Four framed cells group the choices.
    const double cells[4][2] = {{0, 855}, {945, 1980}, {2070, 2970}, {3050, 3860}};
    // Each pair is a left and a right edge, so the second cell is 1980 - 945 = 1035 twips wide.
    // The frames are made before the pictures and so lie behind them; in front, they would take
    // the clicks.
    for (const auto &cell : cells) {
        auto *frame = new QFrame(Picture_cont1);
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setGeometry(twipsRect(cell[0], 0, cell[1] - cell[0], 615));
    }
    auto *w = Picture_cont1;
    // Scales the drawing to the label's size in pixels, which the constructor has already set. The
    // sizes passed to presenter and plainBox therefore need only be near the final ones.
    auto pic = [](ChooserPicture *p, const QPixmap &pm) {
        p->setPixmap(pm.scaled(p->size()));
        return p;
    };
    pic(new ChooserPicture(w, "Picture19", QStringLiteral("Camera only"), QRect(50, 45, 765, 530),
                           [this] { Picture19_Click(); }),
        presenter(QSize(50, 32), false));
    pic(new ChooserPicture(w, "Picture4", QStringLiteral("Media beside the camera"), QRect(990, 51, 645, 510),
                           [this] { Picture4_Click(); }),
        plainBox(QSize(43, 34)));
    pic(new ChooserPicture(w, "Picture24", QStringLiteral("Camera beside the media"), QRect(1650, 45, 270, 270),
                           [this] { Picture24_Click(); }),
        presenter(QSize(16, 16), false));
    // Parent of the four corner pictures, whose positions count from its own corner: Picture21 at
    // 550 lies at 2080 + 550 = 2630 on the strip. It is a plain label, so a click between the
    // corners picks nothing.
    auto *campos_pic = new QLabel(w);
    campos_pic->setObjectName(QStringLiteral("campos_pic"));
    campos_pic->setGeometry(twipsRect(2080, 20, 870, 580));
    campos_pic->setPixmap(plainBox(campos_pic->size()));
    pic(new ChooserPicture(campos_pic, "Picture17", QStringLiteral("Camera top left"), QRect(50, 30, 255, 255),
                           [this] { Picture17_Click(); }),
        presenter(QSize(16, 16), true));
    pic(new ChooserPicture(campos_pic, "Picture21", QStringLiteral("Camera top right"), QRect(550, 30, 255, 255),
                           [this] { Picture21_Click(); }),
        presenter(QSize(16, 16), true));
    pic(new ChooserPicture(campos_pic, "Picture22", QStringLiteral("Camera bottom left"), QRect(50, 300, 255, 255),
                           [this] { Picture22_Click(); }),
        presenter(QSize(16, 16), true));
    pic(new ChooserPicture(campos_pic, "Picture23", QStringLiteral("Camera bottom right"), QRect(550, 300, 255, 255),
                           [this] { Picture23_Click(); }),
        presenter(QSize(16, 16), true));
    pic(new ChooserPicture(w, "Picture26", QStringLiteral("Media only"), QRect(3090, 40, 700, 530),
                           [this] { Picture26_Click(); }),
        plainBox(QSize(47, 35)));
}

// Does not go through chooseLayout: the camera covers the whole stage, so the slide and the medium
// stay as they are. The mode is stored first because setWindowMode and checkCamIcon both read it.
void Quillmar_frm::Picture19_Click()
{
    myWindowMode = QStringLiteral("fullcam");
    setWindowMode();
    StatusBar1->setPanel(5, myWindowMode);
}

// Common part of the layouts that show media. The surfaces get their rectangles first, then
// setMediaType shows the one in use. The slide picture is left hidden: setMediaType switches only
// its holder, so each caller must show slide_img again at its end.
void Quillmar_frm::chooseLayout(const QString &mode)
{
    slide_img->hide();
    myWindowMode = mode;
    setWindowMode();
    setMediaType();
}

void Quillmar_frm::Picture4_Click()
{
    chooseLayout(QStringLiteral("side"));
    // While recording, the button is not brought up. It sits at 8640 twips, right of the media's
    // edge at 8400 and below the camera window, which ends at 2050, so in this layout nothing
    // covers it.
    if (m_state.RecordState != RecordStates::Record)
        changeback_btn->show();
    StatusBar1->setPanel(5, myWindowMode);
    slide_img->show();
}

// Both pictures give the same layout, with the camera at the top right.
void Quillmar_frm::Picture24_Click()
{
    Picture4_Click();
}

// For "mix", setWindowMode runs Fullmedia, which hides the camera window, so it is placed and
// shown only after chooseLayout. checkCamIcon follows the placing because it centres the small
// icon on the camera's current rectangle.
void Quillmar_frm::chooseMix(double left, double top)
{
    chooseLayout(QStringLiteral("mix"));
    VideoCap1_back->setGeometry(twipsRect(left, top, 2600, 1950));
    VideoCap1_back->show();
    checkCamIcon();
    StatusBar1->setPanel(5, myWindowMode);
    StatusBar1->setPanel(6, myMediaType);
    slide_img->show();
}

void Quillmar_frm::Picture17_Click() { chooseMix(100, 100); }
// The offsets keep a margin at the stage's edges: 8500 + 2600 = 11100 of 11205 across, and for the
// lower corners 4250 + 1950 = 6200 of 6300 down.
void Quillmar_frm::Picture21_Click() { chooseMix(8500, 100); }
void Quillmar_frm::Picture22_Click() { chooseMix(100, 4250); }
void Quillmar_frm::Picture23_Click() { chooseMix(8500, 4250); }

// Unlike chooseMix, nothing shows the camera window again after Fullmedia has hidden it.
void Quillmar_frm::Picture26_Click()
{
    chooseLayout(QStringLiteral("full"));
    StatusBar1->setPanel(5, myWindowMode);
    StatusBar1->setPanel(6, myMediaType);
    slide_img->show();
}

void Quillmar_frm::Label12_Click()
{
    VideoCap1_back->show();
    VideoCap1_back->setGeometry(twipsRect(6000, 120, 2280, 1710));
    MixedMode();
}

void Quillmar_frm::changeback_btn_Click()
{
    // The side layout is set before the dialog opens, so it stays in place even when no file is
    // picked.
    side_by_side_mode();
    CommonDialog4.DialogTitle = QStringLiteral("Select Background Picture");
    CommonDialog4.Filter = QStringLiteral("Picture Files JPG, GIF|*.gif;*.jpg");
    CommonDialog4.ShowOpen();
    if (CommonDialog4.FileName.isEmpty())
        return;
    background_txt = CommonDialog4.FileName;
    side_by_side_mode();
    QImageReader reader(background_txt);
    // The content decides, not the file's extension: a PNG renamed to .jpg is recognised as PNG
    // and refused below.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower(); // known only before the read
    // A file that cannot be read gives a null image; an animated GIF gives its first frame.
    const QImage picture = reader.read();
    // The picture loader reads JPEG, GIF and BMP; anything else keeps the old background.
    if (picture.isNull() || (format != "jpeg" && format != "jpg" && format != "gif" && format != "bmp")) {
        m_platform.messages->MsgBox(this, QStringLiteral("Only pictures in JPG, GIF & BMP formats are allowed"));
        return;
    }
    back_img->setPixmap(QPixmap::fromImage(picture));
}
