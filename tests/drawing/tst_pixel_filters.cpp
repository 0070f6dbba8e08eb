// The pixel filters on small surfaces, and how the board applies them.
#include "drawing/DrawingBoard.h"
#include "drawing/mdlFilter.h"

#include <QtTest>

namespace {

quint32 rgb(int r, int g, int b) { return quint32(r) | quint32(g) << 8 | quint32(b) << 16; }

double noRandom() { return 0.5; }

// A whole-surface filter of a uniform surface; the colour at (x, y) after it.
qint64 filtered(int filter, quint32 colour, int x = 5, int y = 5, int size = 20)
{
    PaintSurface s(size, size, colour);
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(filter, s, x1, y1, x2, y2, noRandom);
    return s.GetPixel(x, y);
}

// A 6 x 6 surface whose channels differ from pixel to pixel, by small steps
// and by odd ones, so that every neighbour a filter reads shows in its result.
PaintSurface mixedFixture()
{
    PaintSurface s(6, 6, 0);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            s.SetPixel(x, y, rgb(60 + 3 * x + (x * y) % 5, 120 + ((x + 2 * y) % 4) * 5 - y, 10 + (3 * x + y * y) % 6));
    return s;
}

} // namespace

class TestPixelFilters : public QObject {
    Q_OBJECT
private slots:
    void filtersOnUniformColour_data();
    void filtersOnUniformColour();
    void filtersOnAMixedFixture_data();
    void filtersOnAMixedFixture();
    void strongWaveMovesColumnsBySine();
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
    QTest::newRow("b/w bright red") << 0 << rgb(192, 0, 0) << rgb(255, 255, 255);
    QTest::newRow("soften") << 1 << rgb(100, 100, 100) << rgb(90, 90, 90);
    QTest::newRow("lighten") << 2 << rgb(250, 10, 100) << rgb(255, 42, 132);
    QTest::newRow("darken") << 4 << rgb(10, 200, 32) << rgb(22, 168, 0);
    QTest::newRow("emboss") << 6 << rgb(10, 200, 32) << rgb(128, 128, 128);
    QTest::newRow("channel mix red") << 7 << rgb(255, 0, 0) << rgb(169, 169, 169);
    QTest::newRow("channel mix white") << 7 << rgb(255, 255, 255) << rgb(255, 255, 255);
    QTest::newRow("grey white") << 8 << rgb(255, 255, 255) << rgb(245, 245, 245);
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

void TestPixelFilters::filtersOnAMixedFixture_data()
{
    // Worked out by hand from the filters' formulas on the fixture above.
    // The whole surface runs to one past the last column and row, where a
    // read gives the invalid colour: red -1, green and blue 0.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<quint32>("after");
    QTest::newRow("soften inside") << 1 << QPoint(1, 1) << rgb(58, 113, 11);
    QTest::newRow("soften by the far edge, red 44.5 to 44") << 1 << QPoint(5, 1) << rgb(44, 75, 7);
    QTest::newRow("soften far corner") << 1 << QPoint(5, 5) << rgb(29, 49, 5);
    QTest::newRow("soften leaves the first column") << 1 << QPoint(0, 2) << rgb(60, 118, 14);
    QTest::newRow("soften leaves the first row") << 1 << QPoint(3, 0) << rgb(69, 135, 13);
    QTest::newRow("diffuse (2, 2)") << 5 << QPoint(2, 2) << rgb(66, 118, 11);
    QTest::newRow("diffuse (2, 3)") << 5 << QPoint(2, 3) << rgb(69, 127, 13);
    QTest::newRow("diffuse (3, 2)") << 5 << QPoint(3, 2) << rgb(72, 118, 11);
    QTest::newRow("diffuse (3, 3)") << 5 << QPoint(3, 3) << rgb(70, 122, 14);
    QTest::newRow("diffuse leaves (1, 1)") << 5 << QPoint(1, 1) << rgb(64, 134, 14);
    QTest::newRow("diffuse leaves (4, 4)") << 5 << QPoint(4, 4) << rgb(73, 116, 14);
    QTest::newRow("emboss top left") << 6 << QPoint(0, 0) << rgb(132, 142, 132);
    QTest::newRow("emboss inside") << 6 << QPoint(2, 3) << rgb(132, 142, 126);
    QTest::newRow("emboss last column") << 6 << QPoint(5, 0) << rgb(52, 3, 115);
    QTest::newRow("emboss last row") << 6 << QPoint(0, 5) << rgb(67, 3, 117);
    QTest::newRow("mild sharpen") << 11 << QPoint(1, 1) << rgb(66, 141, 16);
    QTest::newRow("mild sharpen, red 70.5 to 70") << 11 << QPoint(2, 1) << rgb(70, 116, 10);
    QTest::newRow("mild sharpen, red 79.5 to 80") << 11 << QPoint(4, 1) << rgb(80, 126, 10);
    QTest::newRow("mild sharpen leaves the first column") << 11 << QPoint(0, 3) << rgb(60, 127, 13);
    QTest::newRow("strong sharpen, green over 255") << 12 << QPoint(1, 1) << rgb(160, 255, 110);
    QTest::newRow("strong sharpen, negatives made positive") << 12 << QPoint(2, 1) << rgb(188, 25, 37);
    QTest::newRow("strong sharpen far corner") << 12 << QPoint(5, 5) << rgb(123, 255, 14);
}

void TestPixelFilters::filtersOnAMixedFixture()
{
    QFETCH(int, filter);
    QFETCH(QPoint, at);
    QFETCH(quint32, after);
    PaintSurface s = mixedFixture();
    // The diffuse filter's offsets, four to a pixel, columns outside, rows
    // inside: (-2, 2, 0, -1), (1, -2, 0, 2), (-1, 1, 2, -2), (-1, 0, 2, -2).
    const QList<double> sequence{0.0, 0.99, 0.45, 0.25, 0.7, 0.1, 0.5, 0.85,
                                 0.2, 0.6, 0.95, 0.05, 0.39, 0.41, 0.8, 0.15};
    int next = 0;
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(filter, s, x1, y1, x2, y2, [&] { return sequence.value(next++, 0.5); });
    QCOMPARE(s.GetPixel(at.x(), at.y()), qint64(after));
    if (filter == 5)
        QCOMPARE(next, 16);
}

void TestPixelFilters::strongWaveMovesColumnsBySine()
{
    // Column 3 moves down by 512 sin(3) = 72.25, so 72 rows; column 0 stays;
    // columns 1 and 2 move past the bottom and keep their old colours.
    PaintSurface s(4, 80, 0);
    auto colour = [](int x, int y) { return rgb(40 * x + 10, 3 * y, 200 - y); };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 80; ++y)
            s.SetPixel(x, y, colour(x, y));
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::ApplyFilter(3, s, x1, y1, x2, y2, noRandom);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(s.GetPixel(3, 72 + k), qint64(colour(3, k)));
    QCOMPARE(s.GetPixel(3, 71), qint64(colour(3, 71)));
    QCOMPARE(s.GetPixel(3, 0), qint64(colour(3, 0)));
    for (int y : {0, 40, 79}) {
        QCOMPARE(s.GetPixel(0, y), qint64(colour(0, y)));
        QCOMPARE(s.GetPixel(1, y), qint64(colour(1, y)));
    }
}

