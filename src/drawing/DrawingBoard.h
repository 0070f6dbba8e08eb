#pragma once

#include "drawing/PaintSurface.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class BoardTool;
class CommonDialog;

// The drawing board: the surface picPaint, its tools and options, the text
// box, the floating selection, the Bezier handles and the undo ring. The
// windows only forward their events here and show what this holds.
class DrawingBoard {
public:
    enum Tool {
        SelectArea = 0, PickColor, Eraser, Fill, Pencil, LineTool, RectangleTool, EllipseTool, TextTool,
        ArrowTool, AirBrush, RoundedRectangle, PolygonTool, Curve, FilterBrush, Zoom, BrushTool, Hand,
        ToolCount
    };
    enum { LeftButton = 1, RightButton = 2 };
    enum { ShiftKey = 1, CtrlKey = 2 };

    static constexpr quint32 DesignBackColor = 0xFFC6C9;   // RGB(201, 198, 255)
    // The picture behind the board has the size of the whole stage; a
    // narrower layout shows and edits its left part.
    static constexpr int PictureWidth = 747, PictureHeight = 420;

    explicit DrawingBoard(CommonDialog *colorDialog = nullptr);
    ~DrawingBoard();
    DrawingBoard(const DrawingBoard &) = delete;
    DrawingBoard &operator=(const DrawingBoard &) = delete;

    // ---- the board model ----
    int ActiveTool = 0;
    int BrushTip = 0;
    int FilterId = 0;
    qint16 LineWidthIndex = 0;
    qint16 SavedDrawStyle = 0;
    int FillMode = 0;
    qint16 FillStyleValue = 0;
    bool CanvasPressed = false;
    int StartX = 0, StartY = 0;
    int EndX = 0, EndY = 0;
    bool PolygonActive = false;
    QVector<QPoint> PolygonPoints;
    bool DragActive = false;
    int HandleGrabX = 0, HandleGrabY = 0;
    bool SelectionLive = false;
    bool SelectionMoving = false;
    qint16 UndoIndex = 0, UndoNewest = 0, UndoOldest = 0;

    // ---- the surface picPaint and what lies on it ----
    struct Board {
        PaintSurface surface{PictureWidth, PictureHeight, DesignBackColor};
        bool Visible = false;
        int BorderStyle = 0;
        int MousePointer = 0;          // 0 default arrow, 99 custom
        QString MouseIconName;         // file of the custom cursor shown
        std::optional<QCursor> MouseIcon;
        int ScaleMode = 3;             // 3 pixels, 1 twips (while the Hand is held)
        QFont Font;
        int WidthTwips = 11200, HeightTwips = 6300; // outer size, as laid out
        QString PictureName;           // background picture file, empty for none
    } picPaint;

    struct TextBox {
        bool Visible = false;
        int Left = 0, Top = 0;
        int Width = 135, Height = 20;  // pixels
        QString Text;
        QString Tag;
        quint32 BackColor = 0xC0C0C0;
        quint32 ForeColor = 0;
        QFont Font;
    } txtText;
    int lblTextSizeHeight = 16;        // one line of the measuring label's font
    QString lblTextSizeCaption;

    struct Selection {
        bool Visible = false;
        int Left = 0, Top = 0, Width = 0, Height = 0;
        PaintSurface surface{1, 1, 0xFFC0FF}; // RGB(255, 192, 255)
    } picSelect;

    struct Handle {
        double Left = 0, Top = 0;       // board pixels
        double Width = 4, Height = 4;   // 60 x 60 twips
        bool Visible = false;
    };
    std::array<Handle, 4> imgBezier;

    struct UndoSlot {
        QImage Picture;
        QString Tag;
    };
    std::vector<UndoSlot> picBuffer;   // element 0 from the start, the rest on first use

    // ---- the drawing panel's controls ----
    quint32 lblForeColor = 0x000000;
    quint32 lblFillColor = 0xC0FFFF;   // RGB(255, 255, 192)
    static const std::array<quint32, 26> lblColor;
    struct Swatch {
        quint32 FillColor = 0;
        quint32 BorderColor = 0;
    };
    std::array<Swatch, 8> shpDot;
    QPoint lblDot{75, 645};            // twips in the width picker
    std::array<quint32, 3> shpRectBorder{0xFFFFFF, 0, 0};
    int lblFillTop = 300;
    QString Background = QStringLiteral("Blank"); // caption of the background shown

