/*
 * Builds the slides panel's widgets, draws the pen pictures at run time, fills the navigation
 * toolbar, and wires the older pen controls and the slide's mouse events to the ink object.
 * `buildSlidesPanel` runs first, because `connectSlideInk` dereferences the pointers it returns. A
 * click or stroke then goes straight from the widget's signal to a `SlideInk` method; no drawing
 * state is kept here. Toolbar clicks are not connected in this code.
 */
#include "SlidesPanel.h"

#include "SlideInk.h"
#include "core/ToolbarArt.h"
#include "core/Units.h"
#include "platform/widgets/AsxToolbar.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The pen toolbar's pictures: an arrow pointer, three markers, an eraser.
QIcon penPicture(const QString &key, int size = 24)
{
    // A new pixmap's content is undefined, so it is cleared to transparent before drawing;
    // otherwise stray pixels could show around the shape.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are given as fractions of the side, so they scale with `size`; pen widths and corner
    // radii stay fixed.
    const qreal s = size;
    if (key == u"arrow") {
        QPainterPath arrow;
        arrow.moveTo(s * 0.3, s * 0.1);
        arrow.lineTo(s * 0.3, s * 0.8);
        arrow.lineTo(s * 0.47, s * 0.63);
        arrow.lineTo(s * 0.6, s * 0.9);
        arrow.lineTo(s * 0.7, s * 0.85);
        arrow.lineTo(s * 0.57, s * 0.58);
        arrow.lineTo(s * 0.8, s * 0.58);
        arrow.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    } else if (key == u"eraser") {
        // The origin moves to the centre first, so that the rotation turns the shape about its
        // middle; the rectangles below are therefore laid out around zero.
        p.translate(s / 2, s / 2);
        p.rotate(-35);
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(0xF4, 0xA0, 0xB0));
        p.drawRoundedRect(QRectF(-s * 0.38, -s * 0.2, s * 0.5, s * 0.4), 2, 2);
        p.setBrush(QColor(0x50, 0x80, 0xD0));
        p.drawRoundedRect(QRectF(s * 0.12, -s * 0.2, s * 0.26, s * 0.4), 2, 2);
    } else {
        // Any key other than "arrow", "eraser", "blue" or "red" ends up as a black marker, so a
        // mistyped key still gives a picture.
        const QColor ink = key == u"blue" ? QColor(0, 0, 255) : key == u"red" ? QColor(255, 0, 0) : QColor(0, 0, 0);
        p.translate(s / 2, s / 2);
        p.rotate(45);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ink);
        // The body ends at 0.1 of the side, where the tip starts. At size 24 the body runs from
        // -10.8 to 2.4 and the tip on to about 10.1; after the 45 degree turn it points to the
        // lower left.
        p.drawRect(QRectF(-s * 0.12, -s * 0.45, s * 0.24, s * 0.55));
        QPainterPath tip;
        tip.moveTo(-s * 0.12, s * 0.1);
        tip.lineTo(s * 0.12, s * 0.1);
        tip.lineTo(0, s * 0.42);
        tip.closeSubpath();
        p.setBrush(ink.lighter(140));
        p.drawPath(tip);
    }
    // Painting ends before the icon takes the pixmap, so the icon receives the finished picture.
    p.end();
    return QIcon(pm);
}

// The panel's design size: 3600 x 2895 twips.
constexpr int PanelWidth = 240;

// The parent owns the button; the group only makes its members exclude one another.
QRadioButton *option(QWidget *parent, const char *name, const QString &caption, QButtonGroup *group, const QRect &rect)
{
    auto *o = new QRadioButton(caption, parent);
    o->setObjectName(QString::fromLatin1(name));
    o->setGeometry(rect);
    group->addButton(o);
    return o;
}

} // namespace

PreviewImageBox::PreviewImageBox(QWidget *parent) : ImageBox(parent)
{
}

