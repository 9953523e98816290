// Screen grab, display check and the pen cursor.
#include "Screen.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#endif
#ifdef QUORVEL_HAVE_XSHM
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <future>
#include <mutex>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#ifdef QUORVEL_HAVE_XSHM
namespace {

// Errors of the display a grab is running on are noted instead of ending the program;
// errors of any other display go to whatever handler was there before.
std::atomic<Display *> g_grabDisplay{nullptr};
std::atomic<int> g_grabError{0};
XErrorHandler g_previousHandler = nullptr;

int noteGrabError(Display *dpy, XErrorEvent *e)
{
    if (dpy == g_grabDisplay.load()) {
        g_grabError = e->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(dpy, e) : 0;
}

void detachSegment(void *address)
{
    shmdt(address);
}

// Grabs the given part of the root window through a shared-memory segment: the server
// writes the pixels straight into memory this process has mapped, and that memory
// becomes the image, so the picture is neither sent through the socket nor copied.
// The segment is marked for removal as soon as the server has let go of it; it lives
// on only as this image's pixels. Returns a null image when the server cannot do it
// (a remote display, no MIT-SHM, a pixel layout that is not 32-bit xRGB).
QImage grabRootWithShm(Display *dpy, QRect area)
{
    if (!dpy || !XShmQueryExtension(dpy))
        return {};
    const int scr = DefaultScreen(dpy);
    if (area.isNull())
        area = QRect(0, 0, DisplayWidth(dpy, scr), DisplayHeight(dpy, scr));
    if (area.isEmpty())
        return {};
    Visual *visual = DefaultVisual(dpy, scr);
    const int depth = DefaultDepth(dpy, scr);
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff)
        return {};
    XShmSegmentInfo seg{};
    XImage *xi = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &seg, unsigned(area.width()),
                                 unsigned(area.height()));
    if (!xi)
        return {};
    const int bytesPerLine = xi->bytes_per_line;
    const bool layoutOk = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && bytesPerLine % 4 == 0;
    if (!layoutOk) {
        XDestroyImage(xi);
        return {};
    }
    seg.shmid = shmget(IPC_PRIVATE, size_t(bytesPerLine) * size_t(area.height()), IPC_CREAT | 0600);
    if (seg.shmid < 0) {
        XDestroyImage(xi);
        return {};
    }
    seg.shmaddr = static_cast<char *>(shmat(seg.shmid, nullptr, 0));
    if (seg.shmaddr == reinterpret_cast<char *>(-1)) {
        shmctl(seg.shmid, IPC_RMID, nullptr);
        XDestroyImage(xi);
        return {};
    }
    xi->data = seg.shmaddr;
    seg.readOnly = False;

    // A failed attach (the server cannot see this machine's segments) arrives as an
    // X error; it is noted here instead of letting the default handler end the program.
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { g_previousHandler = XSetErrorHandler(noteGrabError); });
    XSync(dpy, False);
    g_grabError = 0;
    g_grabDisplay = dpy;
    bool ok = XShmAttach(dpy, &seg);
    XSync(dpy, False);
    ok = ok && g_grabError == 0;
    if (ok)
        ok = XShmGetImage(dpy, DefaultRootWindow(dpy), xi, area.x(), area.y(), AllPlanes) && g_grabError == 0;
    if (g_grabError == 0)
        XShmDetach(dpy, &seg);
    XSync(dpy, False);
    g_grabDisplay = nullptr;
    shmctl(seg.shmid, IPC_RMID, nullptr);
    xi->data = nullptr;
    XDestroyImage(xi);
    if (!ok) {
        shmdt(seg.shmaddr);
        return {};
    }
    // The server leaves the unused top byte of each pixel zero; RGB32 wants it 0xff, or
    // painting the picture onto a surface with alpha would make it transparent. This
    // pass also maps every page into this process before anyone paints from it.
    auto *px = reinterpret_cast<quint32 *>(seg.shmaddr);
    const size_t words = size_t(bytesPerLine / 4) * size_t(area.height());
    for (size_t i = 0; i < words; ++i)
        px[i] |= 0xff000000u;
    return QImage(reinterpret_cast<uchar *>(seg.shmaddr), area.width(), area.height(), bytesPerLine,
                  QImage::Format_RGB32, detachSegment, seg.shmaddr);
}

// The whole root window, grabbed on a connection of its own.
QImage grabRootOnOwnConnection()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return {};
    QImage shot = grabRootWithShm(dpy, QRect());
    XCloseDisplay(dpy);
    return shot;
}

std::future<QImage> &pendingGrab()
{
    static std::future<QImage> grab;
    return grab;
}

void releaseParentImage(void *parent)
{
    delete static_cast<QImage *>(parent);
}

