// The lesson journal's cost: a pen stroke with and without the journal listening (what
// the window thread pays per step), how soon a step is on disk, and a lesson of 50
// slides with 200 strokes each: its file's size and the time its export takes.
#include "BenchSupport.h"

#include "lesson/Journal.h"
#include "lesson/LessonExport.h"
#include "lesson/LessonFile.h"
#include "lesson/LessonRecorder.h"
#include "shapes/ShapeTools.h"
#include "tests/support/BareHost.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// A slide as a projector shows one: a title, lines of text, a picture with gradients.
QImage slidePicture(int n)
{
    // The picture depends on n alone, so every run stores and exports the same slides.
    QImage img(1920, 1080, QImage::Format_RGB32);
    img.fill(qRgb(250, 248, 240));
    QPainter p(&img);
    QLinearGradient g(0, 0, 1920, 1080);
    // Steps of 37 degrees give each of the 50 slides its own hue: slide 10 starts at 370 % 360 =
    // 10 and ends at 460 % 360 = 100.
    g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 90) % 360, 200, 120));
    p.fillRect(1100, 250, 700, 600, g);
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(64);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(120, 160, QStringLiteral("第 %1 课：分数的加法与减法").arg(n + 1));
    QFont body(QStringLiteral("黑体"));
    body.setPixelSize(36);
    p.setFont(body);
    for (int line = 0; line < 10; ++line)
        p.drawText(140, 280 + line * 70, QStringLiteral("%1. 同分母分数相加，分母不变，分子相加 %2").arg(line + 1).arg(n));
    // Seeded with the slide's number, so the squares repeat from run to run. Offsets below 650 and
    // 550 keep each 30-pixel square inside the 700×600 gradient.
    QRandomGenerator rng{quint32(n)};
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(1100 + int(rng.bounded(650)), 250 + int(rng.bounded(550)), 30, 30),
                   QColor::fromRgb(rng.generate()));
    return img;
}

// A handwritten-looking stroke of 40 points.
std::vector<QPoint> strokePath(int i)
{
    std::vector<QPoint> path;
    // Keeps every stroke on the 1920×1080 page: x0 is at most 1699 and the stroke runs 156 pixels
    // on from it, while y0 stays between 80 and 979 with a wave of 20 either way. Stroke 20, for
    // example, starts from x0 = 440 and y0 = 240.
    const int x0 = 100 + (i * 97) % 1600, y0 = 80 + (i * 53) % 900;
    for (int k = 0; k < 40; ++k)
        path.emplace_back(x0 + k * 4, y0 + int(20 * std::sin(k * 0.4 + i)));
    return path;
}

// Members are destroyed in reverse order, so the recorder, which is built on the host and the
// journal, goes before both of them.
struct World {
    std::unique_ptr<BareHost> host;
    std::unique_ptr<Journal> journal;
    std::unique_ptr<LessonRecorder> recorder;
    PenTool pen;
    QTemporaryDir dir;
};

// Both benchmarks share this loop, so the journal and its recorder are the only difference between
// them. Without the journal both pointers stay null; with it, constructing the recorder is all the
// wiring there is, and the loop never calls it.
void strokes(benchmark::State &state, bool journalOn)
{
    World w;
    w.host = std::make_unique<BareHost>(slidePicture(0));
    if (journalOn) {
        w.journal = std::make_unique<Journal>(w.dir.filePath(QStringLiteral("bench.qvlesson")));
        w.recorder = std::make_unique<LessonRecorder>(*w.host, *w.journal);
    }
    int i = 0;
    for (auto _ : state) {
        w.host->gesture(w.pen, strokePath(i++));
        // Emptying the page at 200 strokes, the count of one slide in the lesson below, keeps the
        // cost of a stroke from growing with the number of iterations. The clearing itself is not
        // timed.
        if (w.host->Shapes->Count() >= 200) {
            state.PauseTiming();
            w.host->scene().clearPage();
            state.ResumeTiming();
        }
    }
}

