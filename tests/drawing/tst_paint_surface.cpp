// The raster surface, pixel by pixel: small golden pictures, the XOR pen's
// promise that a figure drawn twice leaves no trace, and the flood fill.
#include "drawing/PaintSurface.h"

#include <QtTest>

namespace {

// Colours hold blue in the high byte and red in the low one, the reverse of QImage's order. This
// back colour is red 201, green 198, blue 255.
constexpr quint32 Back = 0xFFC6C9;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 Blue = 0xFF0000;

// One character a pixel: '.' back colour, 'r' red, 'b' blue, '?' anything else.
QStringList picture(const PaintSurface &s)
{
    // Rows of text make a failed comparison readable. GetPixel's -1 for a point outside equals
    // none of the three colours.
    QStringList rows;
    for (int y = 0; y < s.height(); ++y) {
        QString row;
        for (int x = 0; x < s.width(); ++x) {
            const qint64 c = s.GetPixel(x, y);
            row += c == Back ? QChar('.') : c == Red ? QChar('r') : c == Blue ? QChar('b') : QChar('?');
        }
        rows << row;
    }
    return rows;
}

} // namespace

class TestPaintSurface : public QObject {
    Q_OBJECT
private slots:
    void goldenFigures_data();
    void goldenFigures();
    void xorTwiceRestores_data();
    void xorTwiceRestores();
    void floodFillStopsAtOtherColours();
    void floodFillOfLoneOrHollow();
    void backgroundPictureKeepsDrawing();
    void resizeKeepsDrawing();
};

// The figure number picks the case in goldenFigures, so the two must change together. Each picture
// has five rows of six characters, the size of the surface there.
void TestPaintSurface::goldenFigures_data()
{
    QTest::addColumn<int>("figure");
    QTest::addColumn<QStringList>("expected");
    // A box outlined red and filled blue: outline and interior never overlap.
    QTest::newRow("filled box") << 0 << QStringList{"......", ".rrrr.", ".rbbr.", ".rrrr.", "......"};
    // Both end points belong to a line.
    QTest::newRow("line") << 1 << QStringList{"......", ".rrrr.", "......", "......", "......"};
    // A dotted outline: every other pixel along the path.
    QTest::newRow("dotted line") << 2 << QStringList{"......", "r.r.r.", "......", "......", "......"};
    // A 2-pixel pen covers a 2 x 2 square at each point.
    QTest::newRow("wide dot") << 3 << QStringList{"......", "......", "..rr..", "..rr..", "......"};
    // BoxFilled takes both corners in, x 1 to 3 and y 1 to 2, and uses the pen's red throughout;
    // the blue FillColor does not appear.
    QTest::newRow("pen-coloured box") << 4 << QStringList{"......", ".rrr..", ".rrr..", "......", "......"};
}

void TestPaintSurface::goldenFigures()
{
    QFETCH(int, figure);
    QFETCH(QStringList, expected);
    PaintSurface s(6, 5, Back);
    s.ForeColor = Red;
    s.FillColor = Blue;
    switch (figure) {
    case 0: s.FillStyle = 0; s.Box(1, 1, 4, 3); break;
    case 1: s.Line(1, 1, 4, 1); break;
    // Starts at x = 0, so pixels 0, 2 and 4 are set and 1, 3 and 5 skipped.
    case 2: s.DrawStyle = PaintSurface::Dotted; s.Line(0, 1, 5, 1); break;
    // The square grows right and down from the point: (2, 2) covers x 2 to 3 and y 2 to 3.
    case 3: s.DrawWidth = 2; s.PSet(2, 2); break;
    case 4: s.BoxFilled(1, 1, 3, 2); break;
    }
    QCOMPARE(picture(s), expected);
}

void TestPaintSurface::xorTwiceRestores_data()
{
    QTest::addColumn<int>("figure");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fillStyle");
    // Three widths, two fill styles and six figures make 36 rows.
    for (int w : {1, 2, 5})
        for (int fill : {0, 1}) {
            for (int f = 0; f < 6; ++f)
                QTest::addRow("figure %d width %d fill %d", f, w, fill) << f << w << fill;
        }
}

