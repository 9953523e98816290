// The scene at the sizes a long lesson reaches, half of its items freehand strokes of
// 200 points: a move-tool step among 10,000 items against the same step among 1,000,
// the undo of a clear of 10,000 items against a full repaint of them, and the heap a
// finished stroke holds per point.
#include "BenchSupport.h"

#include "app/Form1.h"
#include "scene/Scene.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <QDir>
#include <cmath>
#include <malloc.h>
#include <random>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A freehand stroke as a hand draws one: 200 points, about 3 pixels apart, turning
// gently, so it spans one or two hundred pixels.
UnitStroke *handStroke(std::mt19937 &rng, int points = 200)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto *s = new UnitStroke;
    double x = 100 + unit(rng) * (kWidth - 200), y = 100 + unit(rng) * (kHeight - 200);
    double heading = unit(rng) * 2 * M_PI;
    for (int i = 0; i < points; ++i) {
        s->AddPoint(int(std::lround(x)), int(std::lround(y)));
        heading += (unit(rng) - 0.5) * 0.6;
        x = std::clamp(x + 3 * std::cos(heading), 0.0, double(kWidth - 1));
        y = std::clamp(y + 3 * std::sin(heading), 0.0, double(kHeight - 1));
    }
    s->Finish();
    return s;
}

// count items spread over the screen: every other one a stroke, the rest lines,
// boxes, ellipses, arrows and closing segments, with the five pen widths.
void fillPage(UnitLink &ring, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const int widths[] = {1, 2, 3, 5, 10};
    for (int i = 0; i < count; ++i) {
        Unit *s = nullptr;
        if (i % 2 == 0) {
            s = handStroke(rng);
        } else {
            switch ((i / 2) % 5) {
            case 0: s = new UnitLine; break;
            case 1: s = new UnitRect; break;
            case 2: s = new UnitCecle; break;
            case 3: s = new Unittop; break;
            default: s = new Unitpoint; break;
            }
            const int x = pick(0, kWidth - 1), y = pick(0, kHeight - 1);
            s->SetStart(x, y);
            s->SetEnd(x + pick(-150, 150), y + pick(-150, 150));
        }
        s->Pen.Width = widths[pick(0, 4)];
        s->Pen.Color = TColor(pick(0, 0xFFFFFF));
        ring.Add(s);
    }
}

// count strokes of `points` points each, and nothing else: a page of handwriting.
void fillWithStrokes(UnitLink &ring, int count, int points, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        UnitStroke *s = handStroke(rng, points);
        s->Pen.Width = 3;
        s->Pen.Color = TColor(0xFF0000);
        ring.Add(s);
    }
}

std::unique_ptr<TForm1> makeForm(int items, int strokePoints = 0)
{
    QImage desktop(kWidth, kHeight, QImage::Format_RGB32);
    desktop.fill(qRgb(40, 90, 140));
    TForm1::Options o;
    o.background = desktop;
    o.exeDir = QDir::tempPath() + QLatin1Char('/');
    o.show = false;
    auto form = std::make_unique<TForm1>(o);
    if (strokePoints > 0)
        fillWithStrokes(*form->Shapes, items, strokePoints, 7);
    else
        fillPage(*form->Shapes, items, 7);
    form->scene().invalidate();
    form->Repaint();
    return form;
}

// The newest item, a 120 x 80 rectangle in the middle of the screen, dragged 6 pixels
// back and forth by the move tool: one drag step per iteration.
void moveStep(benchmark::State &state, int items)
{
    auto form = makeForm(items);
    auto *rect = new UnitRect;
    rect->SetStart(900, 500);
    rect->SetEnd(1020, 580);
    rect->Pen.Width = 3;
    form->Shapes->Add(rect);
    form->scene().invalidate();
    form->Repaint();
    form->Tool = ToolMove;
    MoveTool tool;
    tool.Press(*form, 960, 500);
    if (form->CurrentShape != rect) {
        state.SkipWithError("the rectangle was not picked");
        return;
    }
    int dir = 1;
    for (auto _ : state) {
        // Out and back: the item steps by (6, 4) one way, then the other.
        tool.Move(*form, ssLeft, dir > 0 ? 966 : 960, dir > 0 ? 504 : 500);
        dir = -dir;
    }
    tool.Release(*form, 960, 500);
    form->Pressed = false;
}

void BM_MoveStepAmong1k(benchmark::State &state) { moveStep(state, 1000); }
void BM_MoveStepAmong10k(benchmark::State &state) { moveStep(state, 10000); }
BENCHMARK(BM_MoveStepAmong1k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveStepAmong10k)->Unit(benchmark::kMicrosecond);

TForm1 *g_tenThousand = nullptr;
// The same number of items as small strokes of 11 points (short words of writing), where
// each item's own damage is a small box of its own.
TForm1 *g_smallStrokes = nullptr;

