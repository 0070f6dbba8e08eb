// The undo ring and the floating selection.
#include "drawing/DrawingBoard.h"

#include "core/Units.h"

namespace {

// The selection frame is always the dotted, unfilled box, whatever style and
// fill the last operation left set: drawn again it must take the same pixels
// away, or its dots stay on the board. Like the cut and the commit, it keeps
// to the selection's pending area: a change of layout while the selection
// floats leaves no dots, and nothing lands beyond what the board has shown.
void frameBox(DrawingBoard &b, int x1, int y1, int x2, int y2)
{
    PaintSurface &s = b.surface();
    const PaintSurface::DrawArea area(s, b.pendingArea());
    const int fill = s.FillStyle, style = s.DrawStyle;
    s.FillStyle = PaintSurface::FillTransparent;
    s.DrawStyle = PaintSurface::Dotted;
    s.Box(x1, y1, x2, y2, s.BackColor());
    s.FillStyle = fill;
    s.DrawStyle = style;
}

} // namespace

void DrawingBoard::SetImageBuffer()
{
    UndoIndex = UndoIndex == 10 ? 0 : qint16(UndoIndex + 1);
    if (int(picBuffer.size()) <= UndoIndex)
        picBuffer.resize(UndoIndex + 1);
    UndoSlot &slot = picBuffer[UndoIndex];
    slot.Picture = picPaint.surface.Image().copy();
    slot.Tag = QString::number(qint64(double(picPaint.WidthTwips) * 100000.0 + picPaint.HeightTwips));
    UndoNewest = UndoIndex;
    if (UndoOldest == UndoIndex)
        UndoOldest = UndoOldest == 10 ? 0 : qint16(UndoOldest + 1);
}

void DrawingBoard::DrawSelectionRect()
{
    if (!picSelect.Visible)
        return;
    PaintSurface &s = picPaint.surface;
    const int mode = s.DrawMode, width = s.DrawWidth;
    s.DrawStyle = PaintSurface::Dotted;
    s.DrawMode = PaintSurface::XorPen;
    s.DrawWidth = 1;
    SelectionLive = false;
    frameBox(*this, picSelect.Left - 1, picSelect.Top - 1, picSelect.Left + picSelect.Width, picSelect.Top + picSelect.Height);
    s.DrawStyle = PaintSurface::Solid;
    s.DrawMode = mode;
    s.DrawWidth = width;
}

void DrawingBoard::toggleSelectionFrame()
{
    PaintSurface &s = picPaint.surface;
    const int mode = s.DrawMode, width = s.DrawWidth;
    s.DrawMode = PaintSurface::XorPen;
    s.DrawWidth = 1;
    frameBox(*this, picSelect.Left - 1, picSelect.Top - 1, picSelect.Left + picSelect.Width, picSelect.Top + picSelect.Height);
    s.DrawMode = mode;
    s.DrawWidth = width;
}

void DrawingBoard::CommitSelection()
{
    if (!picSelect.Visible)
        return;
    PaintSurface &s = picPaint.surface;
    picSelect.Visible = false;
    {
        // Only what lies within the board is painted back.
        const PaintSurface::DrawArea area(s, m_pendingArea);
        s.PaintPicture(picSelect.surface.Image(), picSelect.Left, picSelect.Top);
    }
    s.DrawMode = PaintSurface::XorPen;
    s.DrawWidth = 1;
    frameBox(*this, picSelect.Left - 1, picSelect.Top - 1, picSelect.Left + picSelect.Width, picSelect.Top + picSelect.Height);
    if (!SelectionLive)
        SetImageBuffer();
    notify();
}

void DrawingBoard::picSelect_MouseDown(int Button, int Shift, double X, double Y)
{
    if (Button != LeftButton)
        return;
    PaintSurface &s = picPaint.surface;
    SelectionMoving = true;
    s.DrawWidth = 1;
    if (Shift != CtrlKey && SelectionLive) {
        s.DrawStyle = SavedDrawStyle;
        s.DrawMode = PaintSurface::CopyPen;
        const PaintSurface::DrawArea area(s, m_pendingArea);
        s.BoxFilled(picSelect.Left, picSelect.Top, picSelect.Left + picSelect.Width - 1,
                    picSelect.Top + picSelect.Height - 1, s.BackColor());
        SelectionLive = false;
    }
    s.DrawStyle = PaintSurface::Dotted;
    s.DrawMode = PaintSurface::XorPen;
    frameBox(*this, picSelect.Left - 1, picSelect.Top - 1, picSelect.Left + picSelect.Width, picSelect.Top + picSelect.Height);
    StartX = roundHalfEven(X);
    StartY = roundHalfEven(Y);
    notify();
}

void DrawingBoard::picSelect_MouseMove(int Button, int, double X, double Y)
{
    if (Button != LeftButton || !SelectionMoving)
        return;
    EndX = roundHalfEven(X);
    EndY = roundHalfEven(Y);
    picSelect.Left += EndX - StartX;
    picSelect.Top += EndY - StartY;
    notify();
}

void DrawingBoard::picSelect_MouseUp(int Button, int, double, double)
{
    // Only the release of a grab lays the frame down: a frame drawn without
    // the grab's removal first would double it and leave dots on the board.
    if (Button != LeftButton || !SelectionMoving)
        return;
    frameBox(*this, picSelect.Left - 1, picSelect.Top - 1, picSelect.Left + picSelect.Width,
             picSelect.Top + picSelect.Height);
    SelectionLive = false;
    SelectionMoving = false;
    notify();
}
