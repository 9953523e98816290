// Logical rectangles (the window's pixels) in the device pixels of a picture with a
// pixel ratio: the one place that rule is written.
#pragma once

#include <QRect>
#include <cmath>

// Every device pixel the logical rectangle covers, partly covered ones included, so
// what is put back or repainted over it leaves no sliver behind at a ratio like 1.25.
inline QRect devicePixels(const QRect &logical, qreal ratio)
{
    if (ratio == 1.0)
        return logical;
    const int l = int(std::floor(logical.left() * ratio));
    const int t = int(std::floor(logical.top() * ratio));
    const int r = int(std::ceil((logical.right() + 1) * ratio));
    const int b = int(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(l, t, r - l, b - t);
}
