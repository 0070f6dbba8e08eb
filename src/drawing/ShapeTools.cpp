// The tools that show a rubber band in the XOR pen while the button is held
// (Select Area, Line, Rectangle, Ellipse, Arrow, Rounded Rectangle, Zoom) and
// the two that build a pending shape over several presses (Polygon, Curve).
#include "drawing/BoardTool.h"
#include "drawing/DrawingBoard.h"

#include "core/Units.h"
#include "platform/x11/WindowHelpers.h"

#include <cmath>
#include <cstdlib>

namespace {

// Shared by the rubber-band tools: the XOR set-up at the press, the band, and
// the end point of the band last shown, so that a release elsewhere does not
// leave it behind.
class BandTool : public BoardTool {
public:
    explicit BandTool(int id) : m_id(id) {}

    void press(DrawingBoard &b, int, double, double) override
    {
        PaintSurface &s = b.surface();
        const quint32 back = b.boardBackColor(), draw = b.drawingColor(), fill = b.fillColor();
        const bool thin = m_id == DrawingBoard::LineTool || m_id == DrawingBoard::ArrowTool || m_id == DrawingBoard::SelectArea;
        if (m_id == DrawingBoard::SelectArea) {
            s.DrawWidth = 1;
            b.CommitSelection();
            b.beginPendingWork();
        }
        s.DrawMode = PaintSurface::XorPen;
        if (thin) {
            s.ForeColor = back ^ draw;
            s.FillStyle = PaintSurface::FillTransparent;
        } else {
            switch (b.FillMode) {
            case 0:
                s.FillStyle = PaintSurface::FillTransparent;
                s.ForeColor = back ^ draw;
                break;
            case 1:
                s.FillStyle = b.FillStyleValue;
                s.ForeColor = back ^ draw;
                s.FillColor = back ^ fill;
                break;
            case 2:
                s.FillStyle = b.FillStyleValue;
                s.ForeColor = back ^ fill;
                s.FillColor = back ^ fill;
                break;
            default:
                break;
            }
        }
        b.EndX = b.StartX;
        b.EndY = b.StartY;
        m_band = QPoint(b.StartX, b.StartY);
        // The dot at the press point is the band of zero length, drawn in the
        // band's own pen so that the first drag step's erase takes it away.
        if (thin)
            band(b, m_band);
    }

    void drag(DrawingBoard &b, int shift, double x, double y) override
    {
        if (m_id == DrawingBoard::Zoom)
            return;
        band(b, m_band);
        b.ConstrainEndPoint(x, y, shift, snaps());
        m_band = QPoint(b.EndX, b.EndY);
        band(b, m_band);
        if (m_id == DrawingBoard::RoundedRectangle)
            b.surface().Refresh();
    }

    void release(DrawingBoard &b, int shift, double x, double y) override
    {
        if (m_id == DrawingBoard::Zoom)
            return;
        if (m_id == DrawingBoard::SelectArea) {
            releaseSelection(b, shift, x, y);
            return;
        }
        PaintSurface &s = b.surface();
        const quint32 back = b.boardBackColor();
        // The final shape is drawn over the last band in the copy pen; when the
        // release comes elsewhere than the last drag step, that band goes first.
        b.ConstrainEndPoint(x, y, shift, snaps());
        const QPoint end(b.EndX, b.EndY);
        if (end != m_band)
            band(b, m_band);
        s.DrawMode = PaintSurface::CopyPen;
        if (m_id == DrawingBoard::LineTool) {
            s.ForeColor = b.drawingColor();
        } else {
            s.ForeColor ^= back;
            s.FillColor ^= back;
        }
        band(b, end);
    }

    bool pushesOnRelease() const override { return m_id != DrawingBoard::SelectArea && m_id != DrawingBoard::Zoom; }

    void finish(DrawingBoard &b) override
    {
        if (m_id == DrawingBoard::SelectArea)
            b.CommitSelection();
    }

private:
    bool snaps() const { return m_id == DrawingBoard::LineTool || m_id == DrawingBoard::ArrowTool; }

