// The board's way into the pixel filters: the Filter Brush square, or the
// whole board or floating selection.
#include "drawing/DrawingBoard.h"
#include "drawing/mdlFilter.h"

// A floating selection is the target if there is one, else the board; the brush square works on
// the board itself.
void DrawingBoard::ApplyFilterAt(int Filter, int X, int Y)
{
    PaintSurface *target = &picSelect.surface;
    if (!picSelect.Visible) {
        picPaint_DblClick();
        target = &picPaint.surface;
    }
    if (Filter == 10) {
        mdlFilter::ReplaceFromColor = lblForeColor;
        mdlFilter::ReplaceToColor = lblFillColor;
    }
    reseed();
    const auto random = [this] { return uniform(); };
    if ((X == -1 && Y == -1) || ActiveTool != FilterBrush) {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        mdlFilter::ApplyFilter(Filter, *target, x1, y1, x2, y2, random);
        // With a selection floating, the two XOR frames cancel, but the call also clears
        // SelectionLive, so CommitSelection later stores an undo step.
        DrawSelectionRect();
        if (!picSelect.Visible)
            SetImageBuffer();
        DrawSelectionRect();
    } else {
        const int w = LineWidthIndex;
        // With w = 3, X = -4 ends the square at -1 and is skipped.
        if (X + w >= 0 && Y + w >= 0) {
            int x1 = X - w, y1 = Y - w, x2 = X + w, y2 = Y + w;
            mdlFilter::ApplyFilter(Filter, picPaint.surface, x1, y1, x2, y2, random);
        }
    }
    notify();
}
