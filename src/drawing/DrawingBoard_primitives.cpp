// The drawing procedures that are more than one call of the surface: spray,
// arrow, brush stamp, Bezier curve and polygon.
#include "drawing/DrawingBoard.h"

#include "core/Units.h"

#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979;
}

// The dots fall in a square of side Size centred on the point, and their number grows with its
// area: Size 10 gives 25 dots, Size 3 gives 2 (from 2.25) and Size 1 gives none.
void DrawingBoard::SprayAirbrush(qint16 X, qint16 Y, qint16 Size)
{
    PaintSurface &s = picPaint.surface;
    const int width = s.DrawWidth;
    s.DrawWidth = 1;
    reseed();
    const int dots = roundHalfEven(int(Size) * int(Size) * 0.25);
    for (int i = 0; i < dots; ++i) {
        // Two separate statements fix the order of the draws; as arguments of one call they could
        // be evaluated in either order, and one seed could give different patterns.
        const float r1 = float(uniform());
        const float r2 = float(uniform());
        s.PSet(float(X - Size / 2.0f + Size * r1), float(Y - Size / 2.0f + Size * r2));
    }
    s.DrawWidth = width;
}

void DrawingBoard::DrawArrow(int x1, int y1, int x2, int y2)
{
    PaintSurface &s = picPaint.surface;
    s.Line(x1, y1, x2, y2);
    float a = 90.0f;
    if (x2 - x1 != 0)
        a = float(std::atan(double(y2 - y1) / double(x2 - x1)) * 180.0 / Pi);
    // The arctangent is the same for both directions along a shaft, so dir tells which way the tip
    // points. Without any length it stays 0 and both barbs shrink to the tip pixel.
    int dir = 0;
    if (x2 > x1)
        dir = 1;
    else if (x2 < x1)
        dir = -1;
    else if (y2 > y1)
        dir = 1;
    else if (y2 < y1)
        dir = -1;
    const double rad = Pi / 180.0;
    // Each barb runs 10 pixels back from the tip, at 45 degrees to the shaft. For (0, 0) to (100,
    // 0), a is 0 and dir is 1, so the barbs end at (93, -7) and (93, 7).
    const int h1x = roundHalfEven(x2 - std::cos((a + 45) * rad) * 10 * dir);
    const int h1y = roundHalfEven(y2 - std::sin((a + 45) * rad) * 10 * dir);
    const int h2x = roundHalfEven(x2 - std::cos((45 - a) * rad) * 10 * dir);
    const int h2y = roundHalfEven(y2 + std::sin((45 - a) * rad) * 10 * dir);
    s.Line(x2, y2, h1x, h1y);
    s.Line(x2, y2, h2x, h2y);
}

void DrawingBoard::StampBrush(int Tip, double X, double Y)
{
    PaintSurface &s = picPaint.surface;
    const int w = s.DrawWidth;
    // The tip reaches three line widths to each side, so width 2 spans X - 6 to X + 6, while its
    // strokes stay one pixel thick.
    const int h = 3 * w;
    s.DrawWidth = 1;
    const int l = roundHalfEven(X - h), r = roundHalfEven(X + h);
    const int t = roundHalfEven(Y - h), b = roundHalfEven(Y + h);
    const int cx = roundHalfEven(X), cy = roundHalfEven(Y);
    switch (Tip) {
    case 0:
        s.FillStyle = FillStyleValue;
        s.BoxFilled(l, t, r, b);
        break;
    case 1:
        s.FillStyle = FillStyleValue;
        s.Circle(X, Y, h);
        break;
    case 2:
        s.FillStyle = PaintSurface::FillTransparent;
        s.Box(l, t, r, b);
        break;
    case 3:
        s.FillStyle = PaintSurface::FillTransparent;
        s.Circle(X, Y, h);
        break;
    case 4:
        s.Line(l, cy, r, cy);
        s.Line(cx, t, cx, b);
        break;
    case 5:
        s.Line(l, b, r, t);
        s.Line(l, t, r, b);
        break;
    case 6: s.Line(l, b, r, t); break;
    case 7: s.Line(l, t, r, b); break;
    case 8: s.Line(l, cy, r, cy); break;
    case 9: s.Line(cx, t, cx, b); break;
    default: break;
    }
    s.DrawWidth = w;
}

// X and Y count only with Init; otherwise the curve follows the handles as they stand. In XorPen a
// second call with unmoved handles takes the preview away, so that call has to come before a
// handle moves.
void DrawingBoard::DrawBezierCurve(bool Init, bool Final, double X, double Y)
{
    PaintSurface &s = picPaint.surface;
    // A pending curve may outlive a change of layout: its preview toggles and
    // its final stroke keep to its pending area whatever the board shows.
    const PaintSurface::DrawArea area(s, m_pendingArea);
    const int scale = picPaint.ScaleMode;
    picPaint.ScaleMode = 3;
    if (Init) {
        const double dx[4] = {-50, 50, -50, 50}, dy[4] = {-50, -50, 50, 50};
        for (int i = 0; i < 4; ++i) {
            imgBezier[i].Left = X + dx[i];
            imgBezier[i].Top = Y + dy[i];
        }
        for (Handle &h : imgBezier)
            h.Visible = true;
    }
    QVector<QPoint> points;
    // A handle's position is its top-left corner, but the curve uses its centre: with X at 200,
    // the first handle lies at 150 and its point at 152.
    for (const Handle &h : imgBezier)
        points.append(QPoint(roundHalfEven(h.Left + imgBezier[0].Width / 2),
                             roundHalfEven(h.Top + imgBezier[0].Height / 2)));
    if (Final)
        s.DrawMode = PaintSurface::CopyPen;
    s.PolyBezier(points);
    s.Refresh();
    picPaint.ScaleMode = scale;
}

void DrawingBoard::DrawPolygonShape(bool Finish, bool LastOnly)
{
    PaintSurface &s = picPaint.surface;
    // As for the curve: the polygon's edges may span a wider layout than the
    // one it is finished in.
    const PaintSurface::DrawArea area(s, m_pendingArea);
    const int n = int(PolygonPoints.size()) - 1;
    if (!Finish) {
        if (n < 1)
            return;
        // Edges from earlier calls are left alone here, as drawing them again in XorPen would
        // remove them.
        if (LastOnly) {
            s.Line(PolygonPoints[n - 1].x(), PolygonPoints[n - 1].y(), PolygonPoints[n].x(), PolygonPoints[n].y());
        } else {
            for (int i = 1; i <= n; ++i)
                s.Line(PolygonPoints[i - 1].x(), PolygonPoints[i - 1].y(), PolygonPoints[i].x(), PolygonPoints[i].y());
        }
        return;
    }
    s.DrawMode = PaintSurface::CopyPen;
    switch (FillMode) {
    case 0:
        s.FillStyle = PaintSurface::FillTransparent;
        s.ForeColor = lblForeColor;
        break;
    case 1:
        s.FillStyle = FillStyleValue;
        s.ForeColor = lblForeColor;
        s.FillColor = lblFillColor;
        break;
    // The outline takes the fill colour too, so no separate border shows.
    case 2:
        s.FillStyle = FillStyleValue;
        s.ForeColor = lblFillColor;
        s.FillColor = lblFillColor;
        break;
    default: break;
    }
    s.Polygon(PolygonPoints);
    s.Refresh();
}
