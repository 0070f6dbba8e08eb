/*
 * Runs the drawing board: the pickers set the tool, pen, fill and colours, and mouse events on the
 * board go to the tool object that ActiveTool selects. Work that is still pending, such as a
 * polygon, a curve or a selection frame, is drawn so that drawing it again takes it away. Code
 * that changes its look therefore redraws it once before the change and once after, and the two
 * calls must stay paired. The handlers end by calling notify so that the display can follow.
 */
#include "drawing/DrawingBoard.h"

#include "drawing/BoardTool.h"

#include "core/ProgramFolder.h"
#include "core/Units.h"
#include "platform/widgets/CursorFile.h"
#include "platform/widgets/CommonDialog.h"

#include <QRegion>

#include <chrono>

const std::array<quint32, 26> DrawingBoard::lblColor = {
    0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000,
    0x00C000, 0x808000, 0xFFFF00, 0x800000, 0xC00000, 0x800080, 0xFF00FF, 0x004040, 0xC0FFFF,
    0x004000, 0x80FF80, 0xFF8080, 0xFFFFC0, 0x400040, 0xFF80FF, 0x004080, 0x0080FF,
};

namespace {
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Black = 0x000000;
} // namespace

DrawingBoard::DrawingBoard(CommonDialog *colorDialog)
    : m_cdlColor(colorDialog)
{
    // The direct tools are asked first, and an id they return nothing for goes to the shape tools.
    // The event methods use m_tools without a null test, so one of the two must supply a tool for
    // every id below ToolCount.
    for (int id = 0; id < ToolCount; ++id) {
        m_tools[id] = makeDirectTool(id);
        if (!m_tools[id])
            m_tools[id] = makeShapeTool(id);
    }
    picBuffer.resize(1);
    m_pendingArea = picPaint.surface.shownRect();
    txtText.Font = QFont(QStringLiteral("Verdana"));
    txtText.Font.setPointSizeF(14.25);
    // The design's width picker: swatch 4 lit, the marker on its cell.
    shpDot[4].FillColor = White;
    // The clock is cut into steps of 16 ms, so calls close together get the same seed: 1600 ms and
    // 1615 ms both give 100.
    seedSource = [] {
        return unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count() / 16);
    };
}

DrawingBoard::~DrawingBoard() = default;

void DrawingBoard::notify()
{
    // The callback is optional; with none set, the board still works and tells nobody.
    if (changed)
        changed();
}

void DrawingBoard::setBoardSize(int widthTwips, int heightTwips)
{
    picPaint.WidthTwips = widthTwips;
    picPaint.HeightTwips = heightTwips;
    // The border takes one pixel on each side: 9000 twips are 600 pixels, of which 598 are left
    // for drawing.
    const int border = picPaint.BorderStyle == 1 ? 2 : 0;
    PaintSurface &s = picPaint.surface;
    s.setShownSize(twipsToPixels(widthTwips) - border, twipsToPixels(heightTwips) - border);
    // m_pendingArea is the largest area the pending work has been drawn in so far. Only strips
    // beyond it get a preview, because drawing twice in one place would erase it. A board that
    // grows from 400 to 500 pixels, shrinks back and grows again gets the new strip drawn once.
    const QRect widest = m_pendingArea.united(s.shownRect());
    const QRegion revealed = QRegion(widest).subtracted(m_pendingArea);
    m_pendingArea = widest;
    for (const QRect &strip : revealed)
        previewPendingWorkIn(strip);
}

void DrawingBoard::beginPendingWork()
{
    // New work is drawn only in what is shown now. Without this reset, a larger area left from
    // earlier work would count as drawn, and its strip would stay empty when the board grows.
    m_pendingArea = picPaint.surface.shownRect();
}

void DrawingBoard::previewPendingWorkIn(const QRect &strip)
{
    const PaintSurface::DrawArea area(picPaint.surface, strip);
    if (PolygonActive)
        DrawPolygonShape(false, false);
    if (imgBezier[0].Visible)
        DrawBezierCurve(false, false, 0, 0);
    if (picSelect.Visible && !SelectionMoving)
        toggleSelectionFrame();
}

// ---- preparation ----

