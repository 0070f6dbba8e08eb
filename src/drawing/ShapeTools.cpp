// The tools that show a rubber band in the XOR pen while the button is held
// (Select Area, Line, Rectangle, Ellipse, Arrow, Rounded Rectangle, Zoom) and
// the two that build a pending shape over several presses (Polygon, Curve).
#include "drawing/BoardTool.h"
#include "drawing/DrawingBoard.h"

#include "app/core/Units.h"

#include <cmath>
#include <cstdlib>

namespace {

int rounded(double v) { return roundHalfEven(v); }

// Shared by the rubber-band tools: the XOR set-up at the press, the band, and
// the band last shown so that a release elsewhere does not leave it behind.
class BandTool : public BoardTool {
public:
    explicit BandTool(int id) : m_id(id) {}

    void press(DrawingBoard &b, int, double x, double y) override
    {
        PaintSurface &s = b.surface();
        const quint32 back = b.boardBackColor(), draw = b.drawingColor(), fill = b.fillColor();
        if (m_id == DrawingBoard::LineTool || m_id == DrawingBoard::ArrowTool || m_id == DrawingBoard::SelectArea)
            s.Line(rounded(x), rounded(y), rounded(x), rounded(y));
        if (m_id == DrawingBoard::SelectArea) {
            s.DrawWidth = 1;
            b.CommitSelection();
        }
        s.DrawMode = PaintSurface::XorPen;
        if (m_id == DrawingBoard::LineTool || m_id == DrawingBoard::ArrowTool || m_id == DrawingBoard::SelectArea) {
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
        m_bandX = b.EndX;
        m_bandY = b.EndY;
    }

    void drag(DrawingBoard &b, int shift, double x, double y) override
    {
        if (m_id == DrawingBoard::Zoom)
            return;
        band(b, true);
        b.ConstrainEndPoint(x, y, shift, snaps());
        band(b, false);
        m_bandX = b.EndX;
        m_bandY = b.EndY;
        if (m_id == DrawingBoard::RoundedRectangle)
            b.surface().Refresh();
    }

    void release(DrawingBoard &b, int shift, double x, double y) override
    {
        if (m_id == DrawingBoard::Zoom)
            return;
        PaintSurface &s = b.surface();
        const quint32 back = b.boardBackColor();
        if (m_id == DrawingBoard::SelectArea) {
            releaseSelection(b, shift, x, y);
            return;
        }
        // The final shape is drawn over the last band in the copy pen; when the
        // release comes elsewhere than the last drag step, that band goes first.
        const int rawX = b.EndX, rawY = b.EndY;
        b.ConstrainEndPoint(x, y, shift, snaps());
        const int endX = b.EndX, endY = b.EndY;
        if (endX != m_bandX || endY != m_bandY) {
            b.EndX = m_bandX;
            b.EndY = m_bandY;
            band(b, true);
        }
        b.EndX = rawX;
        b.EndY = rawY;

        s.DrawMode = PaintSurface::CopyPen;
        if (m_id == DrawingBoard::LineTool) {
            s.ForeColor = b.drawingColor();
        } else {
            s.ForeColor ^= back;
            s.FillColor ^= back;
        }
        b.ConstrainEndPoint(x, y, shift, snaps());
        // The final shape is the band's figure in the copy pen; a selection
        // leaves no shape of its own.
        if (m_id != DrawingBoard::SelectArea)
            band(b, true);
    }

    bool pushesOnRelease() const override { return m_id != DrawingBoard::SelectArea && m_id != DrawingBoard::Zoom; }

    void finish(DrawingBoard &b) override
    {
        if (m_id == DrawingBoard::SelectArea)
            b.CommitSelection();
    }

private:
    bool snaps() const { return m_id == DrawingBoard::LineTool || m_id == DrawingBoard::ArrowTool; }

    // Draws the band at the current end point; erase is the same figure again,
    // skipped where the band of that tool shows nothing.
    void band(DrawingBoard &b, bool erase)
    {
        PaintSurface &s = b.surface();
        switch (m_id) {
        case DrawingBoard::SelectArea: s.Box(b.StartX, b.StartY, b.EndX, b.EndY, b.boardBackColor()); break;
        case DrawingBoard::LineTool: s.Line(b.StartX, b.StartY, b.EndX, b.EndY); break;
        case DrawingBoard::RectangleTool:
            if (!erase || b.EndX != b.StartX || b.EndY != b.StartY)
                s.Box(b.StartX, b.StartY, b.EndX, b.EndY);
            break;
        case DrawingBoard::EllipseTool:
            if (b.EndX != b.StartX)
                ellipse(b);
            break;
        case DrawingBoard::ArrowTool: b.DrawArrow(b.StartX, b.StartY, b.EndX, b.EndY); break;
        case DrawingBoard::RoundedRectangle: s.RoundRect(b.StartX, b.StartY, b.EndX, b.EndY, 10, 10); break;
        default: break;
        }
    }

    static void ellipse(DrawingBoard &b)
    {
        const int w = std::abs(b.EndX - b.StartX), h = std::abs(b.EndY - b.StartY);
        const double radius = w > h ? w / 2.0 : h / 2.0;
        const float aspect = std::fabs(float(b.EndY - b.StartY) / float(b.EndX - b.StartX));
        b.surface().Circle(float((b.StartX + b.EndX) / 2.0), float((b.StartY + b.EndY) / 2.0), float(radius), aspect);
    }

    void releaseSelection(DrawingBoard &b, int shift, double x, double y)
    {
        PaintSurface &s = b.surface();
        const quint32 back = b.boardBackColor();
        if (std::abs(b.EndX - b.StartX) <= 1 || std::abs(b.EndY - b.StartY) <= 1) {
            b.picSelect.Visible = false;
            // Remove the band actually shown (the raw release point may differ).
            s.Box(b.StartX, b.StartY, m_bandX, m_bandY, back);
            b.SelectionLive = false;
        } else {
            b.ConstrainEndPoint(x, y, shift, false);
            if (b.EndX != m_bandX || b.EndY != m_bandY) {
                // The frame must stand exactly one pixel outside what is lifted.
                s.Box(b.StartX, b.StartY, m_bandX, m_bandY, back);
                s.Box(b.StartX, b.StartY, b.EndX, b.EndY, back);
            }
            DrawingBoard::Selection &sel = b.picSelect;
            sel.Width = std::abs(b.EndX - b.StartX) - 1;
            sel.Height = std::abs(b.EndY - b.StartY) - 1;
            sel.Left = std::min(b.StartX, b.EndX) + 1;
            sel.Top = std::min(b.StartY, b.EndY) + 1;
            sel.Visible = true;
            sel.surface.resize(sel.Width, sel.Height);
            sel.surface.Cls();
            sel.surface.PaintPicture(s.copyRegion(sel.Left, sel.Top, sel.Width, sel.Height), 0, 0);
            b.SelectionLive = true;
        }
        s.DrawWidth = b.LineWidthIndex + 1;
    }

    int m_id;
    int m_bandX = 0, m_bandY = 0;
};

class PolygonTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        const QPoint p(rounded(x), rounded(y));
        if (!b.PolygonActive) {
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
        b.PolygonPoints.last() = QPoint(rounded(x), rounded(y));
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
            b.surface().DrawMode = PaintSurface::XorPen;
            b.surface().ForeColor = b.boardBackColor() ^ b.drawingColor();
            b.DrawBezierCurve(true, false, x, y);
        }
        b.StartX = rounded(x);
        b.StartY = rounded(y);
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        b.DrawBezierCurve(false, false, 0, 0);
        for (DrawingBoard::Handle &h : b.imgBezier) {
            h.Top += y - b.StartY;
            h.Left += x - b.StartX;
        }
        b.DrawBezierCurve(false, false, 0, 0);
        b.StartX = rounded(x);
        b.StartY = rounded(y);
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