void BM_StrokeWithoutJournal(benchmark::State &state) { strokes(state, false); }
void BM_StrokeWithJournal(benchmark::State &state) { strokes(state, true); }
BENCHMARK(BM_StrokeWithoutJournal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeWithJournal)->Unit(benchmark::kMicrosecond);

// Adds up the files in subfolders too; an empty or missing folder gives 0.
qint64 filesSize(const QString &dir)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// Runs once with its own timers, not as a registered benchmark, since it needs the worst single
// wait and the size of one whole lesson.
void lessonFigures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.qvlesson"));
    BareHost host(slidePicture(0));
    PenTool pen;
    double worstMs = 0, sumMs = 0;
    int measured = 0;
    {
        // The block ends the recorder and then the journal before the file is measured and read
        // back below.
        Journal journal(path);
        LessonRecorder recorder(host, journal);
        for (int s = 0; s < 50; ++s) {
            // The host already starts on slide 0, so 49 new snapshots make 50 slides.
            if (s > 0)
                host.scene().newSnapshot(slidePicture(s));
            for (int k = 0; k < 200; ++k) {
                host.gesture(pen, strokePath(s * 200 + k));
                // Every tenth step, how long until it is in the file: the writer is
                // given the time a teacher takes between strokes (a quarter second).
                if (k % 10 == 0) {
                    QElapsedTimer t;
                    t.start();
                    // Taken after the gesture has returned, so the count covers all that the
                    // stroke submitted. The wait ends once the written count reaches it; polling
                    // every 200 microseconds can add at least that much to a reading. With 20
                    // samples a slide, the lesson gives 1,000.
                    const std::uint64_t target = journal.submitted();
                    while (journal.written() < target)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    const double ms = t.nsecsElapsed() / 1e6;
                    worstMs = std::max(worstMs, ms);
                    sumMs += ms;
                    ++measured;
                }
            }
        }
    }
    // Data may still be in the "-wal" file beside the lesson, so both are counted; a file that
    // does not exist adds 0.
    const double fileMb = double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size()) / 1e6;
    Lesson lesson;
    QString error;
    QElapsedTimer t;
    t.start();
    LessonFile::read(path, lesson, error);
    const double readS = t.nsecsElapsed() / 1e9;
    // Restarted so that the export's time leaves out the reading; the printed figure adds the two.
    t.restart();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const LessonExport::Result r =
        LessonExport::write(lesson, pdf, dir.filePath(QStringLiteral("pictures")), QDateTime::currentDateTime());
    const double exportS = t.nsecsElapsed() / 1e9;
    std::printf("RATIO lesson step on disk, worst of %d, ms      %10.2f   (target < 1000; mean %.2f ms)\n", measured,
                worstMs, sumMs / std::max(1, measured));
    std::printf("RATIO lesson file, 50 slides x 200 strokes, MB  %10.2f   (target < 50)\n", fileMb);
    std::printf("RATIO lesson export (read %.2f s + PDF and PNGs), s %10.2f   (target < 10; %d pages, %s)\n", readS,
                readS + exportS, r.pages, r.ok ? "ok" : qPrintable(r.error));
    std::printf("RATIO lesson PDF, MB                            %10.2f   (reported; pictures %.2f MB)\n",
                QFileInfo(pdf).size() / 1e6, filesSize(dir.filePath(QStringLiteral("pictures"))) / 1e6);
}

} // namespace

// The offscreen screen has to be configured before QApplication starts the platform, and the
// application must exist before slidePicture draws text.
int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(1920, 1080);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The benchmark library's CPU time by default covers only the thread running the loop, so work
    // done on other threads is not in this ratio.
    reporter.cpuRatio("pen stroke with the journal / without", "BM_StrokeWithJournal", "BM_StrokeWithoutJournal",
                      "target < 1.10");
    // Comes after the timed benchmarks, so its load does not disturb them, and runs whatever
    // benchmark filter was given.
    lessonFigures();
    return 0;
}
