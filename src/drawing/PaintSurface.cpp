/*
 * Draws lines, boxes, ellipses, polygons, curves, fills and text into a 32-bit image. Apart from
 * text and copied pictures, drawing takes two steps: a figure first marks the pixels it covers in
 * m_mask as pen or fill, then apply() paints them in the current DrawMode and clears the marks. A
 * pixel shared by several edges of one figure thus changes once, and the same figure drawn twice
 * in XorPen leaves the picture as it was. m_base holds the background without the drawing, for
 * Cls() and setPicture(). The image can be larger than the shown width and height, so pixel
 * indexes go by m_stride.
 */
#include "drawing/PaintSurface.h"

#include "core/Units.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979;

} // namespace

PaintSurface::PaintSurface(int width, int height, quint32 backColor)
    : m_backColor(backColor & 0xffffffu)
{
    // rebuildBase() takes its size from m_image, so the image is allocated first and gets its
    // pixels from the base afterwards.
    m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    m_width = m_stride = m_image.width();
    m_height = m_image.height();
    rebuildBase();
    m_image = m_base.copy();
    m_mask.assign(size_t(m_image.width()) * m_image.height(), MaskNone);
}

void PaintSurface::rebuildBase()
{
    m_base = QImage(m_image.size(), QImage::Format_RGB32);
    m_base.fill(toRgb(m_backColor));
    if (!m_picture.isNull()) {
        QPainter p(&m_base);
        p.drawImage(0, 0, m_picture);
    }
}

// Changes the image itself: the old pixels return at the top-left over a fresh background, and
// those beyond a smaller size are lost. The mask is laid out by m_stride, so it has to be rebuilt
// together with the image.
void PaintSurface::resize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != m_image.width() || height != m_image.height()) {
        const QImage old = m_image;
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_width = m_stride = width;
        m_height = height;
        rebuildBase();
        m_image = m_base.copy();
        PaintPicture(old, 0, 0);
        m_mask.assign(size_t(width) * height, MaskNone);
    }
    m_width = width;
    m_height = height;
}

// Narrowing changes only the shown part and keeps the pixels beyond it, so they reappear when the
// size grows back. The image grows only where it is too small: asking for 800 x 300 of a 747 x 420
// image makes it 800 x 420. The shown size is set last because resize() sets it to the full image.
void PaintSurface::setShownSize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > m_image.width() || height > m_image.height())
        resize(std::max(width, m_image.width()), std::max(height, m_image.height()));
    m_width = width;
    m_height = height;
}

