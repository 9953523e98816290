// Speed of the shape ring and of a move-tool drag step, each set against a reference
// measured in the same run: a full-frame copy for the ring, a full repaint for the
// drag step (which should cost well under a quarter of it).
#include "app/Form1.h"
#include "platform/Canvas.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "scene/UnitLink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

// Size of the frame that is copied and drawn on, and the default spread of the shapes. The form
// benchmarks use the primary screen's size instead, so the two agree only while the offscreen
// configuration below gives the same numbers.
constexpr int kWidth = 1920, kHeight = 1080;

// Nanoseconds per iteration of each benchmark, for the table printed at the end.
std::map<std::string, double> g_nsPerIteration;

using Clock = std::chrono::steady_clock;

// Divides the wall time of the whole loop by its iterations: 2,000,000 ns over 4 iterations is
// stored as 500,000. The library may run a benchmark function several times with different
// iteration counts; each call overwrites the entry, so the last run is what main() prints.
void record(benchmark::State &state, const std::string &name, Clock::duration total)
{
    const double ns = std::chrono::duration<double, std::nano>(total).count() / double(state.iterations());
    g_nsPerIteration[name] = ns;
    // The counter appears only if the frame copy has already been recorded, so BM_FrameCopy has to
    // be registered first; a filter that leaves it out drops the counter from the others.
    auto it = g_nsPerIteration.find("frame copy");
    if (it != g_nsPerIteration.end() && name != "frame copy")
        state.counters["x_frame_copy"] = ns / it->second;
}

// A mixed set of shapes spread over the screen: lines, boxes, ellipses, arrows and
// closing segments with the five pen widths.
void fillRing(UnitLink &ring, int count, unsigned seed, int width = kWidth, int height = kHeight)
{
    // A fixed seed gives the same shapes each time the library calls a benchmark again, so its
    // runs stay comparable.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const int widths[] = {1, 2, 3, 5, 10};
    for (int i = 0; i < count; ++i) {
        Unit *s = nullptr;
        // The kinds take turns, so 1,000 shapes are 200 of each.
        switch (i % 5) {
        case 0: s = new UnitLine; break;
        case 1: s = new UnitRect; break;
        case 2: s = new UnitCecle; break;
        case 3: s = new Unittop; break;
        default: s = new Unitpoint; break;
        }
        const int x = pick(0, width - 1), y = pick(0, height - 1);
        s->SetStart(x, y);
        // Only the start is held inside the area. An end can lie up to 150 pixels outside it: a
        // start at x = 0 may end at x = -150.
        s->SetEnd(x + pick(-150, 150), y + pick(-150, 150));
        s->Pen.Width = widths[pick(0, 4)];
        s->Pen.Color = TColor(pick(0, 0xFFFFFF));
        ring.Add(s);
    }
}

QImage frame()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

void BM_FrameCopy(benchmark::State &state)
{
    const QImage src = frame();
    // A second picture built on its own, not a copy of src: QImage shares pixels between copies,
    // and the first bits() would then add a detach to the time.
    QImage dst = frame();
    const auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(dst.bits(), src.constBits(), std::size_t(src.sizeInBytes()));
        // Together with ClobberMemory() this makes the compiler treat the copied pixels as used,
        // so it can't drop the memcpy.
        benchmark::DoNotOptimize(dst.bits());
        benchmark::ClobberMemory();
    }
    record(state, "frame copy", Clock::now() - start);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

