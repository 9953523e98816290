// The item base: moving the two points, the bounding box of a stroke and the hit rule
// shared by the boxed shapes. Products are taken in 64 bits so far-off points cannot
// overflow them.
#include "UnitBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
using i64 = std::int64_t;
}

// ---- Unit ----

bool Unit::HitTest(int, int) const
{
    return false;
}

void Unit::Draw(Canvas &) {}

std::vector<std::vector<QPoint>> Unit::Outline() const
{
    return {};
}

void Unit::MoveBy(int dx, int dy)
{
    X1 += dx;
    X2 += dx;
    Y1 += dy;
    Y2 += dy;
}

void Unit::Scale(double sx, double sy)
{
    X1 = int(std::lround(X1 * sx));
    X2 = int(std::lround(X2 * sx));
    Y1 = int(std::lround(Y1 * sy));
    Y2 = int(std::lround(Y2 * sy));
}

void Unit::SetStart(int x, int y)
{
    X1 = x;
    Y1 = y;
}

void Unit::SetEnd(int x, int y)
{
    X2 = x;
    Y2 = y;
}

QRect Unit::Bounds() const
{
    return QRect();
}

QRect Unit::strokeBox(int xa, int ya, int xb, int yb) const
{
    // Wide pens are centred on the stroke and round-ended; the canvas pads its own
    // damage the same way.
    const int pad = std::max(1, Pen.Width) / 2 + 2;
    return QRect(QPoint(std::min(xa, xb), std::min(ya, yb)), QPoint(std::max(xa, xb), std::max(ya, yb)))
        .adjusted(-pad, -pad, pad, pad);
}

bool Unit::boxEdgeHit(int px, int py) const
{
    const i64 x = px, y = py;
    const bool betweenX = (x - X2) * (x - X1) < 0;
    const bool nearTopOrBottom = std::llabs(y - Y1) < 5 || std::llabs(y - Y2) < 5;
    if (betweenX && nearTopOrBottom)
        return true;
    const bool betweenY = (y - Y1) * (y - Y2) < 0;
    const bool nearLeftOrRight = std::llabs(x - X1) < 5 || std::llabs(x - X2) < 5;
    return betweenY && nearLeftOrRight;
}

