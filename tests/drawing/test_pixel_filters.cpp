// The pixel filters on small surfaces, and how the board applies them.
#include "drawing/DrawingBoard.h"
#include "drawing/mdlFilter.h"

#include <QtTest>

namespace {

// Red goes in the lowest byte and blue in the third, so rgb(255, 0, 0) is 0x0000FF. Each part must
// lie in 0 to 255, or it spills into the next byte.
quint32 rgb(int r, int g, int b) { return quint32(r) | quint32(g) << 8 | quint32(b) << 16; }

// A constant in place of the filters' random source, so that a result cannot change from run to
// run.
double noRandom() { return 0.5; }

// A whole-surface filter of a uniform surface; the colour at (x, y) after it.
qint64 filtered(int filter, quint32 colour, int x = 5, int y = 5, int size = 20)
{
    PaintSurface s(size, size, colour);
    // Four times -1 asks for the whole surface; real corners, as in smallRegionStepsGently, limit
    // the filter to a region.
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(filter, s, x1, y1, x2, y2, noRandom);
    return s.GetPixel(x, y);
}

} // namespace

class TestPixelFilters : public QObject {
    Q_OBJECT
private slots:
    void filtersOnUniformColour_data();
    void filtersOnUniformColour();
    void smallRegionStepsGently();
    void snapshotFiltersReadTheOldPixels();
    void replacementAndNoOps();
    void boardAppliesFilters();
    void floatingSelectionTakesTheFilter();
};

void TestPixelFilters::filtersOnUniformColour_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<quint32>("before");
    QTest::addColumn<quint32>("after");
    QTest::newRow("b/w dark") << 0 << rgb(191, 191, 191) << rgb(0, 0, 0);
    // One channel at 192 is enough for white though the average is only 64, while 191 in all three
    // stays black: the sum does not decide.
    QTest::newRow("b/w bright red") << 0 << rgb(192, 0, 0) << rgb(255, 255, 255);
    QTest::newRow("soften") << 1 << rgb(100, 100, 100) << rgb(90, 90, 90);
    // Each channel gains 32 and stops at 255: 250 + 32 = 282 gives 255, 10 gives 42 and 100 gives
    // 132.
    QTest::newRow("lighten") << 2 << rgb(250, 10, 100) << rgb(255, 42, 132);
    // Darkening takes 32 off and drops the sign instead of stopping at 0: 10 - 32 = -22 gives 22.
    QTest::newRow("darken") << 4 << rgb(10, 200, 32) << rgb(22, 168, 0);
    QTest::newRow("emboss") << 6 << rgb(10, 200, 32) << rgb(128, 128, 128);
    QTest::newRow("channel mix red") << 7 << rgb(255, 0, 0) << rgb(169, 169, 169);
    QTest::newRow("channel mix white") << 7 << rgb(255, 255, 255) << rgb(255, 255, 255);
    QTest::newRow("grey white") << 8 << rgb(255, 255, 255) << rgb(245, 245, 245);
    // This is no plain average, which would give 20 here and 255 for white.
    QTest::newRow("grey") << 8 << rgb(10, 20, 30) << rgb(19, 19, 19);
    QTest::newRow("none") << 9 << rgb(10, 20, 30) << rgb(10, 20, 30);
    QTest::newRow("negative") << -3 << rgb(10, 20, 30) << rgb(10, 20, 30);
    QTest::newRow("past the last") << 14 << rgb(10, 20, 30) << rgb(10, 20, 30);
    QTest::newRow("mild sharpen") << 11 << rgb(10, 20, 30) << rgb(10, 20, 30);
    QTest::newRow("diffuse uniform") << 5 << rgb(10, 20, 30) << rgb(10, 20, 30);
}

void TestPixelFilters::filtersOnUniformColour()
{
    QFETCH(int, filter);
    QFETCH(quint32, before);
    QFETCH(quint32, after);
    QCOMPARE(filtered(filter, before), qint64(after));
}

void TestPixelFilters::smallRegionStepsGently()
{
    PaintSurface s(20, 20, rgb(100, 100, 100));
    int x1 = 4, y1 = 4, x2 = 6, y2 = 6;
    // With a region of this size filter 2 adds 2 per channel instead of the 32 it adds to a whole
    // surface: 100 gives 102. Columns 3 and 7 lie just outside and keep 100.
    mdlFilter::ApplyFilter(2, s, x1, y1, x2, y2, noRandom);
    QCOMPARE(s.GetPixel(5, 5), qint64(rgb(102, 102, 102)));
    QCOMPARE(s.GetPixel(3, 5), qint64(rgb(100, 100, 100)));
    QCOMPARE(s.GetPixel(7, 7), qint64(rgb(100, 100, 100)));
    // The border of a soften is not written.
    PaintSurface t(5, 5, rgb(100, 100, 100));
    int a = -1, b = -1, c = -1, d = -1;
    mdlFilter::ApplyFilter(1, t, a, b, c, d, noRandom);
    QCOMPARE(t.GetPixel(0, 2), qint64(rgb(100, 100, 100)));
}

