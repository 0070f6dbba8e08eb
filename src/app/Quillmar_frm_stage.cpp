// The stage: the recorded area with its media surfaces, and the row below it.
#include "Quillmar_frm.h"

#include "RecorderActions.h"
#include "core/ToolbarArt.h"
#include "core/Units.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

namespace {

// A hidden child of the stage at its top left corner, by default covering all of it. The name also
// serves as the accessible name.
QWidget *surface(QWidget *stage, const char *name, double widthTwips = 11205)
{
    auto *w = new QWidget(stage);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(twipsRect(0, 0, widthTwips, 6300));
    w->setAccessibleName(QString::fromLatin1(name));
    w->hide();
    return w;
}

// The no-camera pictogram: a white camera on black.
QPixmap noCameraPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Every measure is a share of the size, so one drawing serves both icons, 1755 x 1350 and 750
    // x 570 twips.
    const qreal w = size.width(), h = size.height();
    p.drawRoundedRect(QRectF(w * 0.15, h * 0.3, w * 0.45, h * 0.4), w * 0.04, w * 0.04);
    p.drawPolygon(QPolygonF({QPointF(w * 0.62, h * 0.45), QPointF(w * 0.85, h * 0.32), QPointF(w * 0.85, h * 0.68),
                             QPointF(w * 0.62, h * 0.55)}));
    // The stroke crosses the camera from bottom left to top right. It is a twentieth of the width,
    // but at least one pixel, so that it does not vanish in a small picture.
    p.setPen(QPen(Qt::white, std::max(1.0, w * 0.05)));
    p.drawLine(QPointF(w * 0.12, h * 0.85), QPointF(w * 0.88, h * 0.15));
    return pm;
}

// The camera window: the live picture fills it once a camera is on; without
// one it is an opaque surface of its own, never a see-through sheet over the
// media (the no-camera icons lie above it).
class CameraWindow : public QWidget {
public:
    explicit CameraWindow(QWidget *parent) : QWidget(parent)
    {
        // This attribute promises Qt that paintEvent fills every pixel, so nothing is erased
        // beforehand. The gradient over the whole rectangle keeps that promise; without it, stale
        // pixels would show.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(58, 62, 70));
        shade.setColorAt(1, QColor(24, 26, 30));
        p.fillRect(r, shade);
        // A faint lens ring in the middle, and a thin frame.
        p.setRenderHint(QPainter::Antialiasing);
        // The ring's diameter is half the shorter side and its line a fourteenth of that: a window
        // 420 pixels high gives a ring of 210 with a line of 15. Below a diameter of 28 the line
        // stays at 2 pixels.
        const qreal d = std::min(r.width(), r.height()) * 0.5;
        p.setPen(QPen(QColor(255, 255, 255, 28), std::max(2.0, d / 14)));
        p.setBrush(Qt::NoBrush);
        // center() gives a whole pixel; the added half moves the ring to that pixel's middle.
        p.drawEllipse(QRectF(r.center().x() - d / 2 + 0.5, r.center().y() - d / 2 + 0.5, d, d));
        // Smoothing is turned off again so that the thin frame stays sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(90, 96, 106));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so without the shrinking the right and bottom lines would fall outside the
        // window.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
};

} // namespace

