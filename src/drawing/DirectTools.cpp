// The tools that paint straight onto the board: Pick Color, Eraser, Fill,
// Pencil, Text, Air Brush, Filter Brush, Brush and Hand.
#include "drawing/BoardTool.h"
#include "drawing/DrawingBoard.h"

#include "core/Units.h"

#include <algorithm>

namespace {

// Rounds first and then clamps to the 16-bit range, so 40000 becomes 32767 instead of wrapping
// round to a negative number.
qint16 rounded16(double v) { return static_cast<qint16>(std::clamp(roundHalfEven(v), -32768, 32767)); }

class PickColorTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        const qint64 c = b.surface().Point(roundHalfEven(x), roundHalfEven(y));
        // A negative result carries no colour, so the drawing colour stays. The signed 64-bit type
        // keeps that case apart from every quint32 colour.
        if (c >= 0)
            b.lblForeColor = quint32(c);
    }
};

// Erasing is painting in the board's back colour. press sets the mode and colour that drag relies
// on, then calls drag itself, so that a click without movement erases too.
class EraserTool : public BoardTool {
public:
    void press(DrawingBoard &b, int shift, double x, double y) override
    {
        PaintSurface &s = b.surface();
        s.DrawMode = PaintSurface::CopyPen;
        s.ForeColor = b.boardBackColor();
        drag(b, shift, x, y);
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        // A box whose side is the pen width, outlined with that pen, is a
        // solid patch of about twice the width, above and right of the pointer.
        PaintSurface &s = b.surface();
        const int w = s.DrawWidth;
        // With width 3 and the pointer at (10, 20), the corners are (10, 20) and (13, 17).
        s.Box(roundHalfEven(x), roundHalfEven(y), roundHalfEven(x) + w, roundHalfEven(y) - w);
    }
};

class FillTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        PaintSurface &s = b.surface();
        s.DrawMode = PaintSurface::CopyPen;
        s.FillColor = b.drawingColor();
        s.FillStyle = b.FillStyleValue;
        // The colour under the pointer is passed on as the flood's target. A negative result gives
        // nothing to aim at, so no fill is tried.
        const qint64 target = s.Point(roundHalfEven(x), roundHalfEven(y));
        if (target >= 0)
            s.FloodFillSurface(roundHalfEven(x), roundHalfEven(y), quint32(target));
    }
};

class PencilTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        PaintSurface &s = b.surface();
        s.DrawMode = PaintSurface::CopyPen;
        s.ForeColor = b.drawingColor();
        // Both corners are the same point, so a click without movement still leaves a mark.
        s.Box(roundHalfEven(x), roundHalfEven(y), roundHalfEven(x), roundHalfEven(y));
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        // StartX and StartY hold the latest point: it moves to the end point before the pointer's
        // place replaces it, which joins the segments. After a press at (5, 5), moves to (8, 6)
        // and (9, 9) draw (8, 6)-(5, 5) and (9, 9)-(8, 6).
        b.EndX = b.StartX;
        b.EndY = b.StartY;
        b.StartX = roundHalfEven(x);
        b.StartY = roundHalfEven(y);
        b.surface().Line(b.StartX, b.StartY, b.EndX, b.EndY);
    }
};

// The first press opens an empty text box at the pointer in the current colours. While the box is
// open, a further press only moves it, keeping its text and colours.
class TextPlacer : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        DrawingBoard::TextBox &t = b.txtText;
        if (!t.Visible) {
            t.BackColor = b.boardBackColor();
            t.ForeColor = b.drawingColor();
            t.Left = roundHalfEven(x);
            t.Top = roundHalfEven(y);
            t.Text.clear();
            t.Visible = true;
        } else {
            t.Tag = QStringLiteral("moving");
            t.Left = roundHalfEven(x);
            t.Top = roundHalfEven(y);
        }
        if (b.focusTextBox)
            b.focusTextBox();
    }
    // Placing or moving the box paints nothing on the surface, so a release has no new picture for
    // the undo ring.
    bool pushesOnRelease() const override { return false; }
};

class AirBrushTool : public BoardTool {
public:
    void press(DrawingBoard &b, int shift, double x, double y) override
    {
        b.surface().DrawMode = PaintSurface::CopyPen;
        b.surface().ForeColor = b.drawingColor();
        drag(b, shift, x, y);
    }
    void drag(DrawingBoard &b, int, double x, double y) override
    {
        // The last argument grows with the pen: width 3 gives 12.
        b.SprayAirbrush(rounded16(x), rounded16(y), qint16(4 * b.surface().DrawWidth));
    }
};

// Every move runs the filter again at the pointer, on a board that earlier steps may already have
// changed.
class FilterBrushTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override { b.ApplyFilterAt(b.FilterId, roundHalfEven(x), roundHalfEven(y)); }
    void drag(DrawingBoard &b, int shift, double x, double y) override { press(b, shift, x, y); }
};

// A drag is a row of separate stamps, one for each move, with no line joining them. Each stamp
// sets the mode and colours again and passes the pointer's place on unrounded.
class BrushTool : public BoardTool {
public:
    void press(DrawingBoard &b, int, double x, double y) override
    {
        PaintSurface &s = b.surface();
        s.DrawMode = PaintSurface::CopyPen;
        s.ForeColor = b.drawingColor();
        s.FillColor = b.drawingColor();
        b.StampBrush(b.BrushTip, x, y);
    }
    void drag(DrawingBoard &b, int shift, double x, double y) override { press(b, shift, x, y); }
};

class HandTool : public BoardTool {
public:
    // The Hand shows the grab while held; it does not move the board.
    void press(DrawingBoard &b, int, double, double) override
    {
        // release puts the scale mode back to 3 and swaps the cursor back, so a change to one of
        // the two methods needs its counterpart in the other.
        b.picPaint.ScaleMode = 1;
        b.showCursor(QStringLiteral("handgrab.cur"));
        b.DragActive = true;
    }
    void drag(DrawingBoard &b, int, double, double) override
    {
        if (b.DragActive)
            b.surface().Refresh();
    }
    void release(DrawingBoard &b, int, double, double) override
    {
        b.DragActive = false;
        b.picPaint.ScaleMode = 3;
        b.showCursor(QStringLiteral("handflat.cur"));
    }
};

} // namespace

// Null means that the id is no direct tool; the DrawingBoard constructor then asks makeShapeTool.
// A new direct tool therefore needs its case here.
std::unique_ptr<BoardTool> makeDirectTool(int id)
{
    switch (id) {
    case DrawingBoard::PickColor: return std::make_unique<PickColorTool>();
    case DrawingBoard::Eraser: return std::make_unique<EraserTool>();
    case DrawingBoard::Fill: return std::make_unique<FillTool>();
    case DrawingBoard::Pencil: return std::make_unique<PencilTool>();
    case DrawingBoard::TextTool: return std::make_unique<TextPlacer>();
    case DrawingBoard::AirBrush: return std::make_unique<AirBrushTool>();
    case DrawingBoard::FilterBrush: return std::make_unique<FilterBrushTool>();
    case DrawingBoard::BrushTool: return std::make_unique<BrushTool>();
    case DrawingBoard::Hand: return std::make_unique<HandTool>();
    default: return nullptr;
    }
}