// The whole page drawn again: the background everywhere, then every item.
void fullRepaint(benchmark::State &state, TForm1 &form)
{
    for (auto _ : state) {
        form.scene().invalidate();
        form.Repaint();
    }
}

// "清除屏幕" (not timed), then "取消" bringing all 10,000 items back.
void undoClear(benchmark::State &state, TForm1 &form)
{
    for (auto _ : state) {
        state.PauseTiming();
        form.N4Click();
        state.ResumeTiming();
        form.DeleteClick();
    }
    if (form.Shapes->Count() != 10000)
        state.SkipWithError("the undo did not bring every item back");
}

void BM_FullRepaint10k(benchmark::State &state) { fullRepaint(state, *g_tenThousand); }
void BM_UndoClear10k(benchmark::State &state) { undoClear(state, *g_tenThousand); }
void BM_FullRepaint10kSmall(benchmark::State &state) { fullRepaint(state, *g_smallStrokes); }
void BM_UndoClear10kSmall(benchmark::State &state) { undoClear(state, *g_smallStrokes); }
BENCHMARK(BM_FullRepaint10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoClear10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint10kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoClear10kSmall)->Unit(benchmark::kMillisecond);

// "清除屏幕" itself, with its repaint; the undo that brings the items back is not timed.
void BM_Clear10kSmall(benchmark::State &state)
{
    TForm1 &form = *g_smallStrokes;
    for (auto _ : state) {
        form.N4Click();
        state.PauseTiming();
        form.DeleteClick();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clear10kSmall)->Unit(benchmark::kMillisecond);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

struct StrokeMemory {
    double heldPerPoint = 0;    // after the next repaint
    double pendingPerPoint = 0; // before it, with the damage still recorded
};

// Strokes drawn with the pen tool on the window; the heap they leave behind, per point.
// The first strokes fill the undo history to its limit, so what is measured is what
// every further stroke adds for good.
StrokeMemory strokeMemory()
{
    auto form = makeForm(0);
    form->Tool = ToolPen;
    std::mt19937 rng(11);
    const auto drawStrokes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            std::unique_ptr<UnitStroke> path(handStroke(rng));
            const std::vector<QPoint> &pts = path->Points();
            form->FormMouseDown(mbLeft, ssLeft, pts.front().x(), pts.front().y());
            for (std::size_t k = 1; k < pts.size(); ++k)
                form->FormMouseMove(ssLeft, pts[k].x(), pts[k].y());
            form->FormMouseUp(mbLeft, 0, pts.back().x(), pts.back().y());
        }
    };
    drawStrokes(int(Scene::kUndoLimit) + 50);
    form->Repaint();
    malloc_trim(0);
    const std::size_t before = heapInUse();
    const int strokes = 1000;
    drawStrokes(strokes);
    const std::size_t pending = heapInUse();
    form->Repaint();
    const std::size_t held = heapInUse();
    const double points = double(strokes) * 200;
    StrokeMemory m;
    m.heldPerPoint = (double(held) - double(before)) / points;
    m.pendingPerPoint = (double(pending) - double(before)) / points;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(kWidth, kHeight);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const StrokeMemory memory = strokeMemory();
    auto tenThousand = makeForm(10000);
    g_tenThousand = tenThousand.get();
    auto smallStrokes = makeForm(10000, 11);
    g_smallStrokes = smallStrokes.get();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_tenThousand = nullptr;
    g_smallStrokes = nullptr;

    // On a line of their own, whatever colour codes the console reporter left behind.
    std::printf("\n");
    // In CPU time: these steps run for seconds, long enough for other jobs on a shared
    // machine to stretch their wall time by half or more.
    reporter.cpuRatio("move-tool step among 10k items / among 1k (1080p, half strokes)", "BM_MoveStepAmong10k",
                   "BM_MoveStepAmong1k", "target <= 1.5");
    reporter.cpuRatio("undo of a clear of 10k items / full repaint of them", "BM_UndoClear10k", "BM_FullRepaint10k",
                   "target <= 1.2");
    reporter.cpuRatio("undo of a clear of 10k 11-point strokes / full repaint of them", "BM_UndoClear10kSmall",
                      "BM_FullRepaint10kSmall", "target <= 1.2");
    reporter.cpuRatio("clear of 10k 11-point strokes / full repaint of them", "BM_Clear10kSmall", "BM_FullRepaint10kSmall",
                      "target < 1");
    std::printf("RATIO heap per point of finished strokes, bytes %10.2f   (target <= 16; 1,000 strokes of 200 points)\n",
                memory.heldPerPoint);
    std::printf("RATIO the same before the next repaint, bytes %10.2f   (reported; damage still recorded)\n",
                memory.pendingPerPoint);
    return 0;
}