// The part of `whole` that `area` covers, sharing its pixels.
QImage shareArea(const QImage &whole, const QRect &area)
{
    if (area == whole.rect())
        return whole;
    const uchar *first = whole.constBits() + qsizetype(area.y()) * whole.bytesPerLine() + area.x() * 4;
    return QImage(const_cast<uchar *>(first), area.width(), area.height(), whole.bytesPerLine(), whole.format(),
                  releaseParentImage, new QImage(whole));
}

} // namespace
#endif

void startScreenGrab()
{
#ifdef QUORVEL_HAVE_XSHM
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY") || pendingGrab().valid())
        return;
    pendingGrab() = std::async(std::launch::async, grabRootOnOwnConnection);
#endif
}

namespace {
std::function<QImage()> &grabOverride()
{
    static std::function<QImage()> grab;
    return grab;
}
} // namespace

void setScreenGrabOverride(std::function<QImage()> grab)
{
    grabOverride() = std::move(grab);
}

QImage grabPrimaryScreen()
{
    if (grabOverride())
        return grabOverride()();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
#ifdef QUORVEL_HAVE_XSHM
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        // A screen keeps its top-left corner in device pixels; only its size scales.
        const QRect device(g.topLeft(), (QSizeF(g.size()) * ratio).toSize());
        QImage shot;
        if (pendingGrab().valid()) {
            const QImage root = pendingGrab().get();
            if (!root.isNull() && root.rect().contains(device))
                shot = shareArea(root, device);
        }
        if (shot.isNull()) {
            auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            shot = grabRootWithShm(x11 ? x11->display() : nullptr, device);
        }
        if (!shot.isNull()) {
            shot.setDevicePixelRatio(ratio);
            return shot;
        }
    }
#endif
    QImage img = screen->grabWindow(0).toImage();
    if (img.isNull())
        return {};
    if (img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    return img;
}

QImage copyToLargePages(const QImage &image)
{
    if (image.isNull())
        return image;
    const size_t bytes = size_t(image.sizeInBytes());
    constexpr size_t hugePage = size_t(2) << 20;
    const size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
    void *memory = nullptr;
    if (posix_memalign(&memory, hugePage, size) != 0)
        return image.copy();
#ifdef MADV_HUGEPAGE
    madvise(memory, size, MADV_HUGEPAGE);
#endif
    std::memcpy(memory, image.constBits(), bytes);
    QImage out(static_cast<uchar *>(memory), image.width(), image.height(), image.bytesPerLine(), image.format(),
               std::free, memory);
    out.setColorTable(image.colorTable());
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

namespace {

// Waits until the X server has carried out every request sent so far.
void waitForDisplay()
{
#ifdef QUORVEL_HAVE_XSHM
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display *dpy = x11 ? x11->display() : nullptr)
        XSync(dpy, False);
#endif
}

// Watches one widget for its first paint event and then queues the call, so it runs
// once that paint (and the flush of it to the screen) is over.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *widget, std::function<void()> f) : QObject(widget), m_f(std::move(f))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), [f = std::move(m_f)] {
                waitForDisplay(); // the first frame is on the screen before anything else runs
                f();
            });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> f)
{
    new FirstPaintWatcher(widget, std::move(f));
}

bool displayAvailable(QString &why)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // another platform plugin was asked for explicitly; let Qt decide
#ifdef QUORVEL_HAVE_X11
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        why = QStringLiteral("no X display: DISPLAY is not set (on Wayland, run with XWayland)");
        return false;
    }
    Display *d = XOpenDisplay(display.constData());
    if (!d) {
        why = QStringLiteral("cannot open X display %1").arg(QString::fromLocal8Bit(display));
        return false;
    }
    XCloseDisplay(d);
#endif
    return true;
}

QCursor quillCursor(qreal devicePixelRatio)
{
    // A slanted pen: the nib at the top-left pixel, the barrel running down-right.
    // Drawn black with a white rim so it shows on dark and light slides alike. On a
    // high-resolution screen it is drawn with more pixels, so it keeps its size there.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    const int side = qRound(32 * ratio);
    QBitmap bits(side, side), mask(side, side);
    bits.fill(Qt::color0);
    mask.fill(Qt::color0);
    QPainter pb(&bits), pm(&mask);
    pb.scale(ratio, ratio);
    pm.scale(ratio, ratio);
    const QPolygon barrel({QPoint(3, 7), QPoint(7, 3), QPoint(27, 23), QPoint(23, 27)});
    const QPolygon nib({QPoint(0, 0), QPoint(7, 3), QPoint(3, 7)});
    pm.setPen(QPen(Qt::color1, 3));
    pm.setBrush(Qt::color1);
    pm.drawPolygon(barrel);
    pm.drawPolygon(nib);
    pb.setPen(QPen(Qt::color1, 1));
    pb.setBrush(Qt::color1);
    pb.drawPolygon(nib);
    pb.setBrush(Qt::NoBrush);
    pb.drawPolygon(barrel);
    pb.drawLine(5, 5, 25, 25);
    pb.drawPoint(0, 0);
    pm.drawPoint(0, 0);
    pb.end();
    pm.end();
    return QCursor(bits, mask, 0, 0);
}
