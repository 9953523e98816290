// The eraser, highlighter and laser pointer on a 4K overlay against copying one full
// frame: one eraser step over a page of 1,000 strokes, one highlighter move, and one
// frame of the laser's trail.
#include "BenchOverlay.h"
#include "BenchSupport.h"

#include "app/Form1.h"
#include "scene/Scene.h"
#include "shapes/LaserTool.h"

#include <QDir>

namespace {

TForm1 *g_form = nullptr;

void BM_FullFrameCopy(benchmark::State &state)
{
    copyFullFrame(state, g_form->canvasImage());
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

// 1,000 tall wavy strokes side by side, a point every 10 pixels as a pen leaves them;
// the eraser crosses them 20 pixels per move
// (each move cuts about five), then the window paints what changed. At the end of a
// row the eraser is lifted and put down at the start of the next, untimed (a jump
// across the page is not a 20-pixel step). At that lift and every 100 moves the drag
// ends and is undone, untimed, and the window paints it, so the page stays at 1,000
// strokes.
void BM_EraserStep1000Strokes(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolPen;
    for (int i = 0; i < 1000; ++i) {
        const int x = 100 + i * 36 / 10;
        f.FormMouseDown(mbLeft, ssLeft, x, 100);
        for (int k = 1; k <= 190; ++k)
            f.FormMouseMove(ssLeft, x + (k % 4 == 1) - (k % 4 == 3), 100 + k * 10);
        f.FormMouseUp(mbLeft, 0, x, 2000);
    }
    f.scene().Repaint();
    f.Tool = ToolEraser;
    int x = 200, y = 150, moves = 0;
    f.FormMouseDown(mbLeft, ssLeft, x, y);
    for (auto _ : state) {
        x += 20;
        if (x > 3600) {
            state.PauseTiming();
            f.FormMouseUp(mbLeft, 0, x - 20, y);
            f.DeleteClick();
            x = 200;
            y += 30;
            if (y > 1950)
                y = 150;
            f.FormMouseDown(mbLeft, ssLeft, x - 20, y);
            f.repaint();
            state.ResumeTiming();
        }
        f.FormMouseMove(ssLeft, x, y);
        f.repaint(QRect(x - 50, y - 30, 80, 60));
        if (++moves % 100 == 0) {
            state.PauseTiming();
            f.FormMouseUp(mbLeft, 0, x, y);
            f.DeleteClick();
            f.FormMouseDown(mbLeft, ssLeft, x, y);
            f.repaint();
            state.ResumeTiming();
        }
    }
    f.FormMouseUp(mbLeft, 0, x, y);
    state.counters["items"] = f.Shapes->Count();
    f.N4Click();
}
BENCHMARK(BM_EraserStep1000Strokes)->Unit(benchmark::kMicrosecond);

// A 20-pixel move of the marker (12 pixels wide), then the paint of what it changed.
// A stroke ends, untimed, every 400 moves, as strokes do.
void BM_HighlighterMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolHighlighter;
    int x = 200, dir = 20, moves = 0;
    f.FormMouseDown(mbLeft, ssLeft, x, 300);
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        const int y = 300 + (x / 20) % 50;
        f.FormMouseMove(ssLeft, x, y);
        f.repaint(QRect(x - 30, y - 60, 60, 120));
        if (++moves % 400 == 0) {
            state.PauseTiming();
            f.FormMouseUp(mbLeft, 0, x, y);
            f.DeleteClick();
            f.FormMouseDown(mbLeft, ssLeft, x, y);
            f.repaint();
            state.ResumeTiming();
        }
    }
    f.FormMouseUp(mbLeft, 0, x, 300);
    f.N4Click();
}
BENCHMARK(BM_HighlighterMove20px)->Unit(benchmark::kMicrosecond);

// One frame of the laser at 60 frames a second with the pointer moving diagonally
// 20 pixels a frame: the trail (its full length) is updated and its area painted.
void BM_LaserTrailFrame(benchmark::State &state)
{
    TForm1 &f = *g_form;
    auto *laser = static_cast<LaserTool *>(f.toolFor(ToolLaser));
    qint64 now = 0;
    laser->setClock([&] { return now; });
    f.Tool = ToolLaser;
    int x = 200, y = 200, dx = 20, dy = 10;
    for (auto _ : state) {
        now += 16;
        const QRegion before = laser->area();
        x += dx;
        y += dy;
        if (x > 3600 || x < 200)
            dx = -dx;
        if (y > 2000 || y < 200)
            dy = -dy;
        f.FormMouseMove(0, x, y);
        f.repaint(before + laser->area());
    }
    laser->Leave(f);
    f.Tool = ToolPen;
}
BENCHMARK(BM_LaserTrailFrame)->Unit(benchmark::kMicrosecond);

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
    reporter.ratio("eraser step, 1000 strokes (4K) / full-frame copy", "BM_EraserStep1000Strokes", "BM_FullFrameCopy",
                   "target < 0.05");
    reporter.ratio("highlighter move 20px (4K) / full-frame copy", "BM_HighlighterMove20px", "BM_FullFrameCopy",
                   "target < 0.05");
    reporter.ratio("laser trail frame (4K) / full-frame copy", "BM_LaserTrailFrame", "BM_FullFrameCopy",
                   "target < 0.25");
    g_form = nullptr;
    return 0;
}
