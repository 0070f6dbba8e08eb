/*
 * Changes the colours of a rectangle of a PaintSurface in place, with the effect chosen by number.
 * Effects that need only a pixel's own colour read the surface as they go; those that look at
 * neighbours or move pixels first take a snapshot through ReadPixels, so that pixels already
 * written do not feed into later ones. Results are written by SetPixel, which ignores positions
 * outside the surface, and the view is refreshed once at the end. The corners are inclusive and
 * passed by reference, so a default area is written back to the caller.
 */
#include "drawing/mdlFilter.h"

#include "drawing/PaintSurface.h"

#include "core/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mdlFilter {

namespace {

// Clamps before packing, so callers may pass results out of range: (300, -5, 16) becomes 0x1000FF,
// with red in the low byte.
quint32 rgb(long long r, long long g, long long b)
{
    auto clamp = [](long long v) { return quint32(std::clamp<long long>(v, 0, 255)); };
    return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

} // namespace

// Division truncates towards zero, so the -1 that GetPixel gives outside the surface splits into
// (-1, 0, 0). 0x0080FF gives 255, 128, 0.
void SplitRGB(qint64 Colour, int &R, int &G, int &B)
{
    R = int(Colour % 256);
    G = int((Colour / 256) % 256);
    B = int((Colour / 256) / 256);
}

// A single -1 among the corners selects the whole picture. The snapshot is indexed by surface
// coordinates, not relative to X1 and Y1; places left of or above the rectangle stay zero.
void ReadPixels(const PaintSurface &Pic, Snapshot &S, int &X1, int &Y1, int &X2, int &Y2, bool Packed)
{
    if (X1 == -1 || Y1 == -1 || X2 == -1 || Y2 == -1) {
        X1 = 0;
        Y1 = 0;
        X2 = Pic.width();
        Y2 = Pic.height();
    }
    S.packed = Packed;
    // The corners are inclusive, hence the extra one: a whole picture of 100 x 50 takes 101 x 51
    // entries per plane, the last column and row lying outside the surface.
    S.width = std::max(X2 + 1, 0);
    S.height = std::max(Y2 + 1, 0);
    S.values.assign(size_t(Packed ? 1 : 3) * S.width * S.height, 0);
    const size_t plane = size_t(S.width) * S.height;
    for (int y = std::max(Y1, 0); y <= Y2; ++y)
        for (int x = std::max(X1, 0); x <= X2; ++x) {
            const qint64 c = Pic.GetPixel(x, y);
            const size_t i = size_t(y) * S.width + x;
            if (Packed) {
                S.values[i] = qint32(c);
            } else {
                int r, g, b;
                SplitRGB(c, r, g, b);
                // Unpacked colours lie in three consecutive planes: all reds, then all greens,
                // then all blues.
                S.values[i] = r;
                S.values[plane + i] = g;
                S.values[2 * plane + i] = b;
            }
        }
}

// The random source is called by filter 5 alone and must return values from 0 up to but not
// including 1. An unknown filter number changes no pixel but still refreshes.
void ApplyFilter(int Filter, PaintSurface &Pic, int &X1, int &Y1, int &X2, int &Y2,
                 const std::function<double()> &random)
{
    if (X1 == -1 && Y1 == -1 && X2 == -1 && Y2 == -1) {
        X1 = 0;
        Y1 = 0;
        X2 = Pic.width();
        Y2 = Pic.height();
    }
    // Needs the corners already filled in. It compares the product of the corner differences, so
    // 15 x 17 = 255 is small and 16 x 16 is not; only filters 2 and 4 use it.
    const bool small = qint64(X2 - X1) * (Y2 - Y1) < 256;
    const int mode = Pic.DrawMode;
    Pic.DrawMode = PaintSurface::CopyPen;
    Snapshot S;

    // Live-pixel filters: each pixel from its own colour.
    // Every filter but the diffuse one writes each pixel from its own old
    // value or from the snapshot alone, so rows may go in memory order; the
    // diffuse filter keeps column order for its sequence of random offsets.
    auto live = [&](auto &&f) {
        for (int y = Y1; y <= Y2; ++y)
            for (int x = X1; x <= X2; ++x) {
                const qint64 c = Pic.GetPixel(x, y);
                int r, g, b;
                SplitRGB(c, r, g, b);
                f(x, y, c, r, g, b);
            }
    };
    auto put = [&](int x, int y, quint32 colour) { Pic.SetPixel(x, y, colour); };

    switch (Filter) {
    case 0:
        live([&](int x, int y, qint64, int r, int g, int b) {
            const float t = 192.0f;
            // Black needs all three channels below 192; one channel at 192 is enough for white.
            put(x, y, r < t && g < t && b < t ? 0x000000 : 0xFFFFFF);
        });
        break;
    case 2:
    case 4: {
        const int d = (Filter == 2 ? 1 : -1) * (small ? 2 : 32);
        // A negative result is folded back, not cut off: with a step of -32 a channel of 10
        // becomes 22 and 0 becomes 32. Upwards, 250 + 32 is clamped to 255.
        live([&](int x, int y, qint64, int r, int g, int b) { put(x, y, rgb(std::abs(r + d), std::abs(g + d), std::abs(b + d))); });
        break;
    }
    case 7:
        live([&](int x, int y, qint64, int r, int g, int b) {
            // Each result feeds the next channel, so the order matters. A grey of 64 gives 32,
            // then 12, then 7, and ends as the grey 17.
            const long long r1 = roundHalfEven(std::llabs((long long)(g - b + g + r) * r) / 256.0);
            const long long g1 = roundHalfEven(std::llabs((long long)(b - g + b + r1) * r1) / 256.0);
            const long long b1 = roundHalfEven(std::llabs((long long)(b - g1 + b + r1) * g1) / 256.0);
            int R, G, B;
            // The products can pass 255, so the channels are clamped by packing and splitting
            // before they are averaged.
            SplitRGB(rgb(r1, g1, b1), R, G, B);
            const int v = roundHalfEven((R + G + B) / 3.0);
            put(x, y, rgb(v, v, v));
        });
        break;
    case 8:
        live([&](int x, int y, qint64, int r, int g, int b) {
            const float w = 0.32f;
            // The weights add up to 0.96, so white comes out as 245.
            const int v = roundHalfEven(std::fabs(w * float(g) + w * float(r) + w * float(b)));
            put(x, y, rgb(v, v, v));
        });
        break;
    case 10:
        live([&](int x, int y, qint64 c, int, int, int) {
            if (c == qint64(ReplaceFromColor))
                put(x, y, ReplaceToColor);
        });
        break;
    case 1:
        ReadPixels(Pic, S, X1, Y1, X2, Y2, false);
        for (int y = Y1 + 1; y <= Y2 - 1; ++y)
            for (int x = X1 + 1; x <= X2 - 1; ++x) {
                int v[3];
                for (int k = 0; k < 3; ++k) {
                    int sum = 0;
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            sum += S.at(k, x + dx, y + dy);
                    // Nine samples are divided by ten, so the blur also darkens: an even 200
                    // becomes 180.
                    v[k] = std::abs(roundHalfEven(sum / 10.0));
                }
                put(x, y, rgb(v[0], v[1], v[2]));
            }
        break;
    case 3:
    case 13: {
        ReadPixels(Pic, S, X1, Y1, X2, Y2, true);
        const double amplitude = Filter == 3 ? 512 : 4;
        for (int x = X1; x <= X2; ++x) {
            // Each column slides as a whole by the sine of its x in radians: column 1 moves by 431
            // with amplitude 512 and by 3 with amplitude 4. Places that no pixel lands on keep
            // their old colour.
            const int shift = roundHalfEven(amplitude * std::sin(double(x)));
            for (int y = Y1; y <= Y2; ++y) {
                const qint32 c = S.at(3, x, y);
                // A source outside the image carries no colour to move.
                if (c >= 0)
                    put(x, y + shift, quint32(c));
            }
        }
        break;
    }
    case 5:
        ReadPixels(Pic, S, X1, Y1, X2, Y2, true);
        // The margins match offsets of -2 to 2 and keep every sample inside the rectangle.
        for (int x = X1 + 2; x <= X2 - 3; ++x)
            for (int y = Y1 + 2; y <= Y2 - 3; ++y) {
                auto offset = [&] { return int(std::floor(5 * random() - 2)); };
                // Four draws per pixel, in this order: red is taken from above or below, green
                // from the side, blue from both directions.
                const int a = offset(), b = offset(), c = offset(), d = offset();
                const long long red = std::llabs(S.at(3, x, y + a) % 256);
                const long long green = std::llabs((S.at(3, x + b, y) / 256) % 256);
                const long long blue = std::llabs((S.at(3, x + d, y + c) / 256) / 256);
                put(x, y, rgb(red, green, blue));
            }
        break;
    case 6:
        ReadPixels(Pic, S, X1, Y1, X2, Y2, false);
        for (int y = Y1; y <= Y2 - 1; ++y)
            for (int x = X1; x <= X2 - 1; ++x) {
                int v[3];
                // An even area gives 128, a middle grey. A drop from 200 to 50 gives 22, and a
                // rise from 50 to 200 gives 278, clamped to 255.
                for (int k = 0; k < 3; ++k)
                    v[k] = std::abs(roundHalfEven(S.at(k, x, y) - S.at(k, x + 1, y + 1) - 128));
                put(x, y, rgb(v[0], v[1], v[2]));
            }
        break;
    case 11:
    case 12: {
        ReadPixels(Pic, S, X1, Y1, X2, Y2, false);
        const double factor = Filter == 11 ? 0.5 : 24;
        for (int y = Y1 + 1; y <= Y2; ++y)
            for (int x = X1 + 1; x <= X2; ++x) {
                int v[3];
                for (int k = 0; k < 3; ++k) {
                    const int a = S.at(k, x, y), p = S.at(k, x - 1, y - 1);
                    // Strengthens the difference from the upper left neighbour and leaves even
                    // areas alone: 100 beside 80 becomes 110 with factor 0.5, and 580, clamped to
                    // 255, with 24.
                    v[k] = std::abs(roundHalfEven(a + factor * (a - p)));
                }
                put(x, y, rgb(v[0], v[1], v[2]));
            }
        break;
    }
    default:
        break;
    }
    Pic.DrawMode = mode;
    // SetPixel does not repaint, so this one call shows the whole result.
    Pic.Refresh();
}

} // namespace mdlFilter
