// The recogniser's geometry: a stroke is resampled evenly along its length, then tried
// as a straight line, an arrow (a straight shaft and a head behind its tip on both
// sides), and, when it comes back to its start, as an ellipse (points on one ellipse
// fitted to their spread) or a polygon of three or four corners.
#include "InkRecognizer.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {

double dist(const QPointF &a, const QPointF &b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

double pathLength(const std::vector<QPointF> &p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); ++i)
        l += dist(p[i - 1], p[i]);
    return l;
}

// Distance from p to the segment a–b.
double toSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    if (len2 <= 0)
        return dist(p, a);
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    return dist(p, a + t * d);
}

// `n` points evenly spaced along the stroke, its ends kept.
std::vector<QPointF> resample(const std::vector<QPointF> &p, int n)
{
    const double total = pathLength(p);
    std::vector<QPointF> out;
    out.reserve(size_t(n));
    if (total <= 0 || n < 2)
        return p;
    const double step = total / (n - 1);
    out.push_back(p.front());
    double carried = 0;
    QPointF prev = p.front();
    for (size_t i = 1; i < p.size() && int(out.size()) < n; ++i) {
        QPointF cur = p[i];
        double seg = dist(prev, cur);
        while (seg > 0 && carried + seg >= step && int(out.size()) < n) {
            const double t = (step - carried) / seg;
            const QPointF q = prev + t * (cur - prev);
            out.push_back(q);
            prev = q;
            seg = dist(prev, cur);
            carried = 0;
        }
        carried += seg;
        prev = cur;
    }
    while (int(out.size()) < n)
        out.push_back(p.back());
    out.back() = p.back();
    return out;
}

double maxDeviation(const std::vector<QPointF> &p, size_t from, size_t to)
{
    double worst = 0;
    for (size_t i = from; i <= to; ++i)
        worst = std::max(worst, toSegment(p[i], p[from], p[to]));
    return worst;
}