// Changes the background under the drawing. A pixel that still equals the old base counts as
// background and takes the new one; a different pixel counts as drawn and stays. A stroke in
// exactly the background's colour therefore goes with the background. The old base has to be kept
// before rebuildBase() replaces it.
void PaintSurface::setPicture(const QImage &picture)
{
    const QImage oldBase = m_base;
    m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    rebuildBase();
    for (int y = 0; y < m_image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        const QRgb *was = reinterpret_cast<const QRgb *>(oldBase.constScanLine(y));
        const QRgb *now = reinterpret_cast<const QRgb *>(m_base.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (line[x] == was[x])
                line[x] = now[x];
    }
}

// The whole image returns to the background, including what lies beyond the shown size.
void PaintSurface::Cls()
{
    m_image = m_base.copy();
}

// What falls outside the drawing area comes back in the back colour, so the result keeps the size
// asked for, with a minimum of 1 x 1.
QImage PaintSurface::copyRegion(int x, int y, int width, int height) const
{
    QImage out(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    out.fill(toRgb(m_backColor));
    const QRect area = drawArea();
    for (int row = 0; row < out.height(); ++row) {
        const int sy = y + row;
        if (sy < area.top() || sy > area.bottom())
            continue;
        const QRgb *src = reinterpret_cast<const QRgb *>(m_image.constScanLine(sy));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col) {
            const int sx = x + col;
            if (sx >= area.left() && sx <= area.right())
                dst[col] = src[sx];
        }
    }
    return out;
}

void PaintSurface::PaintPicture(const QImage &picture, int x, int y)
{
    if (picture.isNull())
        return;
    const QImage src = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const QRect area = drawArea();
    // The range is half-open, while QRect::right() is the last column inside, hence the + 1. A
    // picture 100 wide at x = -30 in an area from 0 gives columns 0 to 69, read from source column
    // 30 on. Without overlap the method must return here, as a negative length would turn into a
    // huge size_t in memcpy.
    const int x0 = std::max(area.left(), x), x1 = std::min(area.right() + 1, x + src.width());
    if (x0 >= x1)
        return;
    for (int row = std::max(area.top(), y); row < std::min(area.bottom() + 1, y + src.height()); ++row) {
        const QRgb *s = reinterpret_cast<const QRgb *>(src.constScanLine(row - y));
        QRgb *d = reinterpret_cast<QRgb *>(m_image.scanLine(row));
        std::memcpy(d + x0, s + (x0 - x), size_t(x1 - x0) * sizeof(QRgb));
    }
}

// ---- coverage mask ----

void PaintSurface::markPen(int x, int y, const QRect &area)
{
    const int w = std::max(DrawWidth, 1);
    const int left = area.left(), top = area.top(), right = area.right(), bottom = area.bottom();
    if (w == 1) {
        if (x < left || y < top || x > right || y > bottom)
            return;
        mark(at(x, y), MaskPen);
        return;
    }
    // A round pen: a disc of the pen's diameter around the point.
    const int lo = -(w - 1) / 2, hi = w / 2;
    // An even width has its centre between two pixels: width 4 covers offsets -1 to 2 around 0.5
    // and loses its four corners, as 4.5 exceeds 4. The small addend keeps points that lie exactly
    // on the rim.
    const double c = (lo + hi) / 2.0, r2 = (w / 2.0) * (w / 2.0) + 1e-9;
    for (int dy = lo; dy <= hi; ++dy)
        for (int dx = lo; dx <= hi; ++dx) {
            if ((dx - c) * (dx - c) + (dy - c) * (dy - c) > r2)
                continue;
            const int px = x + dx, py = y + dy;
            if (px < left || py < top || px > right || py > bottom)
                continue;
            mark(at(px, py), MaskPen);
        }
}

void PaintSurface::markFill(int x, int y)
{
    if (!drawArea().contains(x, y))
        return;
    // Only unmarked pixels become fill, so an outline marked earlier keeps the pen colour. Figures
    // therefore mark their outline before their interior.
    const size_t i = at(x, y);
    if (m_mask[i] == MaskNone)
        mark(i, MaskFill);
}

// Appends the pixels from one end to the other, both included, by Bresenham's steps: (0, 0) to (3,
// 1) gives (0, 0), (1, 0), (2, 1), (3, 1).
void PaintSurface::linePath(QVector<QPoint> &path, int x1, int y1, int x2, int y2) const
{
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // The corner where two edges meet is entered once; a repeated point would shift the count
        // that markPath() uses to place the dots.
        if (path.isEmpty() || path.last() != QPoint(x1, y1))
            path.append(QPoint(x1, y1));
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void PaintSurface::markPath(const QVector<QPoint> &path)
{
    // The dotted style holds for the one-pixel pen only, as wider pens draw solid.
    const bool dotted = DrawStyle == Dotted && DrawWidth <= 1;
    const QRect area = drawArea();
    // Every second point of the path is drawn, counted from its start, so the same path gives the
    // same dots each time.
    for (int i = 0; i < path.size(); ++i)
        if (!dotted || i % 2 == 0)
            markPen(path[i].x(), path[i].y(), area);
}

// Fills by the even-odd rule: for each pixel row the edge crossings are sorted and the spans
// between pairs are marked. Parts that a self-crossing outline encloses twice stay empty.
void PaintSurface::fillInterior(const QVector<QPointF> &polygon)
{
    if (FillStyle == FillTransparent || polygon.size() < 3)
        return;
    double top = polygon[0].y(), bottom = top;
    for (const QPointF &p : polygon) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QRect area = drawArea();
    const int y0 = std::max(area.top(), int(std::floor(top))), y1 = std::min(area.bottom(), int(std::ceil(bottom)));
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (int i = 0, n = polygon.size(); i < n; ++i) {
            const QPointF &a = polygon[i], &b = polygon[(i + 1) % n];
            // An end point on the row counts as above it. closedFigure() passes pixel centres, so
            // corners lie exactly on rows; this test counts a corner once where the outline passes
            // through, and skips level edges, whose height of 0 would be the divisor.
            if ((a.y() <= yc) != (b.y() <= yc))
                xs.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A pixel belongs to the span if its centre does, with the right end left out:
            // crossings at 2.5 and 6.5 mark columns 2 to 5.
            const int from = std::max(area.left(), int(std::ceil(xs[i] - 0.5)));
            const int to = std::min(area.right() + 1, int(std::ceil(xs[i + 1] - 0.5)));
            for (int x = from; x < to; ++x)
                markFill(x, y);
        }
    }
}

void PaintSurface::closedFigure(const QVector<QPoint> &outline, bool closed)
{
    QVector<QPoint> path;
    for (int i = 0; i + 1 < outline.size(); ++i)
        linePath(path, outline[i].x(), outline[i].y(), outline[i + 1].x(), outline[i + 1].y());
    if (closed && outline.size() > 1)
        linePath(path, outline.last().x(), outline.last().y(), outline[0].x(), outline[0].y());
    // A single point has no edges, so it is drawn as a dot.
    if (outline.size() == 1)
        path = outline;
    markPath(path);
    if (closed) {
        QVector<QPointF> centres;
        centres.reserve(outline.size());
        for (const QPoint &p : outline)
            centres.append(QPointF(p.x() + 0.5, p.y() + 0.5));
        fillInterior(centres);
    }
}

// The hatch is tied to the image's origin and not to the figure, so the lines of neighbouring
// fills meet.
bool PaintSurface::patternHit(int x, int y) const
{
    switch (FillStyle) {
    case 0: return true;
    case 2: return y % 8 == 0;                                   // horizontal lines
    case 3: return x % 8 == 0;                                   // vertical lines
    case 4: return (x + y) % 8 == 0;                             // upward diagonal
    case 5: return ((x - y) % 8 + 8) % 8 == 0;                   // downward diagonal
    case 6: return y % 8 == 0 || x % 8 == 0;                     // cross
    case 7: return (x + y) % 8 == 0 || ((x - y) % 8 + 8) % 8 == 0; // diagonal cross
    default: return false;
    }
}

// Paints what is marked and leaves the mask empty for the next figure; a mark left behind would
// also stop a later flood fill.
void PaintSurface::apply(quint32 penColour)
{
    const bool xorPen = DrawMode == XorPen;
    const QRgb pen = toRgb(penColour), fill = toRgb(FillColor);
    const int stride = m_stride;
    if (!m_marked.empty()) {
        // The figure's own pixels only, not every pixel of its bounding box:
        // a band's outline costs its length, not its area.
        QRgb *bits = reinterpret_cast<QRgb *>(m_image.bits());
        uint8_t *mask = m_mask.data();
        // The list must name a pixel once: its mark is cleared on the first visit, and a second
        // visit would paint it again in the fill colour.
        for (const quint32 i : m_marked) {
            const uint8_t m = mask[i];
            mask[i] = MaskNone;
            if (m == MaskFill && !patternHit(int(i % stride), int(i / stride)))
                continue;
            const QRgb c = m == MaskPen ? pen : fill;
            // The top byte stays out of the XOR because setPicture() and FloodFillSurface()
            // compare whole 32-bit values. XOR with the same colour restores the pixel: 0x33
            // becomes 0xCC with 0xFF, then 0x33 again.
            bits[i] = xorPen ? (bits[i] ^ (c & 0xffffffu)) : c;
        }
        m_marked.clear();
    }
    // The flood fill writes its marks straight into the mask and not into the list, so they are
    // found by scanning the rectangle it reports.
    const QRect r = m_dirty.intersected(shownRect());
    m_dirty = QRect();
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        uint8_t *mask = m_mask.data() + size_t(y) * stride;
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t m = mask[x];
            if (m == MaskNone)
                continue;
            mask[x] = MaskNone;
            if (m == MaskFill && !patternHit(x, y))
                continue;
            const QRgb c = m == MaskPen ? pen : fill;
            line[x] = xorPen ? (line[x] ^ (c & 0xffffffu)) : c;
        }
    }
}

