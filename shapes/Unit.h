// The shape kinds: line, rectangle, ellipse, text, closed line, arrow and the freehand
// stroke. Each decides how it is drawn, how the pointer hits it and what it covers.
#pragma once

#include "scene/UnitBase.h"

#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <vector>

class QLineEdit;

class UnitLine : public Unit {
public:
    UnitLine();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;
};

class UnitRect : public Unit {
public:
    UnitRect();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;
};

class UnitCecle : public Unit {
public:
    UnitCecle();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;
};

// A text shape holds no text: it places the text box made for it over its rectangle.
// The box is a child of the window, which owns it; the shape only points at it.
class UnitText : public Unit {
public:
    UnitText();
    // A text shape that is gone for good takes its box with it.
    ~UnitText() override;
    // How many text shapes exist right now, each with its box; leak checks watch it.
    static inline int LiveTexts = 0;
    // The box shows while its shape is on the page on screen, with its text kept.
    void SetShown(bool shown) override;
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;

    QPointer<QLineEdit> Box;
    QString HiddenText;
    // The shape tools' TextArmed (ShapeToolState): drawing a text shape lets the next
    // text-tool press place a box again.
    bool *Armed = nullptr;

    // Where the box goes for the rectangle the two points frame, whichever way it was
    // dragged: left/top at the smaller coordinates, the framed width, and the font
    // size (points) taken from the framed height.
    struct Placement {
        int left, top, width, fontPoints;
    };
    Placement placement() const;
    static Placement placementFor(int x1, int y1, int x2, int y2);
    // The box's height for a font of that many points: one line and its margins.
    static int boxHeight(int fontPoints);
};

class Unitpoint : public Unit {
public:
    Unitpoint();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;
};

class Unittop : public Unit {
public:
    Unittop();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;

    // The two barb ends of the head; both equal (X2, Y2) for a shaft too short for one.
    TPoint BarbA() const;
    TPoint BarbB() const;
};

// A freehand stroke: the pointer's path as a chain of straight segments, drawn with the
// pen it was made with. A stroke of one point paints nothing, as a click of the pen does.
class UnitStroke : public Unit {
public:
    UnitStroke();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    std::vector<std::vector<QPoint>> Outline() const override;
    QRect Bounds() const override;
    void MoveBy(int dx, int dy) override;
    void Scale(double sx, double sy) override;

    void AddPoint(int x, int y);
    // A point of a stroke whose width varies (a stylus's pressure, the brush tip), with
    // the ink's width there in pixels.
    void AddPoint(int x, int y, float width);
    // The whole path at once, as adding its points one by one would leave the stroke;
    // with one width a point, or none for the pen's own width all along.
    void SetPoints(std::vector<QPoint> points, std::vector<float> widths = {});
    const std::vector<QPoint> &Points() const { return m_points; }
    // The ink's width at each point, or empty for a stroke of the pen's width throughout.
    // Each segment is drawn at the mean of its ends' widths.
    const std::vector<float> &Widths() const { return m_widths; }
    // New widths for the same points (the brush's end narrowing), as many as there are.
    void SetWidths(std::vector<float> widths);
    // The widest the ink gets, in whole pixels: the pen's width for a stroke without
    // widths of its own.
    int InkWidth() const;
    // Draws the newest segment alone, as Draw draws it: the pen's live ink.
    void DrawNewest(Canvas &canvas);
    // Gives back the room kept for points still to come, once the stroke is finished.
    void Finish()
    {
        m_points.shrink_to_fit();
        m_widths.shrink_to_fit();
    }
    // The box of the points of each run of kChunkSegments segments, in order, made when
    // first asked for and again after the points change: a search for the few segments
    // near a place skips every run whose box is far from it.
    static constexpr std::size_t kChunkSegments = 16;
    // The most pieces one segment of varying width is drawn in.
    static constexpr int kMostPieces = 6;
    const std::vector<QRect> &ChunkBoxes() const;

    // A piece the eraser left is drawn along the stroke's own points, so it keeps exactly
    // the stroke's pixels, but paints nothing here: the eraser's discs and the part of a
    // shared segment that belongs to the piece beside it. Empty for a stroke never cut.
    QRegion Erased;

protected:
    // Runs the drawing with Erased left out (a raster canvas only; others record it whole).
    template <typename Body>
    void withinKeep(Canvas &canvas, Body body)
    {
        auto *raster = dynamic_cast<RasterCanvas *>(&canvas);
        if (Erased.isEmpty() || !raster) {
            body();
            return;
        }
        const QRegion saved = raster->clipRegion();
        const QRegion clip = (saved.isEmpty() ? QRegion(Bounds()) : saved).subtracted(Erased);
        if (!clip.isEmpty()) {
            raster->setClipRegion(clip);
            body();
        }
        raster->setClipRegion(saved);
    }

private:
    // The segment ending at point i, as the pieces it is drawn in.
    void appendSegment(std::size_t i, std::vector<WidthSegment> &out) const;
    void widthsChanged();

    std::vector<QPoint> m_points;
    std::vector<float> m_widths; // empty, or one a point
    float m_widest = 0;          // the largest of m_widths
    mutable std::vector<QRect> m_chunkBoxes; // empty: not made since the points changed
    QRect m_box; // the points' bounding box, without the pen
};