void TestPixelFilters::smallRegionStepsGently()
{
    PaintSurface s(20, 20, rgb(100, 100, 100));
    int x1 = 4, y1 = 4, x2 = 6, y2 = 6;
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
    QCOMPARE(col.GetPixel(2, 2), qint64(rgb(10, 10, 10)));
    // The gentle wave moves each column by 4 sin(x) rows.
    PaintSurface w(3, 12, rgb(0, 0, 0));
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
    QCOMPARE(b.picSelect.surface.GetPixel(3, 3), qint64(rgb(209, 209, 209)));
    QCOMPARE(b.UndoIndex, qint16(0));
    QVERIFY(!b.SelectionLive);
    // The changed selection is pushed when it is committed.
    b.picPaint_DblClick();
    QCOMPARE(b.UndoIndex, qint16(1));
    QCOMPARE(b.surface().GetPixel(14, 14), qint64(rgb(209, 209, 209)));
    // The frame went with the commit: only the background and the greyed area.
    int other = 0;
    for (int y = 0; y < b.surface().height(); ++y)
        for (int x = 0; x < b.surface().width(); ++x) {
            const qint64 c = b.surface().GetPixel(x, y);
            other += c != qint64(b.boardBackColor()) && c != qint64(rgb(209, 209, 209));
        }
    QCOMPARE(other, 0);
}

QTEST_MAIN(TestPixelFilters)
#include "tst_pixel_filters.moc"
