// Ten fingers writing together with "多人书写" on a 1080p overlay: one touch event that
// moves all ten, through Qt's touch handling and the window's, and the paint of what it
// damaged; and the ten segments drawn by the hands' ink alone; against copying one
// full frame.
#include "BenchSupport.h"

#include "app/Form1.h"
#include "scene/UnitLink.h"
#include "shapes/HandInk.h"

#include <QDir>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

namespace {

TForm1 *g_form = nullptr;
constexpr int kFingers = 10;

void BM_FullFrameCopy(benchmark::State &state)
{
    copyFullFrame(state, g_form->canvasImage());
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// A window of the same size that takes touches and does nothing with them: what Qt's
// delivery of the same events costs by itself.
class BareTouchWindow : public QWidget {
public:
    BareTouchWindow()
    {
        setAttribute(Qt::WA_AcceptTouchEvents);
        setGeometry(0, 0, 1920, 1080);
    }

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

// One event with all ten fingers, through Qt's own touch handling as a panel's are.
void sendTouch(QEventPoint::State state, const std::vector<QPointF> &at, QWidget *to = nullptr)
{
    QTest::QTouchEventWidgetSequence seq = QTest::touchEvent(to ? to : g_form, touchScreen());
    for (int f = 0; f < kFingers; ++f) {
        const QPoint p = at[std::size_t(f)].toPoint();
        if (state == QEventPoint::State::Pressed)
            seq.press(f, p);
        else if (state == QEventPoint::State::Released)
            seq.release(f, p);
        else
            seq.move(f, p);
    }
    seq.commit();
}

// Every finger 20 pixels on (across the width and back, each in its own lane of the
// screen), the window's paint of the ten segments' boxes included.
void BM_TenFingersMove20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    std::vector<QPointF> at;
    for (int i = 0; i < kFingers; ++i)
        at.emplace_back(100, 60 + 100 * i);
    sendTouch(QEventPoint::State::Pressed, at);
    double dir = 20;
    for (auto _ : state) {
        if (at[0].x() + dir > 1800 || at[0].x() + dir < 100)
            dir = -dir;
        for (QPointF &p : at)
            p += QPointF(dir, (int(p.x()) / 20) % 3 - 1);
        sendTouch(QEventPoint::State::Updated, at);
        // The sequence's commit runs the event loop, which paints what the segments
        // damaged; the canvas's own record of it is only let go.
        f.canvas().takeDamage();
    }
    sendTouch(QEventPoint::State::Released, at);
    state.counters["strokes"] = double(f.Shapes->Count());
}
BENCHMARK(BM_TenFingersMove20px)->Unit(benchmark::kMicrosecond);

void BM_TenFingersToBareWindow(benchmark::State &state)
{
    BareTouchWindow bare;
    bare.show();
    QApplication::processEvents();
    std::vector<QPointF> at;
    for (int i = 0; i < kFingers; ++i)
        at.emplace_back(100, 60 + 100 * i);
    sendTouch(QEventPoint::State::Pressed, at, &bare);
    double dir = 20;
    for (auto _ : state) {
        if (at[0].x() + dir > 1800 || at[0].x() + dir < 100)
            dir = -dir;
        for (QPointF &p : at)
            p += QPointF(dir, (int(p.x()) / 20) % 3 - 1);
        sendTouch(QEventPoint::State::Updated, at, &bare);
    }
    sendTouch(QEventPoint::State::Released, at, &bare);
}
BENCHMARK(BM_TenFingersToBareWindow)->Unit(benchmark::kMicrosecond);

// The same ten segments drawn by the hands' ink alone, the window's repaint of their
// boxes included: what the program adds to Qt's delivery of the touch event.
void BM_TenWritersInk20px(benchmark::State &state)
{
    TForm1 &f = *g_form;
    HandInk ink(f);
    std::vector<QPoint> at;
    for (int i = 0; i < kFingers; ++i) {
        at.emplace_back(100, 60 + 100 * i);
        ink.write(i, at.back());
    }
    int dir = 20;
    for (auto _ : state) {
        if (at[0].x() + dir > 1800 || at[0].x() + dir < 100)
            dir = -dir;
        for (int i = 0; i < kFingers; ++i) {
            QPoint &p = at[std::size_t(i)];
            p += QPoint(dir, (p.x() / 20) % 3 - 1);
            ink.writeTo(i, p);
        }
        f.repaint(f.canvas().takeDamage());
    }
    ink.liftAll();
}
BENCHMARK(BM_TenWritersInk20px)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    auto screenConfig = useOffscreenScreen(1920, 1080);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QImage desktop(1920, 1080, QImage::Format_RGB32);
    desktop.fill(qRgb(40, 90, 140));
    TForm1::Options o;
    o.background = desktop;
    o.exeDir = QDir::tempPath() + QLatin1Char('/');
    o.touchScreen = false;
    auto form = std::make_unique<TForm1>(o);
    QApplication::processEvents();
    g_form = form.get();
    g_form->MultiWriterClick();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // In CPU time: QTest's touch sequence sleeps a millisecond before each event so that
    // no two share a time stamp, which a panel's events never do. All ten segments of
    // one event together, and one finger's share of it.
    reporter.cpuRatio("ten fingers' move 20px, all ten (1080p) / full-frame copy", "BM_TenFingersMove20px",
                      "BM_FullFrameCopy", "target < 0.05 per finger");
    const double all = reporter.getCpu("BM_TenFingersMove20px"), copy = reporter.getCpu("BM_FullFrameCopy");
    std::printf("RATIO %-44s %10.4f   (target < 0.05; CPU time %.1f us / %.1f us)\n",
                "one finger's move among ten (1080p) / full-frame copy", copy > 0 ? all / kFingers / copy : 0.0,
                all / kFingers / 1e3, copy / 1e3);
    const double bare = reporter.getCpu("BM_TenFingersToBareWindow");
    std::printf("RATIO %-44s %10.4f   (reported; CPU time %.1f us / %.1f us)\n",
                "one finger's move among ten, beyond Qt's delivery (1080p) / full-frame copy",
                copy > 0 ? (all - bare) / kFingers / copy : 0.0, (all - bare) / kFingers / 1e3, copy / 1e3);
    const double ink = reporter.getCpu("BM_TenWritersInk20px");
    std::printf("RATIO %-44s %10.4f   (target < 0.05; CPU time %.1f us / %.1f us)\n",
                "one finger's segment among ten, ink alone (1080p) / full-frame copy",
                copy > 0 ? ink / kFingers / copy : 0.0, ink / kFingers / 1e3, copy / 1e3);
    g_form = nullptr;
    return 0;
}
