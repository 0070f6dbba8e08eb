#pragma once

#include <QRect>

#include <cmath>

// Window geometry is kept in twips, 15 to a pixel at the design resolution.
inline constexpr double TwipsPerPixel = 15.0;

// Converting a computed value to a whole number rounds to the nearest whole
// number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int roundHalfEven(double v)
{
    const double r = std::nearbyint(v); // default rounding mode is to-nearest-even
    return static_cast<int>(r);
}

inline int twipsToPixels(double twips)
{
    return roundHalfEven(twips / TwipsPerPixel);
}

inline double pixelsToTwips(int px)
{
    return px * TwipsPerPixel;
}

// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The leading number of a text, as the slide counters are read: "12abc" is 12,
// "" and "abc" are 0.
long long leadingNumber(const class QString &text);
