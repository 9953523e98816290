// Ink to shape at the pen's release: recognising a 500-point stroke (a wobbly circle,
// which goes through every test, and a scribble that is none), against copying one
// full 1080p frame.
#include "BenchSupport.h"

#include "shapes/InkRecognizer.h"

#include <cmath>

namespace {

// Filled in main before the benchmarks run. At four bytes a pixel, one copy moves about 8.3 MB.
QImage g_frame;

std::vector<QPointF> circle(int n)
{
    std::vector<QPointF> p;
    for (int i = 0; i < n; ++i) {
        // The angle runs to 6.387 for 500 points, a little past the full turn of 6.283, so the
        // ends overlap: the first point is (700, 400) and the last (700, 419).
        const double t = 6.4 * i / n;
        p.emplace_back(std::round(500 + 200 * std::cos(t) + 2 * std::sin(7 * t)), std::round(400 + 180 * std::sin(t)));
    }
    return p;
}

std::vector<QPointF> scribble(int n)
{
    std::vector<QPointF> p;
    // The two sines repeat about every 90 and 57 points while x drifts 0.3 a point, about 150
    // pixels over 500, so the line keeps crossing itself without closing into one outline.
    for (int i = 0; i < n; ++i)
        p.emplace_back(300 + 200 * std::sin(i * 0.07) + i * 0.3, 300 + 150 * std::sin(i * 0.11));
    return p;
}

void BM_FullFrameCopy(benchmark::State &state) { copyFullFrame(state, g_frame); }
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

void BM_RecogniseCircle500(benchmark::State &state)
{
    // Built once, outside the timed loop, so only the recognition is measured.
    const auto points = circle(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizeStroke(points));
}
BENCHMARK(BM_RecogniseCircle500)->Unit(benchmark::kMicrosecond);

void BM_RecogniseScribble500(benchmark::State &state)
{
    const auto points = scribble(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizeStroke(points));
}
BENCHMARK(BM_RecogniseScribble500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    g_frame = QImage(1920, 1080, QImage::Format_RGB32);
    g_frame.fill(qRgb(40, 90, 140));
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter's times are in nanoseconds.
    const double circleUs = reporter.get("BM_RecogniseCircle500") / 1e3;
    std::printf("RATIO recognising a 500-point circle, microseconds %10.1f   (target < 5000)\n", circleUs);
    reporter.ratio("recognising a 500-point stroke / full-frame copy (1080p)", "BM_RecogniseCircle500", "BM_FullFrameCopy",
                   "reported");
    return 0;
}