void DrawingBoard::DrawPrepare()
{
    picPaint.MousePointer = 99;
    showCursor(QStringLiteral("draw.cur"));
    StartPaointer();
    for (Swatch &s : shpDot)
        s = {Black, Black};
    // This must follow StartPaointer, which sets the index to 0. Index 1 is row 0, column 1 of the
    // picker, hence the marker at 325, 150, and a press then draws with a pen 2 wide.
    LineWidthIndex = 1;
    shpDot[LineWidthIndex] = {White, White};
    // The marker frames the chosen cell, as the picker itself shows it.
    lblDot = QPoint(325, 150);
    notify();
}

void DrawingBoard::StartPaointer()
{
    FilterId = 2;
    ActiveTool = Pencil;
    BrushTip = 0;
    LineWidthIndex = 0;
    FillStyleValue = 0;
    FillMode = 0;
    // Adding the border shrinks the drawing area although the outer size stays the same, so the
    // size is applied again.
    if (picPaint.BorderStyle != 1) {
        picPaint.BorderStyle = 1;
        setBoardSize(picPaint.WidthTwips, picPaint.HeightTwips);
    }
    picPaint.Font = txtText.Font;
}

// ---- tools and cursors ----

void DrawingBoard::optTools_MouseDown(int Index, int Button, int, double, double)
{
    if (Button != LeftButton || Index < 0 || Index >= ToolCount)
        return;
    // Pending work is finished while ActiveTool still names the old tool, since the call goes to
    // the tool that is active at that moment.
    picPaint_DblClick();
    ActiveTool = Index;
    notify();
}

void DrawingBoard::optTools_Click(int)
{
    picPaint.Visible = true;
    // The tool was set by the mouse press before this click, so ActiveTool is already the new one.
    // A floating selection is kept only when that is the selection tool.
    if (ActiveTool != SelectArea)
        CommitSelection();
    SetToolCursor();
    if (focusBoard)
        focusBoard();
    notify();
}

void DrawingBoard::SetToolCursor()
{
    // Indexed by tool id, so the order must match the ids. A null entry gives pointer 0 in place
    // of a cursor file.
    static const char *const files[ToolCount] = {
        nullptr, "pick.cur", "eraser.cur", "fill.cur", "draw.cur", "cross.cur", "cross.cur", "cross.cur", "text.cur",
        "cross.cur", "airbrush.cur", "cross.cur", "cross.cur", nullptr, "filter.cur", "zoom.cur", "brush.cur",
        "handflat.cur"};
    picPaint.MousePointer = 99;
    const char *file = ActiveTool >= 0 && ActiveTool < ToolCount ? files[ActiveTool] : nullptr;
    if (!file) {
        picPaint.MousePointer = 0;
        return;
    }
    showCursor(QString::fromLatin1(file));
}

void DrawingBoard::showCursor(const QString &name)
{
    // When the cursor can't be had, the previous icon and its name stay together.
    if (std::optional<QCursor> cursor = programCursor(name)) {
        picPaint.MouseIcon = cursor;
        picPaint.MouseIconName = name;
    }
}

// ---- width and fill pickers ----

void DrawingBoard::fraOptDot_MouseDown(int Button, int, double X, double Y)
{
    for (Swatch &s : shpDot)
        s = {Black, Black};
    if (Button != LeftButton) {
        notify();
        return;
    }
    int row = -1, column = -1;
    // Cells are 250 high and wide, two to a row. A press at X 400, Y 700 falls in row 2, column 1:
    // the marker goes to 325, 650, the index becomes 5 and the pen 6 wide.
    for (int r = 0; r < 4; ++r)
        if (Y >= 150 + 250 * r && Y < 400 + 250 * r)
            row = r;
    if (X >= 75 && X < 325)
        column = 0;
    else if (X >= 325 && X < 575)
        column = 1;
    // A press between the cells keeps the chosen width and the marker where
    // they are, so the marker always frames the chosen swatch.
    if (row >= 0 && column >= 0) {
        lblDot = QPoint(75 + 250 * column, 150 + 250 * row);
        LineWidthIndex = qint16(2 * row + column);
    }
    shpDot[LineWidthIndex] = {White, White};
    // The pending shape has to be taken away with the old width; with the new one already set, its
    // outline would not cover the old one.
    RedrawPendingShape();
    picPaint.surface.DrawWidth = LineWidthIndex + 1;
    RedrawPendingShape();
    notify();
}

