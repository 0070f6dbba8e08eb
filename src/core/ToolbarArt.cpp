/*
 * Paints toolbar glyphs in code and hands them out as icons. picture sets up a transparent square
 * pixmap with an antialiased painter, and draw picks the glyph by its key. The shapes are given as
 * fractions of the side length or of an inner box, so a glyph keeps its proportions at other
 * sizes. Nothing is cached: each call paints afresh.
 */
#include "core/ToolbarArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

void triangle(QPainter &p, QPointF a, QPointF b, QPointF c)
{
    p.drawPolygon(QPolygonF({a, b, c}));
}

void draw(QPainter &p, const QString &key, qreal s)
{
    const QColor ink(0x30, 0x30, 0x30);
    const QColor blue(0x2a, 0x5d, 0xb0);
    p.setPen(QPen(ink, s / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // At size 24 the margin is 3.6, so the box runs from 3.6 to 20.4, 16.8 wide, and the outline
    // pen is 1.5 wide.
    const qreal m = s * 0.15; // margin
    const QRectF box(m, m, s - 2 * m, s - 2 * m);

    if (key == u"open") {
        p.setBrush(QColor(0xf2, 0xc2, 0x4b));
        QPainterPath path;
        // The outline starts at the top of the tab, 15% down, and slopes at mid-width to the
        // body's top edge, 30% down. At size 24 those heights are 6.12 and 8.64.
        path.moveTo(box.left(), box.top() + box.height() * 0.15);
        path.lineTo(box.left() + box.width() * 0.4, box.top() + box.height() * 0.15);
        path.lineTo(box.left() + box.width() * 0.5, box.top() + box.height() * 0.3);
        path.lineTo(box.right(), box.top() + box.height() * 0.3);
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left(), box.bottom());
        path.closeSubpath();
        p.drawPath(path);
    } else if (key == u"options") {
        p.setBrush(QColor(0x9a, 0xa4, 0xb0));
        const QPointF c = box.center();
        for (int i = 0; i < 8; ++i) {
            // Each tooth starts from the saved, unturned painter. Without the save and restore the
            // shifts and turns would add up from one tooth to the next.
            p.save();
            p.translate(c);
            p.rotate(i * 45);
            p.drawRect(QRectF(-s * 0.06, -box.height() / 2, s * 0.12, s * 0.16));
            p.restore();
        }
        // Drawn after the teeth to cover their inner ends: at size 24 a tooth reaches in to 4.56
        // from the centre, while the disc's radius is about 5.4.
        p.drawEllipse(c, box.width() * 0.32, box.height() * 0.32);
        p.setBrush(Qt::white);
        p.drawEllipse(c, box.width() * 0.12, box.height() * 0.12);
    } else if (key == u"record") {
        p.setBrush(QColor(0xd0, 0x20, 0x20));
        p.drawEllipse(box.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
    } else if (key == u"pause") {
        p.setBrush(blue);
        // The bars cover 15-40% and 60-85% of the box width, which leaves equal space on both
        // sides.
        p.drawRect(QRectF(box.left() + box.width() * 0.15, box.top(), box.width() * 0.25, box.height()));
        p.drawRect(QRectF(box.left() + box.width() * 0.6, box.top(), box.width() * 0.25, box.height()));
    } else if (key == u"resume" || key == u"next") {
        // Both keys share one picture. The base sits 20% in from the left, and "pre" below is its
        // mirror image.
        p.setBrush(QColor(0x2e, 0x9a, 0x3e));
        triangle(p, box.topLeft() + QPointF(box.width() * 0.2, 0), box.bottomLeft() + QPointF(box.width() * 0.2, 0),
                 QPointF(box.right(), box.center().y()));
    } else if (key == u"pre") {
        p.setBrush(QColor(0x2e, 0x9a, 0x3e));
        triangle(p, box.topRight() - QPointF(box.width() * 0.2, 0), box.bottomRight() - QPointF(box.width() * 0.2, 0),
                 QPointF(box.left(), box.center().y()));
    } else if (key == u"first" || key == u"last") {
        p.setBrush(QColor(0x2e, 0x9a, 0x3e));
        const bool last = key == u"last";
        // The bar stands on the side the triangle points to. For "last" it takes the final 15% of
        // the width and the tip stops at 80%, so a gap of 5% stays between them; "first" mirrors
        // this.
        const qreal barX = last ? box.right() - box.width() * 0.15 : box.left();
        p.drawRect(QRectF(barX, box.top(), box.width() * 0.15, box.height()));
        if (last)
            triangle(p, box.topLeft(), box.bottomLeft(), QPointF(box.right() - box.width() * 0.2, box.center().y()));
        else
            triangle(p, box.topRight(), box.bottomRight(), QPointF(box.left() + box.width() * 0.2, box.center().y()));
    } else if (key == u"stop") {
        p.setBrush(ink);
        p.drawRect(box.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
    } else if (key == u"preview") {
        p.setBrush(QColor(0xe8, 0xee, 0xf8));
        p.drawRoundedRect(box, s * 0.1, s * 0.1);
        p.setBrush(blue);
        triangle(p, box.center() + QPointF(-s * 0.15, -s * 0.2), box.center() + QPointF(-s * 0.15, s * 0.2),
                 box.center() + QPointF(s * 0.22, 0));
    } else if (key == u"slides") {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(box.left(), box.top() + box.height() * 0.1, box.width(), box.height() * 0.65));
        p.setBrush(QColor(0xd0, 0x5a, 0x20));
        p.drawRect(QRectF(box.left() + box.width() * 0.15, box.top() + box.height() * 0.25, box.width() * 0.3,
                          box.height() * 0.35));
        // The stand starts at 75% of the height, exactly where the board above ends (10% plus
        // 65%).
        p.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.75), QPointF(box.center().x(), box.bottom()));
    } else if (key == u"text") {
        QFont f;
        // Pixel size, not points, ties the letter to the icon rather than the screen's resolution:
        // 19 at size 24. It is centred in the full square, since it is taller than the inner box.
        f.setPixelSize(int(s * 0.8));
        f.setBold(true);
        f.setFamily(QStringLiteral("serif"));
        p.setFont(f);
        p.setPen(blue);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("T"));
    } else if (key == u"draw") {
        // The flat cap ends the shaft at its end point. A round one would add half the pen width,
        // 2.16 at size 24, and run into the dark tip drawn next.
        p.setPen(QPen(QColor(0xc0, 0x80, 0x20), s * 0.18, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(box.right(), box.top()), QPointF(box.left() + s * 0.15, box.bottom() - s * 0.15));
        p.setPen(QPen(ink, s * 0.08));
        p.drawPoint(QPointF(box.left() + s * 0.08, box.bottom() - s * 0.08));
    } else if (key == u"web") {
        p.setBrush(QColor(0xc8, 0xe0, 0xff));
        p.drawEllipse(box);
        p.drawEllipse(QRectF(box.center().x() - box.width() * 0.22, box.top(), box.width() * 0.44, box.height()));
        // The level line comes last, because the fill of the inner ellipse would hide its middle.
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    } else if (key == u"youtube") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x10, 0x10));
        p.drawRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.15, box.width(), box.height() * 0.7),
                          s * 0.15, s * 0.15);
        p.setBrush(Qt::white);
        triangle(p, box.center() + QPointF(-s * 0.1, -s * 0.15), box.center() + QPointF(-s * 0.1, s * 0.15),
                 box.center() + QPointF(s * 0.16, 0));
    } else if (key == u"desktop") {
        p.setBrush(QColor(0x50, 0x70, 0xa0));
        p.drawRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.7));
        p.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.7), QPointF(box.center().x(), box.bottom()));
        p.drawLine(QPointF(box.left() + box.width() * 0.25, box.bottom()), QPointF(box.right() - box.width() * 0.25, box.bottom()));
    } else if (key == u"microphone") {
        p.setBrush(QColor(0x50, 0x58, 0x68));
        p.drawRoundedRect(QRectF(s * 0.36, box.top(), s * 0.28, s * 0.45), s * 0.14, s * 0.14);
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: starting at
        // 180 and running 180 further gives the lower half, a cup under the capsule. Its lowest
        // point is where the stem below begins.
        p.drawArc(QRectF(s * 0.26, box.top() + s * 0.15, s * 0.48, s * 0.45), 180 * 16, 180 * 16);
        p.drawLine(QPointF(s * 0.5, box.top() + s * 0.6), QPointF(s * 0.5, box.bottom()));
        p.drawLine(QPointF(s * 0.35, box.bottom()), QPointF(s * 0.65, box.bottom()));
    } else if (key == u"more" || key == u"less") {
        p.setPen(QPen(blue, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal dir = key == u"more" ? 1 : -1;
        for (qreal off : {-0.15, 0.15}) {
            // The first tip lies on the centre and the second 0.3 of the size further on. At size
            // 24, "more" has its tips at x 12 and 19.2, "less" at 12 and 4.8, and the arms start
            // 4.8 behind each tip.
            const QPointF tip = box.center() + QPointF(dir * (off + 0.15) * s, 0);
            p.drawLine(tip - QPointF(dir * s * 0.2, s * 0.25), tip);
            p.drawLine(tip, tip - QPointF(dir * s * 0.2, -s * 0.25));
        }
    } else {
        p.setBrush(QColor(0xb0, 0xb8, 0xc8));
        p.drawRect(box);
    }
}

} // namespace

namespace ToolbarArt {

QIcon picture(const QString &key, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, key, size);
    // Painting has to be finished before the icon takes the pixmap.
    p.end();
    return QIcon(pm);
}

} // namespace ToolbarArt