void BM_DrawAll(benchmark::State &state)
{
    UnitLink ring;
    fillRing(ring, int(state.range(0)), 1);
    QImage img = frame();
    RasterCanvas canvas(&img);
    const auto start = Clock::now();
    for (auto _ : state) {
        ring.DrawAll(canvas);
        // The damage is taken in every pass, so its cost counts as part of drawing, as it does in
        // BM_FullRepaint.
        canvas.takeDamage();
    }
    // This builds "DrawAll 1000" and "DrawAll 10000", the keys main() looks up; a new Arg needs
    // its name added there to be printed.
    record(state, "DrawAll " + std::to_string(state.range(0)), Clock::now() - start);
}
BENCHMARK(BM_DrawAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindAt(benchmark::State &state)
{
    UnitLink ring;
    fillRing(ring, 100000, 2);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1);
    int hits = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        Unit *s = ring.FindAt(px(rng), py(rng));
        // Adds 1 for a hit and 0 for a miss, so hit_share ends between 0 and 1 and tells how far
        // the time rests on early hits.
        hits += s != nullptr;
        benchmark::DoNotOptimize(s);
    }
    record(state, "FindAt 100000", Clock::now() - start); // random points: usually an early hit
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_FindAt)->Unit(benchmark::kMicrosecond);

// A point no shape is near: every one of the 100,000 is asked.
void BM_FindAtMiss(benchmark::State &state)
{
    UnitLink ring;
    fillRing(ring, 100000, 2);
    const auto start = Clock::now();
    for (auto _ : state) {
        // Starts are never negative and ends reach -150 at the lowest, so this point is at least
        // 4,850 pixels from every shape's end points on both axes.
        Unit *s = ring.FindAt(-5000, -5000);
        benchmark::DoNotOptimize(s);
    }
    record(state, "FindAt miss", Clock::now() - start);
}
BENCHMARK(BM_FindAtMiss)->Unit(benchmark::kMicrosecond);

// A window with 1,000 shapes, shown over a plain snapshot.
std::unique_ptr<TForm1> makeForm()
{
    TForm1::Options o;
    o.background = frame();
    o.show = false;
    auto form = std::make_unique<TForm1>(o);
    // Spreads the shapes over the real screen size, which differs from kWidth x kHeight if the
    // platform fell back to its default screen.
    const QSize size = QGuiApplication::primaryScreen()->size();
    fillRing(*form->Shapes, 1000, 4, size.width(), size.height());
    form->Repaint();
    return form;
}