// Douglas–Peucker on p[from..to]: the indices of the points kept, `from` excluded.
void simplify(const std::vector<QPointF> &p, size_t from, size_t to, double epsilon, std::vector<size_t> &kept)
{
    double worst = 0;
    size_t at = from;
    for (size_t i = from + 1; i < to; ++i) {
        const double d = toSegment(p[i], p[from], p[to]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst > epsilon) {
        simplify(p, from, at, epsilon, kept);
        simplify(p, at, to, epsilon, kept);
    } else {
        kept.push_back(to);
    }
}

// The inner angle at b of the corner a–b–c, in degrees.
double cornerAngle(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const double angle = QLineF(b, a).angleTo(QLineF(b, c));
    return angle > 180 ? 360 - angle : angle;
}

bool tryLine(const std::vector<QPointF> &p, double length, const RecognizerLimits &limits, RecognizedShape &out)
{
    const double chord = dist(p.front(), p.back());
    if (chord < limits.minLineLength || chord < 0.97 * length)
        return false;
    if (maxDeviation(p, 0, p.size() - 1) > std::max(4.0, 0.035 * chord))
        return false;
    out.kind = RecognizedShape::Line;
    out.from = p.front();
    out.to = p.back();
    return true;
}

bool tryArrow(const std::vector<QPointF> &p, const RecognizerLimits &limits, RecognizedShape &out)
{
    // The tip is where the stroke first comes (within a hand's wobble) as far from its
    // start as it ever gets: a head drawn out to a barb and back to the tip may reach a
    // pixel farther later on.
    double far = 0;
    for (const QPointF &q : p)
        far = std::max(far, dist(p.front(), q));
    const double slack = std::max(4.0, 0.02 * far);
    size_t tip = 0;
    while (tip + 1 < p.size() && dist(p.front(), p[tip]) < far - slack)
        ++tip;
    // Then on to the farthest point of that stretch, until the stroke turns back.
    for (size_t i = tip + 1; i < p.size() && dist(p.front(), p[i]) >= dist(p.front(), p[tip]) - slack; ++i)
        if (dist(p.front(), p[i]) > dist(p.front(), p[tip]))
            tip = i;
    far = dist(p.front(), p[tip]);
    if (far < limits.minShapeSize || tip < 4 || tip + 4 >= p.size())
        return false;
    std::vector<QPointF> shaft(p.begin(), p.begin() + long(tip) + 1);
    const double shaftLength = pathLength(shaft);
    if (far < 0.95 * shaftLength || maxDeviation(p, 0, tip) > std::max(5.0, 0.05 * far))
        return false;
    std::vector<QPointF> head(p.begin() + long(tip), p.end());
    const double headLength = pathLength(head);
    if (headLength < 0.12 * far || headLength > 1.2 * far)
        return false;
    // The head lies near the tip and behind it, with a barb on each side of the shaft.
    const QPointF dir = (p[tip] - p.front()) / far;
    const QPointF normal(-dir.y(), dir.x());
    double left = 0, right = 0;
    for (const QPointF &q : head) {
        const QPointF d = q - p[tip];
        const double along = d.x() * dir.x() + d.y() * dir.y();
        const double across = d.x() * normal.x() + d.y() * normal.y();
        if (std::hypot(along, across) > 0.45 * far || along > 0.05 * far)
            return false;
        left = std::max(left, across);
        right = std::min(right, across);
        // A barb leans back from the tip at an angle, never straight across or back.
        if (std::abs(across) > 0.06 * far) {
            const double lean = std::atan2(std::abs(across), -along) * 180 / M_PI;
            if (lean < 10 || lean > 75)
                return false;
        }
    }
    if (left < 0.06 * far || right > -0.06 * far)
        return false;
    out.kind = RecognizedShape::Arrow;
    out.from = p.front();
    out.to = p[tip];
    return true;
}

bool tryEllipse(const std::vector<QPointF> &p, RecognizedShape &out)
{
    // One ellipse fitted to the points' spread: for points spaced evenly around an
    // ellipse, the mean square along each principal axis is half that semi-axis squared.
    QPointF c;
    for (const QPointF &q : p)
        c += q;
    c /= double(p.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF &q : p) {
        const QPointF d = q - c;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    sxx /= double(p.size());
    syy /= double(p.size());
    sxy /= double(p.size());
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double ct = std::cos(theta), st = std::sin(theta);
    double suu = 0, svv = 0;
    for (const QPointF &q : p) {
        const QPointF d = q - c;
        const double u = d.x() * ct + d.y() * st, v = -d.x() * st + d.y() * ct;
        suu += u * u;
        svv += v * v;
    }
    const double a = std::sqrt(2 * suu / double(p.size())), b = std::sqrt(2 * svv / double(p.size()));
    if (a <= 0 || b <= 0 || std::min(a, b) < 0.15 * std::max(a, b))
        return false;
    double sum = 0, worst = 0;
    for (const QPointF &q : p) {
        const QPointF d = q - c;
        const double u = d.x() * ct + d.y() * st, v = -d.x() * st + d.y() * ct;
        const double e = std::abs(std::sqrt((u / a) * (u / a) + (v / b) * (v / b)) - 1);
        sum += e;
        worst = std::max(worst, e);
    }
    if (sum / double(p.size()) > 0.07 || worst > 0.2)
        return false;
    // The program's ellipses stand upright in their box: a turned one gets the box of
    // its own extent.
    const double hw = std::sqrt(a * a * ct * ct + b * b * st * st), hh = std::sqrt(a * a * st * st + b * b * ct * ct);
    out.kind = RecognizedShape::Ellipse;
    out.box = QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh);
    // Nearly round is meant round.
    if (std::abs(out.box.width() - out.box.height()) < 0.1 * std::max(out.box.width(), out.box.height())) {
        const double side = (out.box.width() + out.box.height()) / 2;
        out.box = QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
    }
    return true;
}

bool tryPolygon(const std::vector<QPointF> &p, double diagonal, RecognizedShape &out)
{
    // Split the closed path at the point farthest from its start and simplify each half,
    // so the start is never taken for a corner only because the pen began there.
    size_t far = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (dist(p.front(), p[i]) > dist(p.front(), p[far]))
            far = i;
    std::vector<QPointF> loop = p;
    loop.push_back(p.front());
    const double epsilon = 0.06 * diagonal;
    std::vector<size_t> kept;
    simplify(loop, 0, far, epsilon, kept);
    simplify(loop, far, loop.size() - 1, epsilon, kept);
    std::vector<QPointF> corners{loop.front()};
    for (size_t i : kept)
        corners.push_back(loop[i]);
    corners.pop_back(); // the closing point is the start again
    // Corners close together (an overshoot past the start) are one; a corner nearly
    // straight is none.
    bool changed = true;
    while (changed && corners.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < corners.size() && corners.size() >= 3; ++i) {
            const QPointF &a = corners[(i + corners.size() - 1) % corners.size()];
            const QPointF &b = corners[i];
            const QPointF &c = corners[(i + 1) % corners.size()];
            if (dist(a, b) < 0.12 * diagonal || cornerAngle(a, b, c) > 150) {
                corners.erase(corners.begin() + long(i));
                changed = true;
                break;
            }
        }
    }
    if (corners.size() != 3 && corners.size() != 4)
        return false;
    // Every point lies near the polygon's sides.
    double sum = 0;
    for (const QPointF &q : p) {
        double best = 1e18;
        for (size_t i = 0; i < corners.size(); ++i)
            best = std::min(best, toSegment(q, corners[i], corners[(i + 1) % corners.size()]));
        sum += best;
    }
    if (sum / double(p.size()) > 0.035 * diagonal)
        return false;
    if (corners.size() == 3) {
        for (size_t i = 0; i < 3; ++i)
            if (cornerAngle(corners[(i + 2) % 3], corners[i], corners[(i + 1) % 3]) < 12)
                return false;
        out.kind = RecognizedShape::Triangle;
        out.corners = corners;
        return true;
    }
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(cornerAngle(corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]) - 90) > 25)
            return false;
    out.kind = RecognizedShape::Rectangle;
    // Sides within 12 degrees of the screen's axes: an upright box; otherwise the corners.
    const double tilt = std::fmod(std::abs(QLineF(corners[0], corners[1]).angle()), 90.0);
    if (std::min(tilt, 90 - tilt) <= 12) {
        // Each side where the hand ran along it on average: every point counts for the
        // side of the polygon it lies nearest to.
        double along[4] = {0, 0, 0, 0};
        int count[4] = {0, 0, 0, 0};
        const QPointF mid = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
        for (const QPointF &q : p) {
            size_t best = 0;
            double bestDist = 1e18;
            for (size_t i = 0; i < 4; ++i) {
                const double d = toSegment(q, corners[i], corners[(i + 1) % 4]);
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            const QPointF sideMid = (corners[best] + corners[(best + 1) % 4]) / 2;
            const QPointF off = sideMid - mid;
            // 0 left, 1 top, 2 right, 3 bottom: which way the side lies from the middle.
            const int side = std::abs(off.x()) > std::abs(off.y()) ? (off.x() < 0 ? 0 : 2) : (off.y() < 0 ? 1 : 3);
            along[side] += side % 2 == 0 ? q.x() : q.y();
            ++count[side];
        }
        for (int i = 0; i < 4; ++i)
            if (count[i] == 0)
                return false;
        out.box = QRectF(QPointF(along[0] / count[0], along[1] / count[1]), QPointF(along[2] / count[2], along[3] / count[3]));
        // Nearly square is meant square.
        if (std::abs(out.box.width() - out.box.height()) < 0.08 * std::max(out.box.width(), out.box.height())) {
            const double side = (out.box.width() + out.box.height()) / 2;
            out.box = QRectF(out.box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        }
    } else {
        out.corners = corners;
    }
    return true;
}

} // namespace

RecognizedShape recognizeStroke(const std::vector<QPointF> &raw, const RecognizerLimits &limits)
{
    RecognizedShape out;
    std::vector<QPointF> points;
    points.reserve(raw.size());
    for (const QPointF &q : raw)
        if (points.empty() || points.back() != q)
            points.push_back(q);
    if (points.size() < 3)
        return out;
    const double length = pathLength(points);
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const QPointF &q : points) {
        l = std::min(l, q.x());
        t = std::min(t, q.y());
        r = std::max(r, q.x());
        b = std::max(b, q.y());
    }
    const double diagonal = std::hypot(r - l, b - t);
    if (diagonal < std::min(limits.minShapeSize, limits.minLineLength))
        return out;
    const std::vector<QPointF> p = resample(points, 96);
    if (tryLine(p, length, limits, out))
        return out;
    const bool closed = dist(p.front(), p.back()) <= 0.2 * diagonal && length > 1.8 * diagonal;
    if (!closed)
        return tryArrow(p, limits, out) ? out : RecognizedShape{};
    if (diagonal < limits.minShapeSize)
        return out;
    if (tryPolygon(p, diagonal, out) || tryEllipse(p, out))
        return out;
    return RecognizedShape{};
}
