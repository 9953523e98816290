// Capturing a whole 4K screen with auto-save against copying one full frame, and one
// resize step of a small panel stretched over the 4K screen against a bare stretched draw.
#include "BenchSupport.h"

#include "app/Form1.h"
#include "capture/PicturePanel.h"

#include <QAction>
#include <QDir>
#include <QPainter>

#include <cstring>
#include <vector>

namespace {

constexpr int ScreenW = 3840, ScreenH = 2160;

TForm1 *g_form = nullptr;
QString g_dataDir;

void emptyDataDir()
{
    QDir dir(g_dataDir);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

void dropPanels(TForm1 &f)
{
    for (auto &p : f.Panels)
        delete p.data();
    f.Panels.clear();
}

void BM_FullFrameCopy(benchmark::State &state)
{
    copyFullFrame(state, g_form->canvasImage());
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

// Press, drag over the whole screen and release with "采集存储" checked: the rubber band,
// the composed screen, the 3840 x 2160 panel and its BMP file.
void BM_Capture4KAutoSave(benchmark::State &state)
{
    TForm1 &f = *g_form;
    f.Tool = ToolCapture;
    if (!f.captureStorageChecked())
        f.N35Click();
    for (auto _ : state) {
        state.PauseTiming();
        dropPanels(f);
        emptyDataDir();
        f.CaptureCount = 0;
        state.ResumeTiming();
        f.FormMouseDown(mbLeft, ssLeft, 0, 0);
        f.FormMouseMove(ssLeft, ScreenW / 2, ScreenH / 2);
        f.FormMouseMove(ssLeft, ScreenW + 1, ScreenH + 1);
        f.FormMouseUp(mbLeft, 0, ScreenW + 1, ScreenH + 1);
    }
    if (f.Panels.size() != 1 || f.Panels.back()->size() != QSize(ScreenW, ScreenH) ||
        !QFileInfo::exists(g_dataDir + QStringLiteral("0001.bmp")))
        state.SkipWithError("the capture did not make a 4K panel and its file");
    dropPanels(f);
    emptyDataDir();
    f.N35Click();
}
BENCHMARK(BM_Capture4KAutoSave)->Unit(benchmark::kMicrosecond);

QImage smallPicture()
{
    QImage img(199, 99, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x, y * 2, (x + y) & 0xFF));
    return img;
}

// The steps alternate between two sizes so every one really resizes.
QSize stepSize(int i) { return (i & 1) ? QSize(ScreenW - 1, ScreenH - 1) : QSize(ScreenW, ScreenH); }

void BM_BareStretchedDraw4K(benchmark::State &state)
{
    const QImage picture = smallPicture();
    QImage target(ScreenW, ScreenH, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(QPoint(0, 0), stepSize(i++)), picture);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_BareStretchedDraw4K)->Unit(benchmark::kMicrosecond);

// A bottom-right corner drag step through the panel handler, then the panel painting
// itself at its new size.
void BM_PanelResizeStep4K(benchmark::State &state)
{
    TForm1 &f = *g_form;
    auto *panel = new PicturePanel(&f, smallPicture());
    panel->setGeometry(0, 0, 199, 99);
    panel->show();
    f.Image0MouseMove(panel, 0, 196, 96);
    f.Image0MouseDown(panel, mbLeft, ssLeft, 196, 96);
    QImage target(ScreenW, ScreenH, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        const QSize s = stepSize(i++);
        f.Image0MouseMove(panel, ssLeft, 196 + s.width() - 199, 96 + s.height() - 99);
        panel->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    f.Image0MouseUp(panel, mbLeft, 0, 0, 0);
    // The far corner really is painted: the picture's last pixel, stretched.
    target.fill(Qt::black);
    panel->render(&target);
    if (panel->size() != stepSize(i - 1) || target.pixel(panel->width() - 1, panel->height() - 1) == qRgb(0, 0, 0))
        state.SkipWithError("the corner drag did not resize and repaint the panel");
    delete panel;
}
BENCHMARK(BM_PanelResizeStep4K)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(ScreenW, ScreenH);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir data;
    g_dataDir = data.path() + QLatin1Char('/');
    QImage desktop(ScreenW, ScreenH, QImage::Format_RGB32);
    for (int y = 0; y < ScreenH; ++y)
        std::memset(desktop.scanLine(y), y & 0xFF, desktop.bytesPerLine());
    TForm1::Options o;
    o.background = desktop;
    o.exeDir = g_dataDir;
    TForm1 form(o);
    QApplication::processEvents();
    g_form = &form;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("capture 4K with auto-save / full-frame copy", "BM_Capture4KAutoSave", "BM_FullFrameCopy",
                   "reported");
    reporter.ratio("panel resize step to 4K / bare drawImage", "BM_PanelResizeStep4K", "BM_BareStretchedDraw4K",
                   "target < 1.5");
    g_form = nullptr;
    return 0;
}
