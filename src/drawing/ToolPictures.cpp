// The pictures on the drawing panel's buttons, drawn here on a 20 x 20 grid
// at twice the resolution, so that they stay sharp on a scaled screen.
#include "drawing/ToolPictures.h"

#include "drawing/DrawingBoard.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// Returns a transparent icon for an id without a case of its own. The brush starts empty, so
// shapes drawn before a setBrush call are outlines only. A pen or brush set in one case lasts just
// for that call, because the painter is local.
QIcon toolPicture(int id)
{
    QPixmap pm(40, 40);
    // The ratio has to be set before the painter opens: it makes the 40 pixels count as 20 units,
    // so a coordinate of 17 lands at pixel 34 and the 1.2 pen is 2.4 pixels wide.
    pm.setDevicePixelRatio(2);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(outline);
    switch (id) {
    case DrawingBoard::SelectArea:
        p.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
        p.drawRect(QRectF(3, 4, 14, 12));
        break;
    case DrawingBoard::PickColor:
        // A dropper: glass tube, rubber bulb, a drop at the tip.
        p.setBrush(QColor(200, 230, 255));
        p.drawPolygon(QPolygonF({QPointF(3, 17), QPointF(11, 9), QPointF(13, 11), QPointF(5, 19)}));
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QPointF(15, 5), 3.2, 3.2);
        p.drawLine(QPointF(10, 8), QPointF(14, 12));
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QPointF(2.5, 18.5), 1.3, 1.3);
        break;
    case DrawingBoard::Eraser:
        p.setBrush(QColor(255, 170, 190));
        // The two polygons share the edge from (10, 6) to (17, 13), so the parts meet without a
        // gap; move those points in both.
        p.drawPolygon(QPolygonF({QPointF(2, 14), QPointF(10, 6), QPointF(17, 13), QPointF(11, 19), QPointF(7, 19)}));
        p.setBrush(QColor(90, 120, 220));
        p.drawPolygon(QPolygonF({QPointF(10, 6), QPointF(13, 3), QPointF(20, 10), QPointF(17, 13)}));
        break;
    case DrawingBoard::Fill:
        // A tipped paint can pouring.
        p.setBrush(QColor(230, 230, 230));
        p.drawPolygon(QPolygonF({QPointF(9, 2), QPointF(17, 10), QPointF(10, 17), QPointF(2, 9)}));
        p.setBrush(QColor(30, 90, 220));
        // Painted after the can, so the blue covers its lower half from the corner at (2, 9) and
        // runs on past the corner at (17, 10).
        p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(17, 10), QPointF(18.5, 15), QPointF(16, 15)}));
        p.drawEllipse(QPointF(17.5, 17), 1.6, 1.6);
        break;
    case DrawingBoard::Pencil:
        p.setBrush(QColor(250, 200, 60));
        p.drawPolygon(QPolygonF({QPointF(6, 17), QPointF(16, 3), QPointF(19, 5), QPointF(9, 19)}));
        p.setBrush(QColor(240, 210, 170));
        p.drawPolygon(QPolygonF({QPointF(6, 17), QPointF(9, 19), QPointF(4.5, 20)}));
        break;
    case DrawingBoard::LineTool: p.drawLine(QPointF(3, 17), QPointF(17, 3)); break;
    case DrawingBoard::RectangleTool: p.drawRect(QRectF(3, 5, 14, 10)); break;
    case DrawingBoard::EllipseTool: p.drawEllipse(QRectF(2, 5, 16, 10)); break;
    case DrawingBoard::TextTool:
        // A capital drawn in strokes on a line of text, the box's caret after it.
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 15), QPointF(7.5, 3), QPointF(12.5, 15)}));
        // At height 10.5 the legs stand at about x = 4.4 and 10.6. The bar stops 0.2 short of
        // each, and its round caps close the gap.
        p.drawLine(QPointF(4.6, 10.5), QPointF(10.4, 10.5));
        p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DotLine));
        p.drawLine(QPointF(1, 18), QPointF(19, 18));
        p.setPen(QPen(QColor(20, 80, 200), 1.2));
        p.drawLine(QPointF(16, 5), QPointF(16, 15));
        p.drawLine(QPointF(14.5, 4.5), QPointF(17.5, 4.5));
        p.drawLine(QPointF(14.5, 15.5), QPointF(17.5, 15.5));
        break;
    case DrawingBoard::ArrowTool:
        p.drawLine(QPointF(3, 17), QPointF(16, 4));
        p.drawLine(QPointF(16, 4), QPointF(9, 5));
        // Mirrors the other head stroke across the shaft: offsets (-7, 1) and (-1, 7) from the tip
        // at (16, 4).
        p.drawLine(QPointF(16, 4), QPointF(15, 11));
        break;
    case DrawingBoard::AirBrush: {
        p.setBrush(QColor(120, 120, 120));
        p.drawRoundedRect(QRectF(11, 8, 6, 11), 1.5, 1.5);
        p.drawRect(QRectF(12.5, 5.5, 3, 2.5));
        // Without this the 1.2 outline would swell each dot from 1.6 to 2.8 units across and run
        // neighbours together.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QPointF spray[] = {{8, 4}, {5, 6}, {9, 7.5}, {3, 3}, {6, 2}, {4, 9}, {7, 10}, {2, 6.5}};
        for (const QPointF &d : spray)
            p.drawEllipse(d, 0.8, 0.8);
        break;
    }
    case DrawingBoard::RoundedRectangle: p.drawRoundedRect(QRectF(3, 5, 14, 10), 3, 3); break;
    case DrawingBoard::PolygonTool:
        p.drawPolygon(QPolygonF({QPointF(3, 16), QPointF(6, 4), QPointF(17, 8), QPointF(13, 17)}));
        break;
    case DrawingBoard::Curve: {
        QPainterPath path(QPointF(2, 16));
        // The control points pull to opposite sides, which gives an S through the centre of the
        // grid: at the halfway parameter both coordinates are 10.
        path.cubicTo(6, 0, 14, 20, 18, 4);
        p.drawPath(path);
        break;
    }
    case DrawingBoard::FilterBrush:
        // A wand with a spark at its tip.
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 18), QPointF(12, 9));
        p.setPen(QPen(QColor(220, 150, 0), 1.2, Qt::SolidLine, Qt::RoundCap));
        // The four strokes cross at (15, 6). The diagonals reach only 2.5 units each way per axis,
        // so they are shorter than the upright and level arms of 4.
        p.drawLine(QPointF(15, 2), QPointF(15, 10));
        p.drawLine(QPointF(11, 6), QPointF(19, 6));
        p.drawLine(QPointF(12.5, 3.5), QPointF(17.5, 8.5));
        p.drawLine(QPointF(17.5, 3.5), QPointF(12.5, 8.5));
        break;
    case DrawingBoard::Zoom:
        p.setPen(QPen(Qt::black, 1.6));
        p.setBrush(QColor(210, 235, 255));
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        // The handle starts about 6.4 units from the lens centre, just beyond the rim, and its
        // round cap of radius 1.5 reaches back to join it.
        p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
        break;
    case DrawingBoard::BrushTool:
        // Handle, ferrule and a loaded tip.
        p.setBrush(QColor(160, 100, 50));
        p.drawPolygon(QPolygonF({QPointF(17, 1.5), QPointF(19, 3.5), QPointF(12, 11), QPointF(10, 9)}));
        p.setBrush(QColor(190, 190, 190));
        // Shares one edge with the handle and the opposite one with the tip, so all three polygons
        // must be moved together.
        p.drawPolygon(QPolygonF({QPointF(10, 9), QPointF(12, 11), QPointF(10, 13), QPointF(8, 11)}));
        p.setBrush(QColor(200, 30, 30));
        p.drawPolygon(QPolygonF({QPointF(8, 11), QPointF(10, 13), QPointF(6, 18), QPointF(2, 19), QPointF(3, 15)}));
        break;
    case DrawingBoard::Hand: {
        p.setBrush(QColor(250, 225, 195));
        QPainterPath hand;
        hand.addRoundedRect(QRectF(5, 9, 10, 9), 3, 3);
        // Four fingers of width 2.5 span the palm exactly, from x = 5 to 15. The outer two start 2
        // units lower, and all reach below the palm's top at 9 so that they overlap it.
        for (int f = 0; f < 4; ++f)
            hand.addRoundedRect(QRectF(5 + 2.5 * f, 3 + (f == 0 || f == 3 ? 2 : 0), 2.5, 9), 1.2, 1.2);
        hand.addRoundedRect(QRectF(1.5, 10, 6, 2.6), 1.3, 1.3);
        // Merges the overlapping parts into one outline. Drawn as it is, the path would show the
        // inner edges, and its default odd-even rule would leave the overlaps unfilled.
        p.drawPath(hand.simplified());
        break;
    }
    default: break;
    }
    // Painting has to end before the icon takes the pixmap, which is a shared object that should
    // not be copied under an active painter.
    p.end();
    return QIcon(pm);
}

// A sheet wiped clean: the page with a cross over it.
QIcon eraseAllPicture()
{
    // The same canvas as in toolPicture, so both kinds of icon have equal size and scale.
    QPixmap pm(40, 40);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The half-unit coordinates let the pen of width 1 cover whole pixels, for instance 3 to 4
    // units on the left, so the page edge stays crisp under antialiasing.
    p.drawRect(QRectF(3.5, 2.5, 11, 15));
    p.setPen(QPen(QColor(180, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
    // The cross is centred on (13.5, 13.5) and comes after the page, whose white fill would
    // otherwise hide most of it.
    p.drawLine(QPointF(9, 9), QPointF(18, 18));
    p.drawLine(QPointF(18, 9), QPointF(9, 18));
    p.end();
    return QIcon(pm);
}
