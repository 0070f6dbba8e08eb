/*
 * Draws toolbar pictures in code, choosing the drawing by a string key. Coordinates are fractions
 * of the edge length, so one drawing serves any size, while the pen stays 1.5 wide. The picture
 * function sets up painter, pen and brush, and the helpers draw with whatever pen and brush are
 * current, so a colour must be set before the call. The button function pairs such a picture with
 * a toolbar entry.
 */
#include "PanelArt.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace PanelArt {

namespace {

// Traces the outline from the tail round the tip and back. At size 20 a right arrow has its tail
// at x = 4, its head from x = 10 and its tip at (16, 10); for a left arrow x0 and x1 swap, giving
// 16 and 4.
void arrow(QPainter &p, qreal s, bool right)
{
    QPainterPath a;
    const qreal x0 = right ? s * 0.2 : s * 0.8, x1 = right ? s * 0.8 : s * 0.2, xm = right ? s * 0.5 : s * 0.5;
    a.moveTo(x0, s * 0.4);
    a.lineTo(xm, s * 0.4);
    a.lineTo(xm, s * 0.2);
    a.lineTo(x1, s * 0.5);
    a.lineTo(xm, s * 0.8);
    a.lineTo(xm, s * 0.6);
    a.lineTo(x0, s * 0.6);
    a.closeSubpath();
    p.drawPath(a);
}

void letters(QPainter &p, qreal s, const QString &text, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("Serif"));
    // Truncated to whole pixels: size 24 gives 16.8, so 16.
    f.setPixelSize(int(s * 0.7));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
}

// Long and short lines alternate, and only the short ones show the alignment. At size 20 the long
// line is 14 wide and starts at x = 3 in all three cases; the short one is 9 wide and starts at 3,
// 5.5 or 8.
void lines(QPainter &p, qreal s, Qt::Alignment align)
{
    for (int i = 0; i < 4; ++i) {
        const qreal w = (i % 2) ? s * 0.45 : s * 0.7;
        const qreal y = s * (0.22 + 0.18 * i);
        qreal x = s * 0.15;
        if (align & Qt::AlignHCenter)
            x = (s - w) / 2;
        else if (align & Qt::AlignRight)
            x = s * 0.85 - w;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
}

} // namespace

QIcon picture(const QString &key, int size)
{
    QPixmap pm(size, size);
    // A new QPixmap has undefined content, so it must be cleared before drawing or the background
    // would show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QColor ink(0x30, 0x30, 0x30);
    // Defaults for every key; a branch that needs other colours replaces them before it draws.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(0x40, 0x80, 0xC0));
    if (key == u"go") {
        p.setBrush(QColor(0x30, 0xA0, 0x40));
        arrow(p, s, true);
    } else if (key == u"forward") {
        arrow(p, s, true);
    } else if (key == u"back") {
        arrow(p, s, false);
    } else if (key == u"stop") {
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
    } else if (key == u"zoomin" || key == u"zoomout") {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.55, s * 0.55));
        p.drawLine(QPointF(s * 0.6, s * 0.6), QPointF(s * 0.9, s * 0.9));
        // The bar is the minus sign shared by both keys; "zoomin" adds the upright stroke that
        // makes it a plus.
        p.drawLine(QPointF(s * 0.22, s * 0.375), QPointF(s * 0.53, s * 0.375));
        if (key == u"zoomin")
            p.drawLine(QPointF(s * 0.375, s * 0.22), QPointF(s * 0.375, s * 0.53));
    } else if (key == u"youtube") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawRoundedRect(QRectF(s * 0.05, s * 0.2, s * 0.9, s * 0.6), s * 0.15, s * 0.15);
        QPainterPath play;
        play.moveTo(s * 0.4, s * 0.35);
        play.lineTo(s * 0.65, s * 0.5);
        play.lineTo(s * 0.4, s * 0.65);
        play.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(play);
    } else if (key == u"bold") {
        letters(p, s, QStringLiteral("B"), true, false, false);
    } else if (key == u"italic") {
        letters(p, s, QStringLiteral("I"), false, true, false);
    } else if (key == u"under") {
        letters(p, s, QStringLiteral("U"), false, false, true);
    } else if (key == u"grow") {
        letters(p, s, QStringLiteral("A+"), false, false, false);
    } else if (key == u"shrink") {
        letters(p, s, QStringLiteral("A-"), false, false, false);
    } else if (key == u"bullets") {
        // Filled with the pen's colour, so that dots and lines match.
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i) {
            const qreal y = s * (0.25 + 0.25 * i);
            p.drawEllipse(QPointF(s * 0.2, y), s * 0.05, s * 0.05);
            p.drawLine(QPointF(s * 0.35, y), QPointF(s * 0.85, y));
        }
    } else if (key == u"left") {
        // "left" and "right" are text alignments; the arrows have the keys "back" and "forward".
        lines(p, s, Qt::AlignLeft);
    } else if (key == u"center") {
        lines(p, s, Qt::AlignHCenter);
    } else if (key == u"right") {
        lines(p, s, Qt::AlignRight);
    } else if (key == u"cut") {
        // No fill, so the scissors' two rings stay hollow.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.15, s * 0.6, s * 0.25, s * 0.25));
        p.drawEllipse(QRectF(s * 0.6, s * 0.6, s * 0.25, s * 0.25));
        p.drawLine(QPointF(s * 0.33, s * 0.62), QPointF(s * 0.7, s * 0.1));
        p.drawLine(QPointF(s * 0.67, s * 0.62), QPointF(s * 0.3, s * 0.1));
    } else {
        // An unknown key still gives a visible picture, a filled square.
        p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    }
    return QIcon(pm);
}

ToolbarButtonDesign button(const QString &key, const QString &toolTip, int size)
{
    // The key both identifies the button and selects its picture, so renaming it here without a
    // matching branch in picture gives the square.
    return ToolbarButtonDesign::button(key, toolTip, picture(key, size));
}

ToolbarButtonDesign separator()
{
    return ToolbarButtonDesign::separator();
}

} // namespace PanelArt
