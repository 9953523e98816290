// The snapshot of a screen that is not the primary one against the primary's: both
// screens the same size, grabbed through the same X shared-memory path. Run by
// bench/run.sh on a wide Xvfb server split into two monitors.
#include "../BenchSupport.h"
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

QScreen *g_primary = nullptr;
QScreen *g_other = nullptr;

void grab(benchmark::State &state, QScreen *screen)
{
    for (auto _ : state) {
        QImage shot = grabScreen(screen);
        if (shot.isNull()) {
            state.SkipWithError("the grab gave nothing");
            return;
        }
        benchmark::DoNotOptimize(shot.constBits());
    }
}

void BM_GrabPrimaryScreen(benchmark::State &state) { grab(state, g_primary); }
void BM_GrabOtherScreen(benchmark::State &state) { grab(state, g_other); }
BENCHMARK(BM_GrabPrimaryScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabOtherScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_primary = QGuiApplication::primaryScreen();
    for (QScreen *s : QGuiApplication::screens())
        if (s != g_primary && s->size() == g_primary->size())
            g_other = s;
    if (!g_other) {
        std::fprintf(stderr, "grab_screens: needs two screens of the same size\n");
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.ratio("snapshot of a non-primary screen / of the primary", "BM_GrabOtherScreen", "BM_GrabPrimaryScreen",
                   "target <= 1.0 within noise; 1280x800 each");
    return 0;
}