    // ---- public procedures ----
    void DrawPrepare();
    void StartPaointer();
    void SetImageBuffer();
    void DrawSelectionRect();
    void CommitSelection();
    void RedrawPendingShape();

    // ---- event handlers ----
    void optTools_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void optTools_Click(int Index);
    void fraOptDot_MouseDown(int Button, int Shift, double X, double Y);
    void fraOptFill_MouseDown(int Button, int Shift, double X, double Y);
    void lblColor_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void lblForeColor_DblClick();
    void lblFillColor_DblClick();
    void Option1_Click();  // "Grid"
    void Option2_Click();  // "Squares"
    void Option3_Click();  // "XY Axis"
    void Option4_Click();  // "Blank"
    void Command2_Click(); // "Erase All"
    void imgBezier_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void imgBezier_MouseMove(int Index, int Button, int Shift, double X, double Y);
    void imgBezier_MouseUp(int Index, int Button, int Shift, double X, double Y);

    void picPaint_MouseDown(int Button, int Shift, double X, double Y);
    void picPaint_MouseMove(int Button, int Shift, double X, double Y);
    void picPaint_MouseUp(int Button, int Shift, double X, double Y);
    void picPaint_DblClick();
    void picPaint_KeyUp(int KeyCode, int Shift);

    void txtText_DblClick();
    void txtText_KeyDown(int KeyCode, int Shift);
    void txtText_KeyUp(int KeyCode, int Shift);
    void txtText_LostFocus();

    void picSelect_MouseDown(int Button, int Shift, double X, double Y);
    void picSelect_MouseMove(int Button, int Shift, double X, double Y);
    void picSelect_MouseUp(int Button, int Shift, double X, double Y);

    // ---- drawing procedures ----
    void SprayAirbrush(qint16 X, qint16 Y, qint16 Size);
    void DrawArrow(int x1, int y1, int x2, int y2);
    void StampBrush(int Tip, double X, double Y);
    void DrawBezierCurve(bool Init, bool Final, double X, double Y);
    void DrawPolygonShape(bool Finish, bool LastOnly);
    void ConstrainEndPoint(double X, double Y, int Shift, bool SnapAllowed);
    void ApplyFilterAt(int Filter, int X, int Y);

    // The board's outer size in twips as the layout gives it; the shown part
    // of the picture follows (a single-line border takes one pixel on each
    // side), and what lies beyond it is kept.
    void setBoardSize(int widthTwips, int heightTwips);

    // Pending work (a polygon, a curve, a selection from its first band to its
    // commit) draws within the widest part of the picture the board has shown
    // since the work began: a narrower layout does not cut it short, and what
    // lies beyond the part shown meanwhile stays as the presenter left it.
    void beginPendingWork();
    QRect pendingArea() const { return m_pendingArea; }

    PaintSurface &surface() { return picPaint.surface; }
    quint32 drawingColor() const { return lblForeColor; }
    quint32 fillColor() const { return lblFillColor; }
    quint32 boardBackColor() const { return picPaint.surface.BackColor(); }

    // What the windows act on: keyboard focus and a repaint of everything.
    std::function<void()> focusBoard;
    std::function<void()> focusTextBox;
    std::function<void()> changed;

    // Seeds the spray and the diffuse filter from the system timer; tests may
    // replace it with a fixed seed.
    std::function<unsigned()> seedSource;
    std::mt19937 &random() { return m_random; }
    double uniform();
    void reseed();

    // Loads a cursor of the program folder onto the board; a file that does
    // not load leaves the cursor shown as it was.
    void showCursor(const QString &name);

private:
    void SetToolCursor();
    void setBackground(const QString &caption, const QString &name);
    void notify();
    // Draws the shown previews of pending work (polygon edges, the curve, the
    // selection frame) once more within `strip`, an area just revealed, so
    // that their later toggles take them away there too.
    void previewPendingWorkIn(const QRect &strip);
    // The floating selection's frame, drawn or taken away in its own pen.
    void toggleSelectionFrame();

    friend class BoardTool;
    std::array<std::unique_ptr<BoardTool>, ToolCount> m_tools;
    CommonDialog *m_cdlColor;
    std::mt19937 m_random;
    unsigned m_lastSeed = 0;
    quint32 m_replaceFrom = 0, m_replaceTo = 0;
    QRect m_pendingArea;

};
