// Shape geometry on the recording canvas: hit rules, the arrow head, text placement,
// the pen each shape keeps, and the area each shape may paint.
#include "platform/Canvas.h"
#include "shapes/Unit.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

template <typename T>
std::unique_ptr<Unit> make(int x1, int y1, int x2, int y2)
{
    auto s = std::make_unique<T>();
    s->SetStart(x1, y1);
    s->SetEnd(x2, y2);
    return s;
}

std::unique_ptr<Unit> makeKind(int kind, int x1, int y1, int x2, int y2)
{
    switch (kind) {
    case 1: return make<UnitLine>(x1, y1, x2, y2);
    case 2: return make<UnitRect>(x1, y1, x2, y2);
    case 6: return make<UnitCecle>(x1, y1, x2, y2);
    case 7: return make<UnitText>(x1, y1, x2, y2);
    case 8: return make<Unitpoint>(x1, y1, x2, y2);
    default: return make<Unittop>(x1, y1, x2, y2);
    }
}

// Remembers the pen in force at every stroke and box.
class PenWatchingCanvas : public RecordingCanvas {
public:
    std::vector<TPen> pens;
    void LineTo(int x, int y) override
    {
        pens.push_back(Pen);
        RecordingCanvas::LineTo(x, y);
    }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        pens.push_back(Pen);
        RecordingCanvas::Rectangle(x1, y1, x2, y2);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override
    {
        pens.push_back(Pen);
        RecordingCanvas::Ellipse(x1, y1, x2, y2);
    }
};

TEST(ShapeKinds, ConstructorsSetKindOnly)
{
    const struct { int kind; std::unique_ptr<Unit> shape; } cases[] = {
        {1, std::make_unique<UnitLine>()}, {2, std::make_unique<UnitRect>()},
        {6, std::make_unique<UnitCecle>()}, {7, std::make_unique<UnitText>()},
        {8, std::make_unique<Unitpoint>()}, {9, std::make_unique<Unittop>()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shape->Kind, c.kind);
        EXPECT_EQ(c.shape->X1 | c.shape->Y1 | c.shape->X2 | c.shape->Y2, 0);
    }
    Unit base;
    EXPECT_FALSE(base.HitTest(0, 0));
    RecordingCanvas canvas;
    base.Draw(canvas);
    EXPECT_TRUE(canvas.log.empty());
}

TEST(ShapeGeometry, MoveByShiftsBothPointsOfEveryKind)
{
    for (int kind : {1, 2, 6, 7, 8, 9}) {
        auto s = makeKind(kind, 10, 20, 30, 5);
        s->MoveBy(5, -3);
        EXPECT_EQ(s->X1, 15) << kind;
        EXPECT_EQ(s->Y1, 17) << kind;
        EXPECT_EQ(s->X2, 35) << kind;
        EXPECT_EQ(s->Y2, 2) << kind;
    }
}