// Stretches the image to the whole box without keeping its proportions: a 4:3 picture is widened
// in a 16:9 box. With a null image only the background is painted, which also wipes the slide
// shown before.
void PreviewImageBox::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().window());
    if (!image().isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image());
    }
}

// The returned struct owns nothing: `Pic_notes` is the direct or indirect parent of every widget,
// so the pointers are valid only as long as it lives.
SlidesPanel buildSlidesPanel(QWidget &Pic_notes)
{
    SlidesPanel panel;

    panel.pens_TB = new asxToolbar(&Pic_notes);
    panel.pens_TB->setObjectName(QStringLiteral("pens_TB"));
    panel.pens_TB->setIconSize(20);
    // These keys are the words `SlideInk::pens_TB_ButtonClick` takes, so a change here has to be
    // made there too.
    panel.pens_TB->setButtons({
        ToolbarButtonDesign::button(QStringLiteral("arrow"), QStringLiteral("Arrow"), penPicture(QStringLiteral("arrow")), {}, 1),
        ToolbarButtonDesign::separator(),
        ToolbarButtonDesign::button(QStringLiteral("black"), QStringLiteral("Black Marker"), penPicture(QStringLiteral("black")), {}, 1),
        ToolbarButtonDesign::button(QStringLiteral("blue"), QStringLiteral("Blue Marker"), penPicture(QStringLiteral("blue")), {}, 1),
        ToolbarButtonDesign::button(QStringLiteral("red"), QStringLiteral("Red Marker"), penPicture(QStringLiteral("red")), {}, 1),
        ToolbarButtonDesign::separator(),
        ToolbarButtonDesign::button(QStringLiteral("eraser"), QStringLiteral("Delete"), penPicture(QStringLiteral("eraser"))),
    });
    panel.pens_TB->setGeometry(0, 0, PanelWidth, 32);

    panel.nextSlideFrame = new QGroupBox(QStringLiteral(" Next Slide "), &Pic_notes);
    panel.nextSlideFrame->setObjectName(QStringLiteral("Frame_next"));
    // The frame is 232 pixels wide, which leaves the 216 pixel preview a margin of 8 on both
    // sides. It ends at 34 + 156 = 190, just within the panel's 193 visible pixels.
    panel.nextSlideFrame->setGeometry(4, 34, PanelWidth - 8, 156);

    auto *preview = new PreviewImageBox(panel.nextSlideFrame);
    preview->setObjectName(QStringLiteral("slide_img_N"));
    preview->setAccessibleName(QStringLiteral("Next Slide"));
    // 16:9 like the stage, inside the frame's border and title.
    preview->setGeometry(8, 22, 216, 122);
    panel.slide_img_N = preview;

    // The older pen controls lie below the panel's 193 visible pixels.
    auto *pens = new QButtonGroup(&Pic_notes);
    // At 15 twips to the pixel, 3120 twips is 208 pixels down, past the visible 193.
    panel.Option13 = option(&Pic_notes, "Option13", QStringLiteral("Arrow"), pens, twipsRect(120, 3120, 500, 500));
    panel.Option7 = option(&Pic_notes, "Option7", QStringLiteral("Black pen"), pens, twipsRect(660, 3120, 500, 500));
    panel.Option8 = option(&Pic_notes, "Option8", QStringLiteral("Blue pen"), pens, twipsRect(1200, 3120, 500, 500));
    panel.Option9 = option(&Pic_notes, "Option9", QStringLiteral("Red pen"), pens, twipsRect(1740, 3120, 500, 500));
    // `setChecked` does not emit `clicked`, so this initial choice never runs a pen handler.
    panel.Option13->setChecked(true);
    panel.Command10 = new QPushButton(&Pic_notes);
    panel.Command10->setObjectName(QStringLiteral("Command10"));
    panel.Command10->setIcon(penPicture(QStringLiteral("eraser")));
    panel.Command10->setAccessibleName(QStringLiteral("Delete"));
    panel.Command10->setGeometry(twipsRect(2280, 3120, 500, 500));

    // A second group keeps width and pen choices independent; in a single group, picking a width
    // would clear the chosen pen.
    auto *widths = new QButtonGroup(&Pic_notes);
    panel.Option10 = option(&Pic_notes, "Option10", QStringLiteral("----"), widths, twipsRect(120, 3000, 700, 120));
    panel.Option11 = option(&Pic_notes, "Option11", QStringLiteral("---"), widths, twipsRect(900, 3000, 700, 120));
    panel.Option12 = option(&Pic_notes, "Option12", QStringLiteral("---"), widths, twipsRect(1680, 3000, 700, 120));
    panel.Option11->setChecked(true);

    return panel;
}