void TestPixelFilters::snapshotFiltersReadTheOldPixels()
{
    // Sharpen reads the upper-left neighbour as it was before the filter.
    PaintSurface col(3, 3, rgb(10, 10, 10));
    col.SetPixel(0, 0, rgb(20, 20, 20));
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(12, col, x1, y1, x2, y2, noRandom);
    // a = 10, p = 20: |10 + 24 * (10 - 20)| = 230; the next one sees p = 10 (old), not 230.
    QCOMPARE(col.GetPixel(1, 1), qint64(rgb(230, 230, 230)));
    // Its upper-left neighbour was 10, so |10 + 24 * (10 - 10)| = 10. Reading the fresh 230 at (1,
    // 1) would give a quite different value.
    QCOMPARE(col.GetPixel(2, 2), qint64(rgb(10, 10, 10)));
    // The gentle wave moves each column by 4 sin(x) rows.
    PaintSurface w(3, 12, rgb(0, 0, 0));
    // 4 sin(1) is about 3.37, which counts as 3 rows, so the red pixel of column 1 goes from row 4
    // to row 7.
    w.SetPixel(1, 4, rgb(255, 0, 0));
    x1 = y1 = x2 = y2 = -1;
    mdlFilter::ApplyFilter(13, w, x1, y1, x2, y2, noRandom);
    QCOMPARE(w.GetPixel(1, 7), qint64(rgb(255, 0, 0)));
}

void TestPixelFilters::replacementAndNoOps()
{
    PaintSurface s(3, 1, rgb(1, 2, 3));
    s.SetPixel(1, 0, rgb(9, 9, 9));
    mdlFilter::ReplaceFromColor = rgb(9, 9, 9);
    mdlFilter::ReplaceToColor = rgb(0, 255, 0);
    // Under the XOR pen, writing green over 9, 9, 9 would give 9, 246, 9. The exact green expected
    // below needs a plain write, and the mode must be back afterwards.
    s.DrawMode = PaintSurface::XorPen;
    int refreshed = 0;
    s.onRefresh = [&] { ++refreshed; };
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(10, s, x1, y1, x2, y2, noRandom);
    QCOMPARE(s.GetPixel(1, 0), qint64(rgb(0, 255, 0)));
    QCOMPARE(s.GetPixel(0, 0), qint64(rgb(1, 2, 3)));
    QCOMPARE(s.DrawMode, int(PaintSurface::XorPen));
    QCOMPARE(refreshed, 1);
}

void TestPixelFilters::boardAppliesFilters()
{
    DrawingBoard b;
    b.setBoardSize(1500, 1200);
    b.DrawPrepare();
    b.optTools_MouseDown(DrawingBoard::FilterBrush, 1, 0, 0, 0);
    const quint32 back = b.boardBackColor();
    // The brush square, 3 x 3 at width index 1, lightens by 2 and pushes nothing.
    b.picPaint_MouseDown(1, 0, 10, 10);
    QCOMPARE(b.surface().GetPixel(11, 11), qint64(rgb(203, 200, 255)));
    int lit = 0;
    for (int y = 0; y < b.surface().height(); ++y)
        for (int x = 0; x < b.surface().width(); ++x)
            lit += b.surface().GetPixel(x, y) != qint64(back);
    QCOMPARE(lit, 9);
    QCOMPARE(b.UndoIndex, qint16(0));
    // A square wholly left of the board does nothing.
    const QImage before = b.surface().Image().copy();
    b.ApplyFilterAt(2, -5, 10);
    QCOMPARE(b.surface().Image(), before);
    // At exactly (-1, -1) the whole board is filtered and pushed.
    b.ApplyFilterAt(2, -1, -1);
    QCOMPARE(b.UndoIndex, qint16(1));
    // The full step of 32 this time: red 0xC9 becomes 0xE9, green 0xC6 becomes 0xE6, and blue
    // stops at 0xFF.
    QCOMPARE(b.surface().GetPixel(50, 50), qint64(0xFFE6E9));
}

void TestPixelFilters::floatingSelectionTakesTheFilter()
{
    DrawingBoard b;
    b.setBoardSize(1500, 1200);
    b.DrawPrepare();
    b.optTools_MouseDown(DrawingBoard::SelectArea, 1, 0, 0, 0);
    b.picPaint_MouseDown(1, 0, 10, 10);
    b.picPaint_MouseMove(1, 0, 40, 30);
    b.picPaint_MouseUp(1, 0, 40, 30);
    QVERIFY(b.picSelect.Visible);
    const QImage board = b.surface().Image().copy();
    b.ApplyFilterAt(8, 5, 5); // not the Filter Brush: the whole target
    QCOMPARE(b.surface().Image(), board);
    // The lift begins one pixel inside the frame, at (11, 11), so (3, 3) here is the board's (14,
    // 14) checked after the commit.
    QCOMPARE(b.picSelect.surface.GetPixel(3, 3), qint64(rgb(209, 209, 209)));
    QCOMPARE(b.UndoIndex, qint16(0));
    // A lift sets this flag and the filter clears it, so the selection no longer counts as an
    // unchanged copy of the board.
    QVERIFY(!b.SelectionLive);
    // The changed selection is pushed when it is committed.
    b.picPaint_DblClick();
    QCOMPARE(b.UndoIndex, qint16(1));
    QCOMPARE(b.surface().GetPixel(14, 14), qint64(rgb(209, 209, 209)));
}

QTEST_MAIN(TestPixelFilters)
#include "test_pixel_filters.moc"