// Creation order sets the stacking, so moving a block changes what covers what. The button, made
// last, starts in front until buildChooser moves it behind the media.
void Quillmar_frm::buildStage()
{
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Stage"));
    Picture1->setGeometry(twipsRect(3960, 650, 11205, 6300));
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(pal);

    // Created back to front, so that each lies in front of the ones before it.
    // The browsers themselves fill their holders once start-up makes them.
    WebBrowser2 = surface(Picture1, "WebBrowser2");
    WebBrowser1 = surface(Picture1, "WebBrowser1");
    textBoard_txt = new QTextEdit(Picture1);
    textBoard_txt->setObjectName(QStringLiteral("textBoard_txt"));
    textBoard_txt->setAccessibleName(QStringLiteral("Whiteboard"));
    textBoard_txt->setGeometry(twipsRect(0, 0, 11205, 6300));
    textBoard_txt->hide();
    // Only keeps the place: buildDrawing takes over its geometry for the real board and deletes
    // it. The window modes then set the board's width anew.
    picPaint = surface(Picture1, "picPaint", 11200);

    slide_img_back = surface(Picture1, "slide_img_back");
    // The one media surface visible from the start; the others wait for setMediaType.
    slide_img_back->show();
    // A child of the holder, so hiding slide_img_back hides the slide as well.
    slide_img = new ImageBox(slide_img_back);
    slide_img->setObjectName(QStringLiteral("slide_img"));
    slide_img->setAccessibleName(QStringLiteral("Slide"));
    slide_img->setGeometry(0, 0, slide_img_back->width(), slide_img_back->height());

    VideoCap1_back = new CameraWindow(Picture1);
    VideoCap1_back->setObjectName(QStringLiteral("VideoCap1_back"));
    VideoCap1_back->setAccessibleName(QStringLiteral("Camera"));
    VideoCap1_back->setGeometry(twipsRect(0, 0, 11205, 6300));
    VideoCap1_back->hide();
    // The browsers and the camera's picture draw in native windows, which
    // cover every plain widget; the camera window and the icons are native
    // too, so that they stay in front of the media as the layouts need.
    VideoCap1_back->setAttribute(Qt::WA_NativeWindow);

    cam_icon_trans = new QLabel(Picture1);
    cam_icon_trans->setObjectName(QStringLiteral("cam_icon_trans"));
    cam_icon_trans->setGeometry(twipsRect(4680, 2400, 1755, 1350));
    cam_icon_trans->setAccessibleName(QStringLiteral("No camera"));
    cam_icon_trans->setPixmap(noCameraPicture(cam_icon_trans->size()));
    cam_icon_trans->hide();
    cam_icon_trans->setAttribute(Qt::WA_NativeWindow);

    cam_icon_trans_s = new QLabel(Picture1);
    cam_icon_trans_s->setObjectName(QStringLiteral("cam_icon_trans_s"));
    // A starting place only; SideWindow and checkCamIcon centre the icon on the camera window.
    cam_icon_trans_s->setGeometry(twipsRect(120, 120, 750, 570));
    cam_icon_trans_s->setAccessibleName(QStringLiteral("No camera"));
    cam_icon_trans_s->setPixmap(noCameraPicture(cam_icon_trans_s->size()));
    cam_icon_trans_s->hide();
    cam_icon_trans_s->setAttribute(Qt::WA_NativeWindow);

    changeback_btn = new QPushButton(QStringLiteral("Change Background"), Picture1);
    changeback_btn->setObjectName(QStringLiteral("changeback_btn"));
    changeback_btn->setGeometry(twipsRect(8640, 5640, 2175, 495));
    changeback_btn->hide();

    buildWebPanels();
    buildWhiteboard();
}