    // The band from the start point to end in the board's pen; drawn again it
    // is erased. A box or an ellipse without extent shows nothing at all, as
    // the final shape there draws nothing: a dot of it would stay behind.
    void band(DrawingBoard &b, QPoint end)
    {
        PaintSurface &s = b.surface();
        const int x1 = b.StartX, y1 = b.StartY, x2 = end.x(), y2 = end.y();
        const bool empty = x1 == x2 && y1 == y2;
        switch (m_id) {
        case DrawingBoard::SelectArea: {
            // The band becomes the floating selection's frame, which keeps
            // to the selection's pending area.
            const PaintSurface::DrawArea area(s, b.pendingArea());
            s.Box(x1, y1, x2, y2, b.boardBackColor());
            break;
        }
        case DrawingBoard::LineTool: s.Line(x1, y1, x2, y2); break;
        case DrawingBoard::RectangleTool:
            if (!empty)
                s.Box(x1, y1, x2, y2);
            break;
        case DrawingBoard::EllipseTool:
            if (x1 != x2)
                ellipse(b, end);
            break;
        case DrawingBoard::ArrowTool: b.DrawArrow(x1, y1, x2, y2); break;
        case DrawingBoard::RoundedRectangle:
            if (!empty)
                s.RoundRect(x1, y1, x2, y2, 10, 10);
            break;
        default: break;
        }
    }

    static void ellipse(DrawingBoard &b, QPoint end)
    {
        const int w = std::abs(end.x() - b.StartX), h = std::abs(end.y() - b.StartY);
        const double radius = PickValue(w > h, w / 2.0, h / 2.0);
        const float aspect = std::fabs(float(end.y() - b.StartY) / float(end.x() - b.StartX));
        b.surface().Circle(float((b.StartX + end.x()) / 2.0), float((b.StartY + end.y()) / 2.0), float(radius), aspect);
    }

    void releaseSelection(DrawingBoard &b, int shift, double x, double y)
    {
        PaintSurface &s = b.surface();
        if (std::abs(b.EndX - b.StartX) <= 1 || std::abs(b.EndY - b.StartY) <= 1) {
            b.picSelect.Visible = false;
            // Remove the band actually shown (the raw release point may differ).
            band(b, m_band);
            b.SelectionLive = false;
        } else {
            b.ConstrainEndPoint(x, y, shift, false);
            const QPoint end(b.EndX, b.EndY);
            if (end != m_band) {
                // The frame must stand exactly one pixel outside what is lifted.
                band(b, m_band);
                band(b, end);
            }
            DrawingBoard::Selection &sel = b.picSelect;
            sel.Width = std::abs(b.EndX - b.StartX) - 1;
            sel.Height = std::abs(b.EndY - b.StartY) - 1;
            sel.Left = std::min(b.StartX, b.EndX) + 1;
            sel.Top = std::min(b.StartY, b.EndY) + 1;
            sel.Visible = true;
            sel.surface.resize(sel.Width, sel.Height);
            sel.surface.Cls();
            // The selection holds the pixels of its whole rectangle, the part
            // beyond the board included: should a wider layout show that part
            // before the commit, it goes back there unchanged.
            const PaintSurface::DrawArea whole(s, s.Image().rect());
            sel.surface.PaintPicture(s.copyRegion(sel.Left, sel.Top, sel.Width, sel.Height), 0, 0);
            b.SelectionLive = true;
        }
        s.DrawWidth = b.LineWidthIndex + 1;
    }