// ---- figures ----

void PaintSurface::Line(int x1, int y1, int x2, int y2)
{
    Line(x1, y1, x2, y2, ForeColor);
}

void PaintSurface::Line(int x1, int y1, int x2, int y2, quint32 colour)
{
    QVector<QPoint> path;
    linePath(path, x1, y1, x2, y2);
    markPath(path);
    apply(colour);
}

void PaintSurface::Box(int x1, int y1, int x2, int y2)
{
    Box(x1, y1, x2, y2, ForeColor);
}

void PaintSurface::Box(int x1, int y1, int x2, int y2, quint32 colour)
{
    // One rectangle gives one path whichever corners name it, so a dotted
    // frame drawn from the other corner still cancels in the XOR pen.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    closedFigure({QPoint(x1, y1), QPoint(x2, y1), QPoint(x2, y2), QPoint(x1, y2)}, true);
    apply(colour);
}

void PaintSurface::BoxFilled(int x1, int y1, int x2, int y2)
{
    BoxFilled(x1, y1, x2, y2, ForeColor);
}

// Both corners are included, so 10 to 12 covers three columns. The pixels are marked as pen, which
// leaves FillStyle and FillColor without effect, and the width of 1 keeps the pen from reaching
// past the edges.
void PaintSurface::BoxFilled(int x1, int y1, int x2, int y2, quint32 colour)
{
    const int saved = DrawWidth;
    DrawWidth = 1;
    const QRect area = drawArea();
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            markPen(x, y, area);
    DrawWidth = saved;
    apply(colour);
}