void Quillmar_frm::buildBottomRow()
{
    Picture_cont1 = new QWidget(this);
    Picture_cont1->setObjectName(QStringLiteral("Picture_cont1"));
    Picture_cont1->setAccessibleName(QStringLiteral("Layout"));
    Picture_cont1->setGeometry(twipsRect(50, 6975, 3900, 825));

    navigation_TB = new asxToolbar(this);
    navigation_TB->setObjectName(QStringLiteral("navigation_TB"));
    navigation_TB->setGeometry(twipsRect(8400, 6960, 2490, 645));

    countDown_trans = new QLabel(this);
    countDown_trans->setObjectName(QStringLiteral("countDown_trans"));
    countDown_trans->setGeometry(twipsRect(13920, 6930, 750, 750));
    countDown_trans->setAccessibleName(QStringLiteral("Countdown"));
    countDown_trans->hide();

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(twipsRect(14640, 7080, 480, 480));
    Image3->setAccessibleName(QStringLiteral("Microphone"));
    Image3->setToolTip(QStringLiteral("Microphone Level"));
    Image3->setPixmap(ToolbarArt::picture(QStringLiteral("microphone"), Image3->width()).pixmap(Image3->size()));
    Image3->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's events and eventFilter
    // turns a mouse release into Image3_Click.
    Image3->installEventFilter(this);

    // Each panel is at least 2540 twips wide, in whole pixels as the window's
    // geometry is: six of them rounded up would run 5 pixels past its edge.
    StatusBar1 = new StatusBar(6, twipsToPixels(2540), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(twipsRect(0, 7620, 15225, 375));
    StatusBar1->setPanel(1, QStringLiteral("Ready ..."));
    // Panels 5 and 6 show these words until a layout or a medium writes its value over them.
    StatusBar1->setPanel(5, QStringLiteral("myWindowMode"));
    StatusBar1->setPanel(6, QStringLiteral("myMediaType"));
    // The bar begins at 7620 twips, while the layout strip reaches down to 6975 + 825 = 7800;
    // raised, the bar stays in front where they overlap.
    StatusBar1->raise();
}

// Returning true ends the release here, so the label does not handle it as well. All other events
// go on to the base class.
bool Quillmar_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image3 && event->type() == QEvent::MouseButtonRelease) {
        Image3_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Quillmar_frm::Image3_Click()
{
    // The microphone window does not open while recording; in the other recording states it does.
    if (m_state.RecordState == RecordStates::Record)
        return;
    m_actions.showMicWindow();
}

QRect Quillmar_frm::stageScreenRect() const
{
    // The frame is given in the parent's coordinates, so the parent must map it to the screen;
    // mapping it through Picture1 would add the stage's position twice.
    const QRect frame = Picture1->frameGeometry();
    return QRect(Picture1->parentWidget()->mapToGlobal(frame.topLeft()), frame.size());
}

// Brings the surfaces and the menu in line with myMediaType, which the caller sets beforehand: one
// surface is shown, the listed ones are hidden, and the medium's menu group is opened while the
// other listed groups close.
void Quillmar_frm::setMediaType()
{
    struct Surfaces {
        QWidget *shown;
        QList<QWidget *> hidden;
    };
    QList<QPair<QString, int>> groups;
    const QString &m = myMediaType;
    Surfaces s{nullptr, {}};
    // Slides need a branch of their own because their menu group is called "powerpoint"; the other
    // media share their group's name.
    if (m == u"slides") {
        s = {slide_img_back, {textBoard_txt, picPaint, WebBrowser1}};
        groups = {{QStringLiteral("camera"), 0}, {QStringLiteral("powerpoint"), 1}, {QStringLiteral("text"), 0},
                  {QStringLiteral("draw"), 0}, {QStringLiteral("web"), 0}, {QStringLiteral("help"), 0}};
    } else if (m == u"text" || m == u"draw" || m == u"web" || m == u"youtube") {
        if (m == u"text")
            s = {textBoard_txt, {slide_img_back, picPaint, WebBrowser1}};
        else if (m == u"draw")
            s = {picPaint, {slide_img_back, textBoard_txt, WebBrowser1}};
        else if (m == u"web")
            s = {WebBrowser1, {picPaint, slide_img_back, textBoard_txt}};
        else
            s = {WebBrowser2, {picPaint, slide_img_back, textBoard_txt, WebBrowser1}};
        // Comparing each key with the medium opens just the matching group: for "draw" that group
        // gets 1 and the other six get 0.
        for (const char *key : {"camera", "powerpoint", "text", "draw", "youtube", "web", "help"})
            groups.append({QString::fromLatin1(key), QString::fromLatin1(key) == m ? 1 : 0});
    } else {
        // An empty or unknown medium leaves the stage and the menu untouched. It also has to
        // return here because no surface has been picked and s.shown is still null.
        return;
    }
    s.shown->show();
    for (QWidget *w : s.hidden)
        w->hide();
    if (m == u"slides")
        LoadSlide();
    // Groups the short menu lacks are passed over.
    for (const auto &[key, state] : groups)
        ebDemo->setGroupState(key, state);
    // For the other media, panel 6 is left to the callers; chooseMix and Picture26_Click write it
    // themselves.
    if (m == u"slides")
        StatusBar1->setPanel(6, myMediaType);
}


