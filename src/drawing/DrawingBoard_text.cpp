// The text box of the Text tool: keys, double click and focus loss.
#include "drawing/DrawingBoard.h"

// The undo step is stored after Print, so it holds the text.
void DrawingBoard::txtText_DblClick()
{
    PaintSurface &s = picPaint.surface;
    s.ForeColor = lblForeColor;
    s.Print(txtText.Left, txtText.Top, txtText.Text, picPaint.Font);
    txtText.Visible = false;
    SetImageBuffer();
    notify();
}

void DrawingBoard::txtText_KeyDown(int, int)
{
    lblTextSizeCaption = txtText.Text + QStringLiteral("M");
    txtText.Height = lblTextSizeHeight;
}

void DrawingBoard::txtText_KeyUp(int KeyCode, int)
{
    // Enter (13) prints the text, while Escape (27) drops it.
    if (KeyCode == 13) {
        txtText_DblClick();
    } else if (KeyCode == 27) {
        txtText.Visible = false;
    } else {
        lblTextSizeCaption = txtText.Text + QStringLiteral("O");
        txtText.Height = lblTextSizeHeight;
    }
    if (!txtText.Visible && focusBoard)
        focusBoard();
    notify();
}

void DrawingBoard::txtText_LostFocus()
{
    // A hidden box was already printed or dropped, so losing focus must not print it again. The
    // "moving" tag excuses one loss of focus, as it is cleared below.
    if (txtText.Visible && txtText.Tag != QStringLiteral("moving"))
        txtText_KeyUp(13, 0);
    txtText.Tag.clear();
}