void TestPaintSurface::xorTwiceRestores()
{
    QFETCH(int, figure);
    QFETCH(int, width);
    QFETCH(int, fillStyle);
    PaintSurface s(60, 50, Back);
    s.ForeColor = Red;
    // Makes the figures cross pixels that are not the back colour, where restoring has to work as
    // well.
    s.Line(0, 0, 59, 49); // something under the figures
    const QImage before = s.Image().copy();
    s.DrawMode = PaintSurface::XorPen;
    s.DrawWidth = width;
    s.FillStyle = fillStyle;
    // On the back colour this pen shows red: 0xFFC6C9 ^ 0x0000FF is 0xFFC636, and 0xFFC6C9 ^
    // 0xFFC636 is 0x0000FF. The same pen once more gives 0xFFC6C9 back.
    s.ForeColor = Back ^ Red;
    s.FillColor = Back ^ Blue;
    auto draw = [&] {
        switch (figure) {
        case 0: s.Line(5, 40, 50, 3); break;
        // The corners are given from bottom right to top left, so the box must cope with either
        // order.
        case 1: s.Box(50, 40, 4, 6); break;
        case 2: s.Circle(30, 25, 18, 0.6); break;
        case 3: s.RoundRect(5, 5, 45, 35, 10, 10); break;
        // The second edge and the closing one cross, so this outline intersects itself.
        case 4: s.Polygon({QPoint(5, 5), QPoint(55, 10), QPoint(10, 45), QPoint(50, 40)}); break;
        case 5: s.PolyBezier({QPoint(2, 2), QPoint(58, 2), QPoint(2, 48), QPoint(58, 48)}); break;
        }
    };
    draw();
    // Without this, a figure that draws nothing at all would pass.
    QVERIFY(s.Image() != before);
    draw();
    QCOMPARE(s.Image(), before);
}

void TestPaintSurface::floodFillStopsAtOtherColours()
{
    PaintSurface s(7, 5, Back);
    s.ForeColor = Red;
    s.Box(1, 0, 5, 4);
    s.FillColor = Blue;
    // Set only after the box is drawn, so that Box leaves its inside in the back colour for the
    // flood fill.
    s.FillStyle = 0;
    // The third argument is the colour to replace. From (3, 2) the fill reaches x 2 to 4 and y 1
    // to 3; columns 0 and 6 have the same colour but lie behind the red wall.
    s.FloodFillSurface(3, 2, Back);
    QCOMPARE(picture(s), (QStringList{".rrrrr.", ".rbbbr.", ".rbbbr.", ".rbbbr.", ".rrrrr."}));
}

void TestPaintSurface::floodFillOfLoneOrHollow()
{
    PaintSurface s(5, 3, Back);
    s.ForeColor = Red;
    s.PSet(2, 1);
    s.FillColor = Blue;
    s.FillStyle = 0;
    s.FloodFillSurface(2, 1, Red);
    QCOMPARE(picture(s), (QStringList{".....", "..b..", "....."}));
    // Filling with the colour already there ends, and a hollow brush paints nothing.
    s.FloodFillSurface(0, 0, Back);
    // Here painted pixels still match the colour being replaced, so a fill that relied on them
    // changing would never end.
    s.FloodFillSurface(0, 0, Blue);
    s.FillStyle = PaintSurface::FillTransparent;
    s.FillColor = Red;
    s.FloodFillSurface(0, 0, Blue);
    QCOMPARE(picture(s), (QStringList{"bbbbb", "bbbbb", "bbbbb"}));
}

void TestPaintSurface::backgroundPictureKeepsDrawing()
{
    PaintSurface s(4, 2, Back);
    s.ForeColor = Red;
    s.PSet(0, 0);
    QImage grid(4, 2, QImage::Format_RGB32);
    // toRgb turns the surface's byte order into the one QImage expects.
    grid.fill(PaintSurface::toRgb(Blue));
    s.setPicture(grid);
    QCOMPARE(picture(s), (QStringList{"rbbb", "bbbb"}));
    // Cls removes the red dot but not the picture; only the empty image below brings the plain
    // back colour back.
    s.Cls();
    QCOMPARE(picture(s), (QStringList{"bbbb", "bbbb"}));
    s.setPicture(QImage());
    QCOMPARE(picture(s), (QStringList{"....", "...."}));
}

void TestPaintSurface::resizeKeepsDrawing()
{
    PaintSurface s(3, 2, Back);
    s.ForeColor = Red;
    s.Line(0, 0, 2, 0);
    s.PSet(1, 1);
    s.resize(4, 3);
    QCOMPARE(picture(s), (QStringList{"rrr.", ".r..", "...."}));
    // After the resize valid x runs from 0 to 3, so x = 4 is outside and gives -1 instead of a
    // colour.
    QCOMPARE(s.GetPixel(4, 0), qint64(-1));
}

QTEST_MAIN(TestPaintSurface)
#include "tst_paint_surface.moc"