void DrawingBoard::fraOptFill_MouseDown(int Button, int, double, double Y)
{
    if (Button != LeftButton)
        return;
    // The three bands have gaps between them: a press at Y 440 belongs to none and leaves the fill
    // mode alone.
    int mode = -1;
    if (Y >= 125 && Y < 425)
        mode = 0;
    else if (Y >= 450 && Y < 750)
        mode = 1;
    else if (Y >= 775 && Y < 1075)
        mode = 2;
    if (mode < 0)
        return;
    for (int i = 0; i < 3; ++i)
        shpRectBorder[i] = i == mode ? White : Black;
    static const int tops[3] = {300, 580, 900};
    lblFillTop = tops[mode];
    FillMode = mode;
    notify();
}

// ---- colours ----

void DrawingBoard::lblColor_MouseDown(int Index, int Button, int, double, double)
{
    if (Index < 0 || Index >= int(lblColor.size()))
        return;
    if (Button == LeftButton) {
        RedrawPendingShape();
        lblForeColor = lblColor[Index];
        picPaint.surface.DrawMode = PaintSurface::XorPen;
        // The XOR pen needs the colour combined with the background to show as chosen. On
        // 0xFFFFFF, choosing 0x0000FF gives a pen of 0xFFFF00: drawn once it shows 0x0000FF, drawn
        // again it restores 0xFFFFFF. Over other colours the preview looks different.
        picPaint.surface.ForeColor = boardBackColor() ^ lblForeColor;
        RedrawPendingShape();
    } else if (Button == RightButton) {
        // The pending outline doesn't use the fill colour, so no redraw is needed here.
        lblFillColor = lblColor[Index];
    }
    notify();
}

void DrawingBoard::lblForeColor_DblClick()
{
    if (!m_cdlColor)
        return;
    m_cdlColor->ShowColor();
    // The shape is lifted only once the dialog has returned, so it stays on the board while a
    // colour is picked. The mask below keeps the 24 colour bits, the same range as the palette.
    RedrawPendingShape();
    lblForeColor = m_cdlColor->Color & 0xFFFFFF;
    picPaint.surface.DrawMode = PaintSurface::XorPen;
    picPaint.surface.ForeColor = boardBackColor() ^ lblForeColor;
    RedrawPendingShape();
    notify();
}

void DrawingBoard::lblFillColor_DblClick()
{
    if (!m_cdlColor)
        return;
    m_cdlColor->ShowColor();
    lblFillColor = m_cdlColor->Color & 0xFFFFFF;
    notify();
}

// ---- backgrounds and erase ----

void DrawingBoard::setBackground(const QString &caption, const QString &name)
{
    // An empty name leaves the picture null, and that is how the blank background is set.
    QImage picture;
    if (!name.isEmpty()) {
        picture = QImage(programFile(name));
        // A picture that does not load leaves the board as it is.
        if (picture.isNull())
            return;
    }
    // The frame of a floating selection is lifted off and laid on the new
    // background, so that its commit leaves no dot of the old one.
    DrawSelectionRect();
    picPaint.surface.setPicture(picture);
    DrawSelectionRect();
    picPaint.PictureName = name;
    Background = caption;
    notify();
}

void DrawingBoard::Option1_Click() { setBackground(QStringLiteral("Grid"), QStringLiteral("grid.gif")); }
void DrawingBoard::Option2_Click() { setBackground(QStringLiteral("Squares"), QStringLiteral("squares.jpg")); }
void DrawingBoard::Option3_Click() { setBackground(QStringLiteral("XY Axis"), QStringLiteral("xy.gif")); }
void DrawingBoard::Option4_Click() { setBackground(QStringLiteral("Blank"), QString()); }

void DrawingBoard::Command2_Click()
{
    picPaint.surface.Cls();
    // A floating selection stays, and its frame shows on the erased board:
    // the commit takes the frame away and pushes the changed board.
    DrawSelectionRect();
    notify();
}

// ---- Bezier handles ----

void DrawingBoard::imgBezier_MouseDown(int, int, int, double X, double Y)
{
    HandleGrabX = roundHalfEven(X);
    HandleGrabY = roundHalfEven(Y);
    DragActive = true;
}

