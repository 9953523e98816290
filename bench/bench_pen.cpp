// One freehand pen move on a 4K overlay against copying one full frame, and a move of a
// stylus's pressure stroke and of a brush-tip (笔锋) stroke against a plain one.
#include "BenchOverlay.h"
#include "BenchSupport.h"

#include "app/Form1.h"
#include "scene/Scene.h"
#include "shapes/InkWidth.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <QDir>

#include <cstring>
#include <vector>

namespace {

TForm1 *g_form = nullptr;

void BM_FullFrameCopy(benchmark::State &state)
{
    copyFullFrame(state, g_form->canvasImage());
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

// One stroke of 20-pixel moves back and forth across the 4K page, each move repainting
// what it damaged; `beforeMove` (if given) runs before each move with its number.
template <typename BeforeMove> void penMoves(benchmark::State &state, BeforeMove beforeMove)
{
    TForm1 &f = *g_form;
    f.Tool = ToolPen;
    f.FormMouseDown(mbLeft, ssLeft, 200, 200);
    int x = 200, dir = 20, step = 0;
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        beforeMove(++step);
        f.FormMouseMove(ssLeft, x, 200 + (x / 20) % 50);
        f.repaint(f.canvas().takeDamage());
    }
    f.FormMouseUp(mbLeft, 0, x, 200);
}

// A 20-pixel segment with the 3-pixel pen through the move handler, then the paint of
// what it damaged.
void BM_PenMove20px(benchmark::State &state)
{
    penMoves(state, [](int) {});
}
BENCHMARK(BM_PenMove20px)->Unit(benchmark::kMicrosecond);

// The same moves with the width changing at every point: a stylus pressing harder and
// lighter (each segment its own width, between 1 and 6 pixels), as the tablet's
// handler hands the pressure to the pen.
void BM_PressurePenMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Pressure = 0.5;
    penMoves(state, [&f](int step) { f.Pressure = double(step % 11) / 10.0; });
    f.Pressure = -1;
}
BENCHMARK(BM_PressurePenMove20px)->Unit(benchmark::kMicrosecond);

// The same moves of the mouse with 笔锋 on: each point's width from the hand's speed.
void BM_BrushPenMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.setBrushTip(true);
    penMoves(state, [](int) {});
    f.setBrushTip(false);
}
BENCHMARK(BM_BrushPenMove20px)->Unit(benchmark::kMicrosecond);

// A full repaint of a page of 300 strokes of 100 points each, written across the 4K
// screen, with the pen's one width or with a width at every point (a stylus's).
void repaintStrokes(benchmark::State &state, bool varying)
{
    TForm1 &f = *g_form;
    f.scene().reset();
    std::vector<Unit *> strokes;
    for (int s = 0; s < 300; ++s) {
        auto *stroke = new UnitStroke;
        stroke->Pen = f.canvas().Pen;
        const int x0 = 100 + (s % 15) * 240, y0 = 100 + (s / 15) * 100;
        for (int i = 0; i < 100; ++i) {
            const int x = x0 + i * 2, y = y0 + (i * 7 + s) % 40;
            if (varying)
                stroke->AddPoint(x, y, InkWidth::forPressure(((i + s) % 10) / 10.0, stroke->Pen.Width));
            else
                stroke->AddPoint(x, y);
        }
        stroke->Finish();
        strokes.push_back(stroke);
    }
    f.scene().addItems(strokes);
    for (auto _ : state) {
        f.scene().invalidate();
        f.scene().Repaint();
    }
    f.scene().reset();
}
void BM_RepaintPlainStrokes(benchmark::State &state)
{
    repaintStrokes(state, false);
}
BENCHMARK(BM_RepaintPlainStrokes)->Unit(benchmark::kMicrosecond);
void BM_RepaintPressureStrokes(benchmark::State &state)
{
    repaintStrokes(state, true);
}
BENCHMARK(BM_RepaintPressureStrokes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(3840, 2160);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::unique_ptr<TForm1> form = makeBenchOverlay(3840, 2160);
    g_form = form.get();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("pen move 20px (4K) / full-frame copy", "BM_PenMove20px", "BM_FullFrameCopy", "target < 0.05");
    reporter.ratio("pressure pen move 20px / plain pen move", "BM_PressurePenMove20px", "BM_PenMove20px", "target <= 2");
    reporter.ratio("brush-tip pen move 20px / plain pen move", "BM_BrushPenMove20px", "BM_PenMove20px", "target <= 2");
    reporter.ratio("repaint of 300 pressure strokes / of 300 plain ones (4K)", "BM_RepaintPressureStrokes",
                   "BM_RepaintPlainStrokes", "reported");
    g_form = nullptr;
    return 0;
}
