// Window modes: the rectangles of the camera window, the media surfaces and
// the no-camera icons on the stage, all kept in twips as the layouts give them.
#include "Quillmar_frm.h"

#include "core/Units.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QLabel>
#include <QTextEdit>

namespace {

double twips(int pixels)
{
    return pixelsToTwips(pixels);
}

// The position counts from the widget's parent. That is why slide_img, which lies inside
// slide_img_back, is placed at 0, 0 just like its holder.
void place(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

// `icon` centred on `camera`, computed in floating point from the current values.
void centreOn(QLabel *icon, const QWidget *camera)
{
    // Both widgets must share a parent, here the stage, since their positions are compared
    // directly. For the side layout's camera at 8500, 100 with 2600 x 1950 and an icon of 750 x
    // 570, the icon lands near 8500 + 1300 - 375 = 9425 and 100 + 975 - 285 = 790.
    const QRect c = camera->geometry();
    const double top = twips(c.top()) + twips(c.height()) / 2 - twips(icon->height()) / 2;
    const double left = twips(c.left()) + twips(c.width()) / 2 - twips(icon->width()) / 2;
    icon->move(twipsToPixels(left), twipsToPixels(top));
}

} // namespace

// "mix" and "full" get the same media rectangles here; chooseMix adds the camera window
// afterwards. An unknown mode changes nothing.
void Quillmar_frm::setWindowMode()
{
    if (myWindowMode == u"fullcam")
        FullCam();
    else if (myWindowMode == u"side")
        SideWindow();
    else if (myWindowMode == u"mix" || myWindowMode == u"full")
        Fullmedia();
}

void Quillmar_frm::FullCam()
{
    place(VideoCap1_back, 0, 0, 11205, 6300);
    VideoCap1_back->show();
    // checkCamIcon hides the small icon only while the live picture is on, so it has to be hidden
    // here for the case without a camera.
    cam_icon_trans_s->hide();
    checkCamIcon();
    // The menu's groups come last: a group the short menu lacks ends the
    // layout there, with the geometry already complete.
    if (!ebDemo->setGroupState(QStringLiteral("camera"), 1))
        return;
    for (const char *key : {"powerpoint", "text", "draw", "web"}) {
        if (!ebDemo->setGroupState(QString::fromLatin1(key), 0))
            return;
    }
}

void Quillmar_frm::SideWindow()
{
    cam_icon_trans->hide();
    cam_icon_trans_s->setVisible(!CamPreview());
    cam_icon_trans_s->raise();
    place(VideoCap1_back, 8500, 100, 2600, 1950);
    VideoCap1_back->show();
    // Reads the camera window's geometry, so it must follow the placing above.
    centreOn(cam_icon_trans_s, VideoCap1_back);
    // The media end at 8400 and the camera starts at 8500, which leaves a strip of 100 twips
    // between them.
    place(slide_img_back, 0, 0, 8400, 6300);
    place(slide_img, 0, 0, 8400, 6300);
    LoadSlide();
    for (QWidget *surface : std::initializer_list<QWidget *>{picPaint, textBoard_txt, WebBrowser1, WebBrowser2})
        place(surface, 0, 0, 8400, 6300);
}

void Quillmar_frm::Fullmedia()
{
    VideoCap1_back->hide();
    cam_icon_trans->hide();
    cam_icon_trans_s->hide();
    place(slide_img, 0, 0, 11205, 6300);
    place(slide_img_back, 0, 0, 11205, 6300);
    // Called once the slide picture and its holder have their new rectangles.
    LoadSlide();
    for (QWidget *surface : std::initializer_list<QWidget *>{textBoard_txt, picPaint, WebBrowser1, WebBrowser2})
        place(surface, 0, 0, 11205, 6300);
}

void Quillmar_frm::MixedMode()
{
    Fullmedia();
    StatusBar1->setPanel(1, QString());
}

// Moves the surfaces without changing myWindowMode; the same holds for MixedMode.
void Quillmar_frm::SideMode()
{
    SideWindow();
    StatusBar1->setPanel(1, QString());
}

void Quillmar_frm::side_by_side_mode()
{
    SideMode();
}

// Brings the icons in line with the camera and the mode. With a live picture both are hidden.
// Without one, "fullcam" raises the large icon, "side" and "mix" the small one, and other modes
// leave both as they were, which for "full" means hidden by Fullmedia.
void Quillmar_frm::checkCamIcon()
{
    if (CamPreview()) {
        cam_icon_trans->hide();
        if (CamPreview())
            cam_icon_trans_s->hide();
    }
    if (!CamPreview() && myWindowMode == u"fullcam") {
        cam_icon_trans->show();
        cam_icon_trans->raise();
    }
    if (!CamPreview() && myWindowMode == u"side") {
        cam_icon_trans_s->show();
        cam_icon_trans_s->raise();
    }
    if (!CamPreview() && myWindowMode == u"mix") {
        // The camera's corner varies in this mode, so the icon is centred anew each time; in the
        // side layout SideWindow has done it.
        centreOn(cam_icon_trans_s, VideoCap1_back);
        cam_icon_trans_s->show();
        cam_icon_trans_s->raise();
    }
}