void DrawingBoard::imgBezier_MouseMove(int Index, int, int, double X, double Y)
{
    if (!DragActive || Index < 0 || Index > 3)
        return;
    // The curve is taken away at the old handle position, then drawn at the new one; both calls
    // need the same pen.
    DrawBezierCurve(false, false, 0, 0);
    picPaint.ScaleMode = 1;
    // The grab point is not updated during the drag, so X and Y must be measured from the handle
    // itself. Grabbed at 40 with the pointer now at 55, the handle moves by 15, and the pointer is
    // at 40 in it again.
    imgBezier[Index].Top += Y - HandleGrabY;
    imgBezier[Index].Left += X - HandleGrabX;
    DrawBezierCurve(false, false, 0, 0);
    notify();
}

void DrawingBoard::imgBezier_MouseUp(int, int, int, double, double)
{
    DragActive = false;
    picPaint.ScaleMode = 3;
}

// ---- the board's event frame ----

void DrawingBoard::picPaint_MouseDown(int Button, int Shift, double X, double Y)
{
    PaintSurface &s = picPaint.surface;
    if (Button == LeftButton) {
        CanvasPressed = true;
        StartX = roundHalfEven(X);
        StartY = roundHalfEven(Y);
        // The pen belongs to the surface and is shared by the tools, so both branches set style
        // and width at each press; otherwise the dotted frame pen would carry over to the next
        // tool.
        if (ActiveTool == SelectArea) {
            s.DrawStyle = PaintSurface::Dotted;
            s.DrawWidth = 1;
        } else {
            s.DrawStyle = SavedDrawStyle;
            s.DrawWidth = LineWidthIndex + 1;
        }
        if (ActiveTool >= 0 && ActiveTool < ToolCount)
            m_tools[ActiveTool]->press(*this, Shift, X, Y);
    } else if (Button == RightButton && ActiveTool == PickColor) {
        const qint64 c = s.Point(roundHalfEven(X), roundHalfEven(Y));
        // A negative result is no colour, and the fill colour then stays.
        if (c >= 0)
            lblFillColor = quint32(c);
    }
    notify();
}

void DrawingBoard::picPaint_MouseMove(int Button, int Shift, double X, double Y)
{
    // A move counts only after a press that began on the board.
    if (Button != LeftButton || !CanvasPressed || ActiveTool < 0 || ActiveTool >= ToolCount)
        return;
    m_tools[ActiveTool]->drag(*this, Shift, X, Y);
    notify();
}

void DrawingBoard::picPaint_MouseUp(int Button, int Shift, double X, double Y)
{
    if (Button != LeftButton || !CanvasPressed || ActiveTool < 0 || ActiveTool >= ToolCount)
        return;
    EndX = roundHalfEven(X);
    EndY = roundHalfEven(Y);
    // The tool is taken before its release runs, so the same one answers pushesOnRelease
    // afterwards.
    BoardTool &tool = *m_tools[ActiveTool];
    tool.release(*this, Shift, X, Y);
    // With Ctrl alone held, the stroke stays open: the board still counts as pressed and nothing
    // goes onto the undo ring, so the parts up to the next plain release form one undo step. Ctrl
    // with another modifier is a different value and closes the stroke.
    if (Shift != CtrlKey) {
        CanvasPressed = false;
        if (tool.pushesOnRelease())
            SetImageBuffer();
    }
    notify();
}

void DrawingBoard::picPaint_DblClick()
{
    if (ActiveTool >= 0 && ActiveTool < ToolCount)
        m_tools[ActiveTool]->finish(*this);
    notify();
}

void DrawingBoard::picPaint_KeyUp(int KeyCode, int)
{
    // Key code 13 is Enter, which ends pending work just as a double click does.
    if (KeyCode == 13)
        picPaint_DblClick();
}

// ---- random numbers for the spray and the diffuse filter ----

void DrawingBoard::reseed()
{
    // A seedSource that returns a fixed value seeds once and then lets the numbers run on, which
    // makes a run repeatable without repeating the same numbers at each call.
    const unsigned seed = seedSource ? seedSource() : 0;
    // An unchanged timer value leaves the sequence running.
    if (seed != m_lastSeed) {
        m_lastSeed = seed;
        m_random.seed(seed);
    }
}

double DrawingBoard::uniform()
{
    // The result runs from 0 up to, but not including, 1. The distribution keeps nothing between
    // calls; the sequence lives in m_random.
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}