void PaintSurface::PSet(double x, double y)
{
    // Rounding down sends -0.4 to -1, outside the image; a plain cast would put it on pixel 0.
    markPen(int(std::floor(x)), int(std::floor(y)), drawArea());
    apply(ForeColor);
}

// The radius is the longer half-axis. With radius 20, aspect 0.5 gives 20 wide by 10 high and
// aspect 2 gives 10 by 20.
void PaintSurface::Circle(double cx, double cy, double radius, double aspect)
{
    radius = std::abs(radius);
    aspect = std::abs(aspect);
    double rx = radius, ry = radius;
    if (aspect < 1.0)
        ry = radius * aspect;
    else
        rx = radius / aspect;
    // About two samples per pixel of circumference: radius 10 gives 126. Samples that round to the
    // same pixel are dropped, and linePath() closes the gaps.
    const int n = std::max(16, int(std::ceil(2 * Pi * std::max(rx, ry))) * 2);
    QVector<QPoint> outline;
    outline.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * Pi * i / n;
        const QPoint p(roundHalfEven(cx + rx * std::cos(t)), roundHalfEven(cy + ry * std::sin(t)));
        if (outline.isEmpty() || outline.last() != p)
            outline.append(p);
    }
    QVector<QPoint> path;
    for (int i = 0; i < outline.size(); ++i) {
        const QPoint a = outline[i], b = outline[(i + 1) % outline.size()];
        linePath(path, a.x(), a.y(), b.x(), b.y());
    }
    markPath(path);
    // The interior comes from the ellipse equation, row by row. A flat ellipse is left out, as its
    // half-height would be a divisor of 0.
    if (FillStyle != FillTransparent && rx > 0 && ry > 0) {
        const QRect area = drawArea();
        const int y0 = std::max(area.top(), int(std::floor(cy - ry))), y1 = std::min(area.bottom(), int(std::ceil(cy + ry)));
        for (int y = y0; y <= y1; ++y) {
            const double dy = (y - cy) / ry;
            if (dy * dy >= 1.0)
                continue;
            const double half = rx * std::sqrt(1.0 - dy * dy);
            for (int x = int(std::ceil(cx - half)); x <= int(std::floor(cx + half)); ++x)
                markFill(x, y);
        }
    }
    apply(ForeColor);
}

void PaintSurface::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The corner radii stop at half the side, so opposite arcs cannot overlap: a box 100 x 10 with
    // a 40 x 40 ellipse gets radii 20 and 5.
    const double rx = std::min(ellipseWidth / 2.0, (right - left) / 2.0);
    const double ry = std::min(ellipseHeight / 2.0, (bottom - top) / 2.0);
    // Corner centres, walked clockwise from the top-right corner.
    const double cxs[4] = {right - rx, right - rx, left + rx, left + rx};
    const double cys[4] = {top + ry, bottom - ry, bottom - ry, top + ry};
    const double start[4] = {-Pi / 2, 0, Pi / 2, Pi};
    QVector<QPoint> outline;
    const int steps = std::max(2, int(std::ceil(std::max(rx, ry))) * 2);
    // Only the four quarter arcs are sampled; the straight sides arise when closedFigure() joins
    // the end of one arc to the start of the next.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) {
            const double t = start[c] + (Pi / 2) * i / steps;
            const QPoint p(roundHalfEven(cxs[c] + rx * std::cos(t)), roundHalfEven(cys[c] + ry * std::sin(t)));
            if (outline.isEmpty() || outline.last() != p)
                outline.append(p);
        }
    closedFigure(outline, true);
    apply(ForeColor);
}

