// The first stroke after start-up against later ones on a 4K overlay. The canvas shares
// the snapshot's pixels until the first frame is shown and then gets pixels of its own;
// if that copy were left to the first stroke, the first pen move would pay for copying
// and faulting in a screen-sized buffer. After the copy the drawing path is run once,
// so the first move also finds its code and data back in the caches the copies of the
// start pushed them out of.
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

// One 20-pixel move of the pen with the paint of what it damaged, timed alone. Every
// move the teacher makes reaches the window through the event loop, so the loop runs
// just before it, as it would; a move timed straight after the previous one, in a
// tight loop, would find every cache and translation warm and be no fair yardstick.
void timedMove(benchmark::State &state, TForm1 &form, int x, int y)
{
    QApplication::processEvents();
    state.ResumeTiming();
    form.FormMouseMove(ssLeft, x, y);
    form.repaint(form.canvas().takeDamage());
    state.PauseTiming();
}

// The first move of the first stroke on a freshly started overlay: the start of the
// first stroke as the teacher feels it.
void firstMove(benchmark::State &state, bool show)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = startForm(show);
        form->FormMouseDown(mbLeft, ssLeft, 400, 400);
        timedMove(state, *form, 420, 401);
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

// Later moves on an overlay started the same way, after a first stroke of ten moves
// with the event loop run before each one, as the teacher's moves arrive.
void laterMove(benchmark::State &state, bool sameStroke)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = startForm(true);
        form->FormMouseDown(mbLeft, ssLeft, 400, 400);
        for (int i = 1; i <= 10; ++i) {
            form->FormMouseMove(ssLeft, 400 + 20 * i, 400 + i % 3);
            form->repaint(form->canvas().takeDamage());
            QApplication::processEvents();
        }
        if (sameStroke) {
            timedMove(state, *form, 620, 401);
        } else {
            // Somewhere else on the screen, as a new stroke usually is.
            form->FormMouseUp(mbLeft, 0, 600, 401);
            form->FormMouseDown(mbLeft, ssLeft, 2400, 1500);
            timedMove(state, *form, 2420, 1501);
        }
        form->FormMouseUp(mbLeft, 0, 0, 0);
        form.reset();
        state.ResumeTiming();
    }
}

// The first move of a second stroke.
void BM_FirstMoveOfALaterStroke(benchmark::State &state)
{
    laterMove(state, false);
}
BENCHMARK(BM_FirstMoveOfALaterStroke)->Unit(benchmark::kMicrosecond)->Iterations(30);

// The eleventh move of the first stroke, next to the ones before it.
void BM_LaterMoveOfTheSameStroke(benchmark::State &state)
{
    laterMove(state, true);
}
BENCHMARK(BM_LaterMoveOfTheSameStroke)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(kWidth, kHeight);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("first pen move after start / later move (4K)", "BM_FirstPenMoveAfterStart",
                   "BM_LaterMoveOfTheSameStroke", "target < 2");
    reporter.ratio("first pen move after start / first of a later stroke (4K)", "BM_FirstPenMoveAfterStart",
                   "BM_FirstMoveOfALaterStroke", "for comparison");
    reporter.ratio("same, canvas copy left to the stroke (4K)", "BM_FirstPenMoveWithoutFirstPaint",
                   "BM_LaterMoveOfTheSameStroke", "for comparison");
    return 0;
}
