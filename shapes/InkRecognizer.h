// Ink to shape: whether a freehand stroke is clearly a straight line, a triangle, a
// rectangle, an ellipse or an arrow, and that shape's points. Pure geometry on the
// stroke's points (logical pixels), no drawing.
#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

struct RecognizedShape {
    enum Kind { None, Line, Triangle, Rectangle, Ellipse, Arrow };
    Kind kind = None;
    // Line and Arrow: from, to (the arrow's tip). Triangle and a turned rectangle: the
    // corners in drawing order. Rectangle and Ellipse upright: the box.
    QPointF from, to;
    std::vector<QPointF> corners;
    QRectF box;
    // A rectangle drawn turned keeps its corners (a closed line) instead of a box.
    bool upright() const { return corners.empty(); }
};

// The recogniser's limits: anything smaller, or less clearly one shape, stays a stroke,
// so handwriting keeps its strokes.
struct RecognizerLimits {
    double minLineLength = 160;   // a straight stroke shorter than this is writing
    double minShapeSize = 165;    // the smallest box diagonal of a closed shape or arrow
};

RecognizedShape recognizeStroke(const std::vector<QPointF> &points, const RecognizerLimits &limits = {});