    int m_id;
    QPoint m_band;
};

class PolygonTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        const QPoint p(roundHalfEven(x), roundHalfEven(y));
        if (!b.PolygonActive) {
            b.beginPendingWork();
            b.PolygonActive = true;
            b.PolygonPoints = {p};
        } else {
            b.PolygonPoints.append(p);
            b.DrawPolygonShape(false, true);
        }
        PaintSurface &s = b.surface();
        s.DrawMode = PaintSurface::XorPen;
        s.FillStyle = PaintSurface::FillTransparent;
        s.ForeColor = b.boardBackColor() ^ b.drawingColor();
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        if (b.PolygonPoints.isEmpty())
            return;
        if (b.PolygonPoints.size() - 1 != 0)
            b.DrawPolygonShape(false, true);
        else
            b.PolygonPoints.append(b.PolygonPoints.last());
        b.PolygonPoints.last() = QPoint(roundHalfEven(x), roundHalfEven(y));
        b.DrawPolygonShape(false, true);
    }
    void finish(DrawingBoard &b) override
    {
        if (!b.PolygonActive)
            return;
        b.DrawPolygonShape(false, true);
        b.DrawPolygonShape(true, true);
        b.PolygonActive = false;
        b.SetImageBuffer();
    }
    bool pushesOnRelease() const override { return false; }
};

class CurveTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        if (!b.imgBezier[0].Visible) {
            b.beginPendingWork();
            b.surface().DrawMode = PaintSurface::XorPen;
            b.surface().ForeColor = b.boardBackColor() ^ b.drawingColor();
            b.DrawBezierCurve(true, false, x, y);
        }
        b.StartX = roundHalfEven(x);
        b.StartY = roundHalfEven(y);
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        b.DrawBezierCurve(false, false, 0, 0);
        for (DrawingBoard::Handle &h : b.imgBezier) {
            h.Top += y - b.StartY;
            h.Left += x - b.StartX;
        }
        b.DrawBezierCurve(false, false, 0, 0);
        b.StartX = roundHalfEven(x);
        b.StartY = roundHalfEven(y);
    }
    void finish(DrawingBoard &b) override
    {
        if (!b.imgBezier[0].Visible)
            return;
        b.DrawBezierCurve(false, false, 0, 0);
        b.surface().DrawMode = PaintSurface::CopyPen;
        b.surface().ForeColor = b.drawingColor();
        b.DrawBezierCurve(false, true, 0, 0);
        for (DrawingBoard::Handle &h : b.imgBezier)
            h.Visible = false;
        b.SetImageBuffer();
    }
    bool pushesOnRelease() const override { return false; }
};

} // namespace

std::unique_ptr<BoardTool> makeShapeTool(int id)
{
    switch (id) {
    case DrawingBoard::SelectArea:
    case DrawingBoard::LineTool:
    case DrawingBoard::RectangleTool:
    case DrawingBoard::EllipseTool:
    case DrawingBoard::ArrowTool:
    case DrawingBoard::RoundedRectangle:
    case DrawingBoard::Zoom:
        return std::make_unique<BandTool>(id);
    case DrawingBoard::PolygonTool: return std::make_unique<PolygonTool>();
    case DrawingBoard::Curve: return std::make_unique<CurveTool>();
    default: return nullptr;
    }
}

// ---- the end point under Shift and Ctrl, and the redraw of a pending shape ----

void DrawingBoard::ConstrainEndPoint(double X, double Y, int Shift, bool SnapAllowed)
{
    const double dx = std::fabs(X - StartX), dy = std::fabs(Y - StartY);
    if (Shift == ShiftKey) {
        if (dy >= dx) {
            EndX = roundHalfEven(X);
            EndY = roundHalfEven(Y <= StartY ? StartY - dx : StartY + dx);
        } else {
            EndY = roundHalfEven(Y);
            EndX = roundHalfEven(X <= StartX ? StartX - dy : StartX + dy);
        }
    } else if (Shift == CtrlKey && SnapAllowed) {
        if (dy < dx) {
            EndX = roundHalfEven(X);
            EndY = StartY;
        } else {
            EndX = StartX;
            EndY = roundHalfEven(Y);
        }
    } else {
        EndX = roundHalfEven(X);
        EndY = roundHalfEven(Y);
    }
}

void DrawingBoard::RedrawPendingShape()
{
    if (ActiveTool == PolygonTool && PolygonActive)
        DrawPolygonShape(false, false);
    else if (ActiveTool == Curve && imgBezier[0].Visible)
        // Only a pending curve: toggling the stale handles' curve with two
        // different pens would leave a stray curve on the board.
        DrawBezierCurve(false, false, 0, 0);
}