void buildNavigationToolbar(asxToolbar &navigation_TB)
{
    navigation_TB.setButtons({
        ToolbarButtonDesign::button(QStringLiteral("first"), QStringLiteral("First Slide"), ToolbarArt::picture(QStringLiteral("first"), 16), QStringLiteral("First")),
        ToolbarButtonDesign::button(QStringLiteral("pre"), QStringLiteral("Previous Slide"), ToolbarArt::picture(QStringLiteral("pre"), 16), QStringLiteral("Previous")),
        ToolbarButtonDesign::separator(),
        ToolbarButtonDesign::button(QStringLiteral("next"), QStringLiteral("Next Slide"), ToolbarArt::picture(QStringLiteral("next"), 16), QStringLiteral("Next")),
        ToolbarButtonDesign::button(QStringLiteral("last"), QStringLiteral("Last Slide"), ToolbarArt::picture(QStringLiteral("last"), 16), QStringLiteral("Last")),
    });
    navigation_TB.setIconSize(16);
    // The captions sit under the pictures in a small type, so that all four
    // fit the bar's 166 pixels.
    for (const char *key : {"first", "pre", "next", "last"}) {
        // The lookup goes by key, so the buttons must have been set before this loop; a key that
        // yields no `QToolButton` is skipped.
        if (auto *b = qobject_cast<QToolButton *>(navigation_TB.buttonWidget(QString::fromLatin1(key)))) {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            QFont small = b->font();
            small.setPixelSize(9);
            b->setFont(small);
        }
    }
}

// The connections hold `ink` by reference and end with the widgets, not with `ink`, so `ink` must
// outlive every signal they can still send.
void connectSlideInk(const SlidesPanel &panel, ImageBox &slide_img, SlideInk &ink)
{
    // Listens to `clicked` rather than `toggled`, so clicking a radio button that is already
    // checked runs its handler again. The handler pointer is captured by value because the
    // connection outlasts this call.
    auto onClick = [&](QAbstractButton *b, void (SlideInk::*handler)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [&ink, handler] { (ink.*handler)(); });
    };
    onClick(panel.Option13, &SlideInk::Option13_Click);
    onClick(panel.Option7, &SlideInk::Option7_Click);
    onClick(panel.Option8, &SlideInk::Option8_Click);
    onClick(panel.Option9, &SlideInk::Option9_Click);
    onClick(panel.Option10, &SlideInk::Option10_Click);
    onClick(panel.Option11, &SlideInk::Option11_Click);
    onClick(panel.Option12, &SlideInk::Option12_Click);
    onClick(panel.Command10, &SlideInk::Command10_Click);

    QObject::connect(&slide_img, &ImageBox::MouseDown, &slide_img,
                     [&ink](int button, int shift, int x, int y) { ink.slide_img_MouseDown(button, shift, x, y); });
    QObject::connect(&slide_img, &ImageBox::MouseMove, &slide_img,
                     [&ink](int shift, int x, int y) { ink.slide_img_MouseMove(shift, x, y); });
    QObject::connect(&slide_img, &ImageBox::MouseUp, &slide_img,
                     [&ink](int button, int shift, int x, int y) { ink.slide_img_MouseUp(button, shift, x, y); });
}
