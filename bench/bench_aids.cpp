// The presentation aids on a 4K overlay against copying one full frame: a 20-pixel
// pointer move under the spotlight and under the loupe, each with the paint of what it
// changed, and one second's tick of the timer.
#include "BenchOverlay.h"
#include "BenchSupport.h"

#include "app/Form1.h"
#include "classroom/ClassTimer.h"
#include "classroom/PresentationAids.h"
#include "scene/Scene.h"

#include <QDir>
#include <QMouseEvent>

namespace {

TForm1 *g_form = nullptr;

void BM_FullFrameCopy(benchmark::State &state)
{
    copyFullFrame(state, g_form->canvasImage());
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

// The pointer moves 20 pixels over the overlay as a real move event (the aid follows it
// through its filter), then the window paints what was asked for.
void pointerMoves(benchmark::State &state)
{
    TForm1 &f = *g_form;
    int x = 400, dir = 20;
    for (auto _ : state) {
        x += dir;
        if (x > 3400 || x < 400)
            dir = -dir;
        const QPointF at(x, 1000 + (x / 20) % 40);
        QMouseEvent move(QEvent::MouseMove, at, f.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &move);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

void BM_SpotlightMove20px(benchmark::State &state)
{
    auto *spot = new Spotlight(g_form);
    QApplication::processEvents();
    pointerMoves(state);
    delete spot;
    QApplication::processEvents();
}
BENCHMARK(BM_SpotlightMove20px)->Unit(benchmark::kMicrosecond);

void BM_LoupeMove20px(benchmark::State &state)
{
    Scene *scene = &g_form->scene();
    auto *loupe = new Loupe(g_form, [scene]() -> const QImage & { return scene->image(); });
    QApplication::processEvents();
    pointerMoves(state);
    delete loupe;
    QApplication::processEvents();
}
BENCHMARK(BM_LoupeMove20px)->Unit(benchmark::kMicrosecond);

// A running countdown moved on by one second, then the window's paint of the change.
void BM_TimerTick(benchmark::State &state)
{
    long long now = 0;
    auto *timer = new ClassTimer(g_form, [&now] { return now; }, [] {});
    timer->startDown(3600LL * 1000 * 10);
    QApplication::processEvents();
    for (auto _ : state) {
        now += 1000;
        timer->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    delete timer;
    QApplication::processEvents();
}
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);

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
    reporter.ratio("spotlight pointer move 20px (4K) / full-frame copy", "BM_SpotlightMove20px", "BM_FullFrameCopy",
                   "target < 0.25");
    reporter.ratio("loupe pointer move 20px (4K) / full-frame copy", "BM_LoupeMove20px", "BM_FullFrameCopy",
                   "target < 0.25");
    reporter.ratio("timer tick (4K) / full-frame copy", "BM_TimerTick", "BM_FullFrameCopy", "reported; digits only");
    g_form = nullptr;
    return 0;
}
