// Logical rectangles (the window's pixels) in the device pixels of a picture with a
// pixel ratio: the one place those rules are written.
#pragma once

#include <QPointF>
#include <QRect>
#include <QSizeF>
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

// The logical rectangle scaled to device pixels, its corner and size rounded as Qt
// rounds a paint event's rectangles: the part of a picture that is painted into a
// logical rectangle, or copied out of one, at the same scale as the rest.
inline QRect scaledToDevice(const QRect &logical, qreal ratio)
{
    return QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize());
}
