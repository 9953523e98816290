// The snapshot's cost at start on KDE Plasma: KWin's own screenshot against the desktop
// portal's, taken in turns over a full-screen picture on a KWin desktop (run inside
// tests/wayland/kwin_session.sh, with a desktop file that names this program).
// usage: measure_kwin_grab RUNS
// Prints a GRAB line per way (median milliseconds, request to picture in memory) and a
// RATIO line of KWin's to the portal's. One warm-up request each is not counted (the
// first portal request of a session starts the portal and its back-end).
#include "platform/KWinScreenShot.h"
#include "platform/Portal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A desktop that does not compress to nothing, as a slide's photo does not: the PNG the
// portal writes and Quorvel reads costs what it would.
class Picture : public QWidget {
public:
    explicit Picture(QSize size) : m_image(size, QImage::Format_RGB32)
    {
        QRandomGenerator noise(7);
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), int(noise.bounded(256)));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(rect(), m_image); }

private:
    QImage m_image;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds from the request to the picture, or a negative number when none came.
double timeKWin()
{
    QElapsedTimer t;
    t.start();
    KWinScreenShot shot(QDBusConnection::sessionBus());
    if (shot.wait() != KWinShotOutcome::Picture) {
        std::fprintf(stderr, "measure_kwin_grab: KWin gave no picture (%s)\n", qPrintable(shot.detail()));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

double timePortal()
{
    QElapsedTimer t;
    t.start();
    PortalScreenshot shot(QDBusConnection::sessionBus());
    if (shot.wait() != PortalOutcome::Picture) {
        std::fprintf(stderr, "measure_kwin_grab: the portal gave no picture (%s)\n", qPrintable(shot.detail()));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    Picture picture(QGuiApplication::primaryScreen()->size());
    picture.showFullScreen();
    int status = 0;
    // Once the picture is on the screen; the compositor's first frames come before.
    QTimer::singleShot(1000, &app, [&] {
        std::vector<double> kwin, portal;
        for (int run = 0; run <= runs && status == 0; ++run) {
            const double k = timeKWin();
            const double p = timePortal();
            if (k < 0 || p < 0) {
                status = 1;
                break;
            }
            if (run == 0)
                continue;
            kwin.push_back(k);
            portal.push_back(p);
            std::fprintf(stderr, "run %d kwin %.1f ms portal %.1f ms\n", run, k, p);
        }
        if (status == 0) {
            const QSize size = QGuiApplication::primaryScreen()->size();
            const double k = median(kwin), p = median(portal);
            std::printf("GRAB kwin ms %.1f runs %d\n", k, runs);
            std::printf("GRAB portal ms %.1f runs %d\n", p, runs);
            std::printf("RATIO snapshot at start on KWin %dx%d, KWin's screenshot / the portal's %.4f   (%.1f ms / %.1f ms)\n",
                        size.width(), size.height(), k / p, k, p);
        }
        app.quit();
    });
    app.exec();
    return status;
}
