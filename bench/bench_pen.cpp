// One freehand pen move on a 4K overlay against copying one full frame, and a move of a
// stylus's pressure stroke and of a brush-tip (笔锋) stroke against a plain one.
#include "BenchOverlay.h"
#include "BenchSupport.h"

#include "app/Form1.h"
#include "shapes/ShapeTools.h"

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

// A 20-pixel segment with the 3-pixel pen through the move handler, then the paint of
// what it damaged.
void BM_PenMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolPen;
    f.FormMouseDown(mbLeft, ssLeft, 200, 200);
    int x = 200, dir = 20;
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        f.FormMouseMove(ssLeft, x, 200 + (x / 20) % 50);
        f.repaint(f.canvas().takeDamage());
    }
    f.FormMouseUp(mbLeft, 0, x, 200);
}
BENCHMARK(BM_PenMove20px)->Unit(benchmark::kMicrosecond);

// The same moves with the width changing at every point: a stylus pressing harder and
// lighter (each segment its own width, between 1 and 6 pixels), as the tablet's
// handler hands the pressure to the pen.
void BM_PressurePenMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolPen;
    f.Pressure = 0.5;
    f.FormMouseDown(mbLeft, ssLeft, 200, 200);
    int x = 200, dir = 20, step = 0;
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        f.Pressure = double(++step % 11) / 10.0;
        f.FormMouseMove(ssLeft, x, 200 + (x / 20) % 50);
        f.repaint(f.canvas().takeDamage());
    }
    f.Pressure = 0;
    f.FormMouseUp(mbLeft, 0, x, 200);
    f.Pressure = -1;
}
BENCHMARK(BM_PressurePenMove20px)->Unit(benchmark::kMicrosecond);

// The same moves of the mouse with 笔锋 on: each point's width from the hand's speed.
void BM_BrushPenMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolPen;
    f.setBrushTip(true);
    f.FormMouseDown(mbLeft, ssLeft, 200, 200);
    int x = 200, dir = 20;
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        f.FormMouseMove(ssLeft, x, 200 + (x / 20) % 50);
        f.repaint(f.canvas().takeDamage());
    }
    f.FormMouseUp(mbLeft, 0, x, 200);
    f.setBrushTip(false);
}
BENCHMARK(BM_BrushPenMove20px)->Unit(benchmark::kMicrosecond);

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
    g_form = nullptr;
    return 0;
}