void PaintSurface::Polygon(const QVector<QPoint> &points)
{
    if (points.isEmpty())
        return;
    closedFigure(points, true);
    apply(ForeColor);
}

void PaintSurface::PolyBezier(const QVector<QPoint> &points)
{
    if (points.size() < 4)
        return;
    QVector<QPoint> sampled;
    // Each piece starts at the end point of the one before, so 4 points give one piece and 7 give
    // two; points that do not complete a piece are ignored.
    for (int s = 0; s + 3 < points.size(); s += 3) {
        const QPointF p0 = points[s], p1 = points[s + 1], p2 = points[s + 2], p3 = points[s + 3];
        const double length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
        // The control polygon is never shorter than the curve, so its length serves as an
        // estimate, with a step for every two pixels. A length of 341.4 gives 171 steps.
        const int n = std::max(8, int(std::ceil(length / 2)));
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const QPointF p = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
            const QPoint q(roundHalfEven(p.x()), roundHalfEven(p.y()));
            if (sampled.isEmpty() || sampled.last() != q)
                sampled.append(q);
        }
    }
    closedFigure(sampled, false);
    apply(ForeColor);
}

// Fills the area of the target colour that joins the start point through pixel sides, not corners.
// Nothing happens if the start point has another colour. It is bounded by the shown size.
void PaintSurface::FloodFillSurface(int x, int y, quint32 target)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    const QRgb want = toRgb(target);
    const int w = width(), h = height(), stride = m_stride;
    const QRgb *pixels = reinterpret_cast<const QRgb *>(m_image.constBits());
    const uint8_t *marks = m_mask.data();
    auto matches = [=](int px, int py) {
        const size_t i = size_t(py) * stride + px;
        // The mask also serves as the record of visited pixels. The image does not change during
        // the search, so the colour test keeps seeing the original picture.
        return pixels[i] == want && marks[i] == MaskNone;
    };
    if (!matches(x, y))
        return;
    std::vector<QPoint> stack{QPoint(x, y)};
    while (!stack.empty()) {
        const QPoint seed = stack.back();
        stack.pop_back();
        const int py = seed.y();
        // Another run may have covered this seed since it was pushed.
        if (!matches(seed.x(), py))
            continue;
        int left = seed.x(), right = seed.x();
        while (left > 0 && matches(left - 1, py))
            --left;
        while (right < w - 1 && matches(right + 1, py))
            ++right;
        uint8_t *mask = m_mask.data() + at(0, py);
        std::memset(mask + left, MaskFill, size_t(right - left + 1));
        m_dirty |= QRect(left, py, right - left + 1, 1);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            // One seed for each unbroken run is enough, as the run is widened to both sides when
            // its seed is taken up.
            for (int px = left; px <= right; ++px) {
                const bool m = matches(px, ny);
                if (m && !inRun)
                    stack.push_back(QPoint(px, ny));
                inRun = m;
            }
        }
    }
    // The marks have to go even though nothing is painted, or the next figure would find them in
    // the mask.
    if (FillStyle == FillTransparent) {
        // A hollow brush paints nothing; only the region was marked.
        for (int row = m_dirty.top(); row <= m_dirty.bottom(); ++row)
            std::memset(m_mask.data() + at(m_dirty.left(), row), MaskNone, size_t(m_dirty.width()));
        m_dirty = QRect();
        return;
    }
    apply(ForeColor);
}

// Text goes straight into the image, so neither DrawMode nor the mask applies to it.
void PaintSurface::Print(int x, int y, const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return;
    QFont f = font;
    // Glyphs in the pen colour alone, so the fill tool finds their edges.
    f.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&m_image);
    p.setClipRect(shownRect());
    p.setFont(f);
    p.setPen(QColor::fromRgb(toRgb(ForeColor)));
    // drawText() expects the baseline while y is the top of the line, so the ascent is added: y =
    // 10 with an ascent of 12 puts the baseline at 22.
    p.drawText(QPoint(x, y + QFontMetrics(f, &m_image).ascent()), text);
}
