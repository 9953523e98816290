// The first stroke after start-up against later ones on a 4K overlay. The canvas shares
// the snapshot's pixels until the first frame is shown and then gets pixels of its own;
// if that copy were left to the first stroke, the first pen move would pay for copying
// and faulting in a screen-sized buffer.
#include "BenchSupport.h"

#include "app/Form1.h"

#include <QDir>

#include <memory>

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

QImage desktopPicture()
{
    QImage desktop(kWidth, kHeight, QImage::Format_RGB32);
    desktop.fill(qRgb(40, 90, 140));
    return desktop;
}

std::unique_ptr<TForm1> startForm(bool show)
{
    TForm1::Options o;
    o.background = desktopPicture();
    o.exeDir = QDir::tempPath() + QLatin1Char('/');
    o.show = show;
    auto form = std::make_unique<TForm1>(o);
    QApplication::processEvents(); // the first paint and whatever follows it
    QApplication::processEvents();
    form->Tool = ToolPen;
    return form;
}

// The first 20-pixel move of the pen on a freshly started overlay, with the paint of
// what it damaged: the start of the first stroke as the teacher feels it.
void firstMove(benchmark::State &state, bool show)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = startForm(show);
        form->FormMouseDown(mbLeft, ssLeft, 400, 400);
        form->repaint(form->canvas().takeDamage());
        state.ResumeTiming();
        form->FormMouseMove(ssLeft, 420, 401);
        form->repaint(form->canvas().takeDamage());
        state.PauseTiming();
        form->FormMouseUp(mbLeft, 0, 420, 401);
        form.reset();
        state.ResumeTiming();
    }
}

void BM_FirstPenMoveAfterStart(benchmark::State &state)
{
    firstMove(state, true);
}
BENCHMARK(BM_FirstPenMoveAfterStart)->Unit(benchmark::kMicrosecond)->Iterations(30);

// The same without a first paint (a window never shown): nothing has given the canvas
// its own pixels yet, so the first move pays for the copy. Shows what the copy after
// the first frame saves.
void BM_FirstPenMoveWithoutFirstPaint(benchmark::State &state)
{
    firstMove(state, false);
}
BENCHMARK(BM_FirstPenMoveWithoutFirstPaint)->Unit(benchmark::kMicrosecond)->Iterations(30);

// Later moves of one long stroke.
void BM_LaterPenMove(benchmark::State &state)
{
    auto form = startForm(true);
    form->FormMouseDown(mbLeft, ssLeft, 400, 400);
    for (int i = 1; i <= 10; ++i) // well into the stroke
        form->FormMouseMove(ssLeft, 400 + 20 * i, 400 + i % 3);
    form->repaint(form->canvas().takeDamage());
    int x = 600, dir = 20;
    for (auto _ : state) {
        x += dir;
        if (x > 3600 || x < 200)
            dir = -dir;
        form->FormMouseMove(ssLeft, x, 400 + (x / 20) % 50);
        form->repaint(form->canvas().takeDamage());
    }
    form->FormMouseUp(mbLeft, 0, x, 400);
}
BENCHMARK(BM_LaterPenMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(kWidth, kHeight);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("first pen move after start / later move (4K)", "BM_FirstPenMoveAfterStart", "BM_LaterPenMove",
                   "target < 2");
    reporter.ratio("same, canvas copy left to the stroke (4K)", "BM_FirstPenMoveWithoutFirstPaint",
                   "BM_LaterPenMove", "for comparison");
    return 0;
}
