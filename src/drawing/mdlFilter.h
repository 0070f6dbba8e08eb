#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class PaintSurface;

// The fourteen pixel filters of the board (9 does nothing).
namespace mdlFilter {

// The colours of the replacement filter (10).
inline quint32 ReplaceFromColor = 0;
inline quint32 ReplaceToColor = 0;

// A copy of a rectangle's pixels taken before a filter writes, indexed from
// (0, 0) up to the rectangle's far corner; packed holds whole colours.
struct Snapshot {
    bool packed = false;
    int width = 0, height = 0;
    std::vector<qint32> values;
    // Outside the copy a read gives what a read outside the image gives.
    qint32 at(int channel, int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return packed || channel == 0 ? -1 : 0;
        return values[(size_t(packed ? 0 : channel) * height + y) * width + x];
    }
};

void SplitRGB(qint64 Colour, int &R, int &G, int &B);
void ReadPixels(const PaintSurface &Pic, Snapshot &S, int &X1, int &Y1, int &X2, int &Y2, bool Packed);
// Bounds are inclusive pixels, or all four -1 for the whole surface. random
// gives uniform numbers in [0, 1) for the diffuse filter.
void ApplyFilter(int Filter, PaintSurface &Pic, int &X1, int &Y1, int &X2, int &Y2,
                 const std::function<double()> &random);

} // namespace mdlFilter