void BM_FullRepaint(benchmark::State &state)
{
    auto form = makeForm();
    const auto start = Clock::now();
    for (auto _ : state) {
        // The background goes first, since it would cover shapes drawn before it.
        form->RestoreBackground();
        form->Shapes->DrawAll(form->canvas());
        form->canvas().takeDamage();
    }
    record(state, "full repaint", Clock::now() - start);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_MoveStep(benchmark::State &state)
{
    // The same seed and count as in BM_FullRepaint, so the ratio compares a step and a repaint
    // over the same 1,000 shapes.
    auto form = makeForm();
    // A 120 x 80 rectangle, the newest shape, dragged 6 pixels back and forth.
    auto *rect = new UnitRect;
    rect->SetStart(900, 500);
    rect->SetEnd(1020, 580);
    rect->Pen.Width = 3;
    form->Shapes->Add(rect);
    form->Repaint();
    form->Tool = ToolMove;
    MoveTool tool;
    // Presses the middle of the rectangle's top edge, which runs from x = 900 to 1020 at y = 500.
    tool.Press(*form, 960, 500);
    // Another shape picked here would make the loop time the wrong drag; returning before record()
    // keeps such a figure out of the table.
    if (form->CurrentShape != rect) {
        state.SkipWithError("the rectangle was not picked");
        return;
    }
    int dir = 1;
    const auto start = Clock::now();
    for (auto _ : state) {
        // Out and back: the item steps by (6, 4) one way, then the other.
        tool.Move(*form, ssLeft, dir > 0 ? 966 : 960, dir > 0 ? 504 : 500);
        // Without the flip, every step after the first would go to the point the pointer is
        // already at.
        dir = -dir;
    }
    record(state, "move step", Clock::now() - start);
    const auto it = g_nsPerIteration.find("full repaint");
    if (it != g_nsPerIteration.end())
        state.counters["x_full_repaint"] = g_nsPerIteration["move step"] / it->second;
    tool.Release(*form, 960, 500);
    form->Pressed = false;
}
BENCHMARK(BM_MoveStep)->Unit(benchmark::kMicrosecond);

// The offscreen platform's screen is made 1920 x 1080 through its configuration file.
QByteArray offscreenPlatform()
{
    // A fixed name, so each run overwrites the same file instead of leaving another behind.
    const QString path = QDir::temp().filePath(QStringLiteral("quorvel-bench-screen.json"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The size is written out here and must be changed together with kWidth and kHeight. A dpr
        // of 1 keeps logical and device pixels equal.
        f.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpiX":96,"logicalDpiY":96,"dpr":1}]})");
        f.close();
        return "offscreen:configfile=" + path.toLocal8Bit();
    }
    // With no file written, the plugin's own screen size applies; main() prints window and canvas
    // sizes, so a difference shows.
    return "offscreen";
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks the platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", offscreenPlatform());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("\nShape benchmarks (window %dx%d, canvas %dx%d)\n", screen.width(), screen.height(), kWidth, kHeight);
    // Asks count() first because operator[] would insert a zero entry for a benchmark that was
    // filtered out.
    const double frameCopy = g_nsPerIteration.count("frame copy") ? g_nsPerIteration["frame copy"] : 0;
    for (const char *name : {"DrawAll 1000", "DrawAll 10000", "FindAt 100000", "FindAt miss"}) {
        if (!g_nsPerIteration.count(name) || frameCopy <= 0)
            continue;
        std::printf("  %-16s %10.1f us  = %7.2f x full-frame copy (%.1f us)\n", name, g_nsPerIteration[name] / 1000,
                    g_nsPerIteration[name] / frameCopy, frameCopy / 1000);
        // Labels without free-standing numbers, so the table's parser finds the value.
        const std::string label = QString::fromLatin1(name)
                                      .replace(QLatin1String("100000"), QLatin1String("100k"))
                                      .replace(QLatin1String("10000"), QLatin1String("10k"))
                                      .replace(QLatin1String("1000"), QLatin1String("1k"))
                                      .replace(QLatin1String("FindAt miss"), QLatin1String("FindAt 100k, a miss,"))
                                      .toStdString();
        // The label's numbers are replaced longest first: with "1000" first, "DrawAll 10000" would
        // turn into "DrawAll 1k0".
        std::printf("RATIO %s shapes (1080p) / full-frame copy %10.4f   (reported; %.1f us / %.1f us)\n", label.c_str(),
                    g_nsPerIteration[name] / frameCopy, g_nsPerIteration[name] / 1000, frameCopy / 1000);
    }
    if (g_nsPerIteration.count("move step") && g_nsPerIteration.count("full repaint")) {
        // A step of 500 us against a repaint of 5,000 us gives 0.1 and "met"; exactly 0.25 counts
        // as "MISSED".
        const double ratio = g_nsPerIteration["move step"] / g_nsPerIteration["full repaint"];
        std::printf("  move step        %10.1f us  = %7.3f x full repaint (%.1f us), target < 0.25: %s\n",
                    g_nsPerIteration["move step"] / 1000, ratio, g_nsPerIteration["full repaint"] / 1000,
                    ratio < 0.25 ? "met" : "MISSED");
        std::printf("RATIO move-tool step among 1k shapes / full repaint %10.4f   (target < 0.25; %.1f us / %.1f us)\n",
                    ratio, g_nsPerIteration["move step"] / 1000, g_nsPerIteration["full repaint"] / 1000);
        if (frameCopy > 0)
            std::printf("RATIO full repaint of 1k shapes / full-frame copy %10.4f   (reported; %.1f us / %.1f us)\n",
                        g_nsPerIteration["full repaint"] / frameCopy, g_nsPerIteration["full repaint"] / 1000,
                        frameCopy / 1000);
    }
    // A missed target is only printed; the exit status stays 0.
    return 0;
}