TEST(ShapeGeometry, DrawCallsTable)
{
    const struct { int kind; int x1, y1, x2, y2; Log expected; } cases[] = {
        {1, 3, 4, 50, 60, {"MoveTo(3,4)", "LineTo(50,60)"}},
        {8, 50, 60, 3, 4, {"MoveTo(50,60)", "LineTo(3,4)"}},
        {2, 110, 60, 10, 10, {"Rectangle(110,60,10,10,solid)"}},
        {6, 10, 10, 110, 60, {"Ellipse(10,10,110,60,solid)"}},
        // The arrow: shaft, first barb from the tip, back to the tip, second barb.
        {9, 0, 0, 100, 0, {"MoveTo(0,0)", "LineTo(100,0)", "LineTo(91,4)", "MoveTo(100,0)", "LineTo(91,-4)"}},
        {9, 0, 0, 0, 100, {"MoveTo(0,0)", "LineTo(0,100)", "LineTo(-4,91)", "MoveTo(0,100)", "LineTo(4,91)"}},
        // Pointing left: the offsets are negative and truncate toward zero.
        {9, 100, 0, 0, 0, {"MoveTo(100,0)", "LineTo(0,0)", "LineTo(8,-4)", "MoveTo(0,0)", "LineTo(8,4)"}},
        {9, 0, 0, 100, 100, {"MoveTo(0,0)", "LineTo(100,100)", "LineTo(86,96)", "MoveTo(100,100)", "LineTo(96,86)"}},
        // A tenth of 19 is 1: the head is tiny but there.
        {9, 0, 0, 19, 0, {"MoveTo(0,0)", "LineTo(19,0)", "LineTo(18,0)", "MoveTo(19,0)", "LineTo(18,0)"}},
    };
    for (const auto &c : cases) {
        auto s = makeKind(c.kind, c.x1, c.y1, c.x2, c.y2);
        RecordingCanvas canvas;
        s->Draw(canvas);
        EXPECT_EQ(canvas.log, c.expected) << c.kind << " " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST(ShapeGeometry, ShortArrowsHaveNoHead)
{
    for (int dx = -9; dx <= 9; ++dx)
        for (int dy = -9; dy <= 9; ++dy) {
            Unittop a;
            a.SetStart(200, 300);
            a.SetEnd(200 + dx, 300 + dy);
            EXPECT_EQ(a.BarbA(), (TPoint{200 + dx, 300 + dy})) << dx << "," << dy;
            EXPECT_EQ(a.BarbB(), (TPoint{200 + dx, 300 + dy})) << dx << "," << dy;
        }
    // One more pixel on either axis grows a head.
    Unittop a;
    a.SetEnd(10, 0);
    EXPECT_NE(a.BarbA(), (TPoint{10, 0}));
}

struct HitCase {
    int kind;
    int x1, y1, x2, y2;
    int px, py;
    bool hit;
};

TEST(ShapeGeometry, HitTestTable)
{
    const HitCase cases[] = {
        // The slope rule: distance under 5 to the line, strictly between the ends.
        {1, 0, 0, 100, 100, 50, 53, true},
        {1, 0, 0, 100, 100, 50, 58, false},
        {1, 100, 100, 0, 0, 50, 53, true},
        {1, 100, 100, 0, 0, 50, 58, false},
        {1, 0, 100, 100, 0, 50, 47, true},
        {1, 0, 0, 100, 100, 0, 0, false},     // an end itself
        {1, 0, 0, 100, 100, 101, 101, false}, // beyond the end, on the line
        {1, 0, 0, 100, 2, 50, 1, true},       // 2 pixels high: still the slope rule,
        {1, 0, 0, 100, 2, 50, 3, false},      // with its strict range on y
        // Too thin or too flat for the slope rule: distance to the segment.
        {1, 100, 0, 100, 100, 103, 50, true},
        {1, 100, 0, 100, 100, 96, 50, true},
        {1, 100, 0, 100, 100, 105, 50, false},
        {1, 100, 0, 100, 100, 100, 0, false},   // foot on an end
        {1, 100, 0, 100, 100, 100, -3, false},  // foot beyond an end
        {1, 100, 100, 100, 0, 102, 99, true},
        {1, 0, 50, 200, 50, 120, 54, true},
        {1, 0, 50, 200, 50, 120, 45, false},
        {1, 0, 50, 200, 50, 200, 50, false},
        {1, 0, 0, 1, 100, 3, 50, true},
        {1, 0, 0, 100, 1, 50, -4, true},
        {1, 0, 0, 100, 1, 50, 6, false},
        {1, 7, 7, 7, 7, 7, 7, false},           // a dot has no line to be near
        // Far-off coordinates: the range products need more than 32 bits.
        {1, 0, 0, 100000, 100000, 50000, 50002, true},
        {1, 0, 0, 100000, 100000, 50000, 50010, false},
        {1, 0, 0, 0, 100000, 2, 50000, true},
        // The box-edge rule.
        {2, 10, 10, 110, 60, 50, 12, true},
        {2, 10, 10, 110, 60, 108, 30, true},
        {2, 10, 10, 110, 60, 50, 35, false},   // inside
        {2, 10, 10, 110, 60, 10, 10, false},   // the corner itself
        {2, 10, 10, 110, 60, 50, 64, true},
        {2, 10, 10, 110, 60, 50, 65, false},
        {2, 10, 10, 110, 60, 5, 30, false},
        {2, 10, 10, 110, 60, 6, 30, true},
        {2, 10, 10, 110, 60, 112, 8, false},   // just beyond a corner
        {2, 0, 0, 100000, 60000, 50000, 2, true},
        {2, 0, 0, 100000, 60000, 2, 30000, true},
        {2, 0, 0, 100000, 60000, 50000, 30000, false},
    };
    for (const HitCase &c : cases) {
        auto s = makeKind(c.kind, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s->HitTest(c.px, c.py), c.hit)
            << c.kind << " (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") at " << c.px << ","
            << c.py;
    }
}

TEST(ShapeGeometry, BoxKindsHitOnTheirBoxDrawnEitherWayRound)
{
    const struct { int px, py; bool hit; } points[] = {
        {50, 12, true}, {108, 30, true}, {50, 35, false}, {10, 10, false}, {110, 60, false}, {60, 58, true},
        {12, 59, true}, {200, 12, false},
    };
    const int corners[4][4] = {{10, 10, 110, 60}, {110, 60, 10, 10}, {110, 10, 10, 60}, {10, 60, 110, 10}};
    for (int kind : {2, 6, 7, 8, 9})
        for (const auto &k : corners)
            for (const auto &p : points) {
                auto s = makeKind(kind, k[0], k[1], k[2], k[3]);
                EXPECT_EQ(s->HitTest(p.px, p.py), p.hit)
                    << kind << " (" << k[0] << "," << k[1] << ")-(" << k[2] << "," << k[3] << ") at " << p.px
                    << "," << p.py;
            }
}

TEST(ShapePen, EachShapeDrawsWithItsOwnPenAndLeavesTheCanvasPenAlone)
{
    for (int kind : {1, 2, 6, 8, 9}) {
        auto s = makeKind(kind, 10, 10, 200, 120);
        s->Pen.Color = clRed;
        s->Pen.Width = 10;
        s->Pen.Style = psDot;
        PenWatchingCanvas canvas;
        canvas.Pen.Color = clBlue;
        canvas.Pen.Width = 3;
        canvas.Pen.Mode = pmNot;
        s->Draw(canvas);
        ASSERT_FALSE(canvas.pens.empty()) << kind;
        for (const TPen &p : canvas.pens) {
            EXPECT_EQ(p.Color, clRed) << kind;
            EXPECT_EQ(p.Width, 10) << kind;
            EXPECT_EQ(p.Style, psDot) << kind;
            EXPECT_EQ(p.Mode, pmCopy) << kind;
        }
        EXPECT_EQ(canvas.Pen.Color, clBlue) << kind;
        EXPECT_EQ(canvas.Pen.Width, 3) << kind;
        EXPECT_EQ(canvas.Pen.Style, psSolid) << kind;
        EXPECT_EQ(canvas.Pen.Mode, pmNot) << kind;
    }
}

TEST(ShapeText, PlacementCoversTheFramedRectangleWhicheverWayItWasDragged)
{
    const int corners[4][4] = {{100, 100, 300, 160}, {300, 160, 100, 100}, {300, 100, 100, 160}, {100, 160, 300, 100}};
    for (const auto &k : corners) {
        UnitText t;
        t.SetStart(k[0], k[1]);
        t.SetEnd(k[2], k[3]);
        const UnitText::Placement p = t.placement();
        EXPECT_EQ(p.left, 100);
        EXPECT_EQ(p.top, 100);
        EXPECT_EQ(p.width, 200);
        EXPECT_EQ(p.fontPoints, 30);
    }
    UnitText odd;
    odd.SetEnd(5, 7);
    EXPECT_EQ(odd.placement().fontPoints, 3); // half the height, truncated
}

TEST(ShapeText, DrawArmsTheTextToolAndPaintsNothing)
{
    UnitText t;
    t.SetStart(10, 10);
    t.SetEnd(100, 50);
    bool armed = false;
    t.Armed = &armed;
    RecordingCanvas canvas;
    canvas.Pen.Width = 1;
    t.Draw(canvas);
    EXPECT_TRUE(armed);
    EXPECT_TRUE(canvas.log.empty());
    // The box is drawn without leaving later thin strokes dotted.
    EXPECT_EQ(canvas.Pen.Style, psSolid);
    EXPECT_TRUE(t.Bounds().isEmpty());
}

// Bounds must hold every pixel a shape paints, or a repaint limited to the changed
// areas would leave parts of it behind.
TEST(ShapeBounds, HoldEveryPaintedPixel)
{
    const int boxes[][4] = {{50, 60, 250, 180}, {250, 180, 50, 60}, {100, 40, 100, 200}, {20, 100, 280, 100},
                            {150, 150, 151, 152}, {5, 5, 295, 195}, {60, 190, 240, 20},
                            // flat and narrow boxes, where thin ellipses are drawn worst
                            {40, 100, 260, 104}, {40, 100, 260, 106}, {40, 100, 260, 110},
                            {150, 10, 154, 210}, {150, 10, 158, 210}};
    for (int width : {1, 2, 3, 5, 10, 17})
        for (int kind : {1, 2, 6, 8, 9})
            for (const auto &b : boxes) {
                QImage image(300, 220, QImage::Format_RGB32);
                image.fill(Qt::white);
                RasterCanvas canvas(&image);
                canvas.Brush.SetStyle(bsClear);
                auto s = makeKind(kind, b[0], b[1], b[2], b[3]);
                s->Pen.Color = clBlack;
                s->Pen.Width = width;
                s->Draw(canvas);
                const QRect bounds = s->Bounds();
                int outside = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) != qRgb(255, 255, 255) && !bounds.contains(x, y))
                            ++outside;
                EXPECT_EQ(outside, 0) << "kind " << kind << " width " << width << " box " << b[0] << "," << b[1]
                                      << "-" << b[2] << "," << b[3];
                EXPECT_TRUE(canvas.damage().subtracted(QRegion(bounds)).isEmpty()) << kind << " " << width;
            }
}

} // namespace
