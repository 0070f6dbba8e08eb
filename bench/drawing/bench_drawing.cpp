// Medians in milliseconds of the board's heavy operations at its full size.
#include "drawing/DrawingBoard.h"
#include "drawing/mdlFilter.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times flood fills, the picture filters and the dragging of a rectangle, and prints one median
// per line. Each measurement passes median two callbacks: the first restores the board and is not
// timed, the second is. The fills and filters share one PaintSurface, so that reset is what keeps
// one run's result out of the next.
constexpr int Width = 747, Height = 420;

double median(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With an even number of runs this is the upper of the two middle values: of 4 sorted times,
    // the third.
    return ms[ms.size() / 2];
}

// A board with some strokes across it, as after a few minutes of drawing.
void scribble(PaintSurface &s)
{
    s.Cls();
    s.DrawMode = PaintSurface::CopyPen;
    s.DrawWidth = 3;
    s.ForeColor = 0x000000;
    // The strokes follow from i alone, so each run gets the same picture; i = 1 draws from (37,
    // 53) to (291, 129).
    for (int i = 0; i < 40; ++i)
        s.Line((i * 37) % Width, (i * 53) % Height, (i * 91 + 200) % Width, (i * 29 + 100) % Height);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    PaintSurface s(Width, Height, DrawingBoard::DesignBackColor);
    std::printf("board %d x %d, median of %d runs\n", Width, Height, runs);

    std::printf("%-28s %8.2f ms\n", "flood fill, blank board", median(runs, [&] { s.Cls(); }, [&] {
        s.FillStyle = 0;
        s.FillColor = 0x00FF00;
        s.FloodFillSurface(10, 10, DrawingBoard::DesignBackColor);
    }));
    std::printf("%-28s %8.2f ms\n", "flood fill, scribbled board", median(runs, [&] { scribble(s); }, [&] {
        s.FillStyle = 0;
        s.FillColor = 0x00FF00;
        // The colour is read back from the start pixel because the first stroke begins at (0, 0)
        // and may cover it.
        s.FloodFillSurface(0, 1, quint32(s.GetPixel(0, 1)));
    }));
    // Indexed by filter number, so the order and the count of 14 must match the loop below.
    static const char *const names[14] = {"black and white", "soften", "lighten", "strong wave", "darken",
                                          "diffuse", "emboss", "channel mix", "grey", "none",
                                          "colour replacement", "mild sharpen", "strong sharpen", "gentle wave"};
    for (int f = 0; f < 14; ++f) {
        char label[64];
        std::snprintf(label, sizeof label, "filter %d %s", f, names[f]);
        std::printf("%-28s %8.2f ms\n", label, median(runs, [&] { scribble(s); }, [&] {
            int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
            mdlFilter::ApplyFilter(f, s, x1, y1, x2, y2, [] { return 0.5; });
        }));
    }
    DrawingBoard board;
    // At 15 units to the pixel this is 747 x 420, the same as Width and Height.
    board.setBoardSize(11205, 6300);
    board.DrawPrepare();
    std::printf("%-28s %8.2f ms\n", "rectangle band, 100 steps", median(runs, [&] { board.Command2_Click(); }, [&] {
        board.optTools_MouseDown(DrawingBoard::RectangleTool, 1, 0, 0, 0);
        board.picPaint_MouseDown(1, 0, 10, 10);
        // The last step, i = 99, reaches (713, 411), still inside the board.
        for (int i = 0; i < 100; ++i)
            board.picPaint_MouseMove(1, 0, 20 + 7 * i, 15 + 4 * i);
        board.picPaint_MouseUp(1, 0, 720, 410);
    }));
    return 0;
}
