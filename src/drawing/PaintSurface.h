#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <cstdint>
#include <functional>
#include <vector>

// The raster surface under the drawing board and the floating selection: a
// persistent image with a pen (copy or XOR), pen width, solid or dotted line,
// fill colour and fill pattern. Colours are 24-bit values with red in the low
// byte (0x00BBGGRR). Every figure is first gathered into a coverage mask and
// then painted once, so a figure drawn twice with the XOR pen restores the
// pixels exactly, however its strokes overlap.
class PaintSurface {
public:
    enum DrawModes { XorPen = 7, CopyPen = 13 };
    enum DrawStyles { Solid = 0, Dotted = 2 };
    enum FillStyles { FillSolid = 0, FillTransparent = 1 };

    PaintSurface(int width, int height, quint32 backColor);

    int DrawMode = CopyPen;
    int DrawWidth = 1;
    int DrawStyle = Solid;
    quint32 ForeColor = 0;
    quint32 FillColor = 0;
    int FillStyle = FillTransparent;

    quint32 BackColor() const { return m_backColor; }
    // The shown area, where everything is drawn and read.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // A new picture size; the drawing stays at the top left, new area shows
    // the base.
    void resize(int width, int height);
    // A new shown area at the top left of the picture. The picture grows to
    // hold it and never shrinks, so what lies beyond a narrower area is kept
    // and shows again when the area widens.
    void setShownSize(int width, int height);
    // While one lives, figures are drawn on, and regions copied from, the
    // given part of the picture instead of the shown area. Pending work (a
    // polygon, a curve, the floating selection) keeps to the widest area the
    // board has shown since it began, however the layout changes before it is
    // finished; a redraw of its preview keeps to the strip a wider layout has
    // just revealed. Nested, the areas meet.
    class DrawArea {
    public:
        DrawArea(PaintSurface &surface, const QRect &area)
            : m_surface(surface), m_was(surface.m_area), m_wasSet(surface.m_areaSet)
        {
            QRect r = area.intersected(surface.m_image.rect());
            if (surface.m_areaSet)
                r = r.intersected(surface.m_area);
            surface.m_area = r;
            surface.m_areaSet = true;
        }
        ~DrawArea()
        {
            m_surface.m_area = m_was;
            m_surface.m_areaSet = m_wasSet;
        }
        DrawArea(const DrawArea &) = delete;
        DrawArea &operator=(const DrawArea &) = delete;

    private:
        PaintSurface &m_surface;
        QRect m_was;
        bool m_wasSet;
    };
    QRect shownRect() const { return QRect(0, 0, m_width, m_height); }

    // The background picture shown under the drawing (a null image: none).
    // Pixels still showing the old base take the new one; drawn pixels stay.
    void setPicture(const QImage &picture);
    // Erases the whole picture: back colour and background picture show again.
    void Cls();

    // Plain line in the pen colour (or colour), both end points included.
    void Line(int x1, int y1, int x2, int y2);
    void Line(int x1, int y1, int x2, int y2, quint32 colour);
    // Rectangle outline in the pen (or colour); interior by FillStyle/FillColor.
    void Box(int x1, int y1, int x2, int y2);
    void Box(int x1, int y1, int x2, int y2, quint32 colour);
    // Rectangle filled with the pen colour.
    void BoxFilled(int x1, int y1, int x2, int y2);
    void BoxFilled(int x1, int y1, int x2, int y2, quint32 colour);
    // One dot of the pen width, at the pixel holding (x, y).
    void PSet(double x, double y);
    // Ellipse around (cx, cy): aspect below 1 makes radius the horizontal
    // radius, otherwise the vertical one.
    void Circle(double cx, double cy, double radius, double aspect = 1.0);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // Closed polygon (even-odd interior), outline in the pen, interior by the fill.
    void Polygon(const QVector<QPoint> &points);
    // Cubic Bezier segments: point 0, then three points per segment.
    void PolyBezier(const QVector<QPoint> &points);
    // Fills outward from (x, y) while pixels have exactly the colour target.
    void FloodFillSurface(int x, int y, quint32 target);
    // Copies a picture with its top-left at (x, y), clipped to the surface.
    void PaintPicture(const QImage &picture, int x, int y);
    // Text with its top-left at (x, y), in the pen colour, glyphs alone.
    void Print(int x, int y, const QString &text, const QFont &font);

    // The colour at (x, y), -1 outside the image.
    qint64 Point(int x, int y) const { return GetPixel(x, y); }
    qint64 GetPixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return -1;
        return fromRgb(reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x]);
    }
    void SetPixel(int x, int y, quint32 colour)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = toRgb(colour);
    }

    // The whole persistent picture, and a copy of one region of the shown area.
    const QImage &Image() const { return m_image; }
    QImage copyRegion(int x, int y, int width, int height) const;

    // Repaint on screen: the board's view hooks itself here.
    void Refresh() const
    {
        if (onRefresh)
            onRefresh();
    }
    std::function<void()> onRefresh;

    static QRgb toRgb(quint32 colour)
    {
        return 0xff000000u | ((colour & 0xffu) << 16) | (colour & 0xff00u) | ((colour >> 16) & 0xffu);
    }
    static quint32 fromRgb(QRgb rgb)
    {
        return ((rgb >> 16) & 0xffu) | (rgb & 0xff00u) | ((rgb & 0xffu) << 16);
    }

private:
    enum : uint8_t { MaskNone = 0, MaskPen = 1, MaskFill = 2 };

    void rebuildBase();
    // Where figures land: the shown area, or the area a DrawArea gives.
    QRect drawArea() const { return m_areaSet ? m_area : shownRect(); }
    size_t at(int x, int y) const { return size_t(y) * m_stride + x; }
    // A pixel joins the figure once; pen marks win over fill marks.
    void mark(size_t i, uint8_t kind)
    {
        if (m_mask[i] == MaskNone)
            m_marked.push_back(quint32(i));
        m_mask[i] = kind;
    }
    void markPen(int x, int y, const QRect &area);
    void markFill(int x, int y);
    void markPath(const QVector<QPoint> &path);
    void linePath(QVector<QPoint> &path, int x1, int y1, int x2, int y2) const;
    void closedFigure(const QVector<QPoint> &outline, bool closed);
    void fillInterior(const QVector<QPointF> &polygon);
    void apply(quint32 penColour);
    bool patternHit(int x, int y) const;

    QImage m_image;
    int m_width = 1, m_height = 1;
    int m_stride = 1; // the picture's width, for the mask
    QImage m_base;
    QImage m_picture;
    quint32 m_backColor;
    std::vector<uint8_t> m_mask;
    std::vector<quint32> m_marked; // the pixels marked one by one
    QRect m_dirty;                 // a region marked row by row (the flood fill)
    QRect m_area;                  // where figures land while a DrawArea lives
    bool m_areaSet = false;
};
