// Screen grab (X shared memory; on Wayland the compositor's screen copy, KWin's own
// screenshot or the desktop
// portal), display check and the pen cursor.
#include "Screen.h"
#include "KWinScreenShot.h"
#include "PointerVeil.h"
#include "Portal.h"
#include "ScreenShm.h"
#include "StartupGrab.h"
#include "WlrScreencopy.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#endif
#ifdef QUORVEL_HAVE_XSHM
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include "ScreenShm.h"
#endif

#ifdef QUORVEL_HAVE_XSHM
QImage grabRootWithShm(Display *dpy, QRect area)
{
    if (!area.isNull() && area.isEmpty())
        return {};
    const ShmPicture shot = grabRootShm(dpy, area.isNull(), area.x(), area.y(), area.width(), area.height());
    if (!shot.bits)
        return {};
    return QImage(shot.bits, shot.width, shot.height, shot.bytesPerLine, QImage::Format_RGB32, releaseShmPicture,
                  shot.bits);
}

namespace {

// Set when the X server turned out to be XWayland, whose root window shows nothing of
// the Wayland desktop around it.
std::atomic<bool> g_xwayland{false};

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

bool isStartupGrabConnection(Display *dpy)
{
    return startupGrab().isItsConnection(dpy);
}

namespace {

// Wayland: the compositor's own screen copy where it offers one (wlroots desktops),
// otherwise the desktop portal (GNOME, KDE).
enum class GrabPath { XShm, Wayland, Qt };

// The one place that decides how the screen is read: by the platform Qt runs on, and
// on X by whether the server is XWayland (then only the compositor or its portal sees
// the desktop).
GrabPath grabPathFor(const QString &platform, bool xwayland)
{
    if (platform == QLatin1String("wayland") || platform.startsWith(QLatin1String("wayland-")))
        return GrabPath::Wayland;
    if (platform == QLatin1String("xcb"))
        return xwayland ? GrabPath::Wayland : GrabPath::XShm;
    return GrabPath::Qt;
}

// The start-up copy, made on a thread and a Wayland connection of its own while Qt
// starts: its answer to whether the compositor offers the protocol comes first (then
// the portal is not asked), the pictures when the copy is done.
struct PendingCopy {
    std::promise<CompositorOffers> offeredPromise;
    std::shared_future<CompositorOffers> offered;
    std::future<ScreencopyResult> result;
};

PendingCopy &pendingCopy()
{
    static PendingCopy pending;
    return pending;
}

void startScreencopy()
{
    PendingCopy &p = pendingCopy();
    if (p.result.valid())
        return;
    p.offered = p.offeredPromise.get_future().share();
    p.result = std::async(std::launch::async, [&p] {
        if (!screencopyEnabled()) {
            // What the compositor offers is still worth knowing (see startScreenGrab).
            p.offeredPromise.set_value(compositorOffers());
            return ScreencopyResult{ScreencopyOutcome::NotOffered, {}, QStringLiteral("switched off")};
        }
        return captureOutputs(QString(), [](const CompositorOffers &offers, void *promise) {
            static_cast<std::promise<CompositorOffers> *>(promise)->set_value(offers);
        }, &p.offeredPromise);
    });
}

// The request sent early; owned by the application object until the grab takes it, so
// a program that ends before that never outlives its bus connection with it.
QPointer<PortalScreenshot> &pendingPortal()
{
    static QPointer<PortalScreenshot> request;
    return request;
}

// KWin's picture, asked for before the portal's: KDE's portal draws the pointer into its
// picture, KWin leaves it out when asked. Elsewhere KWin is not on the bus and the
// portal's request follows at once.
QPointer<KWinScreenShot> &pendingKWin()
{
    static QPointer<KWinScreenShot> request;
    return request;
}

// Whether the portal's picture needs the veil first: on KDE, where it has the pointer.
bool needsVeil()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           portalPictureHasPointer(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

void startPortalGrab()
{
    if (pendingPortal())
        return;
    pendingPortal() = new PortalScreenshot(QDBusConnection::sessionBus(), PortalOptions(), qApp);
    pendingKWin() = new KWinScreenShot(QDBusConnection::sessionBus(), std::chrono::milliseconds(5000), qApp);
    // The portal is asked only when KWin gave nothing, so a KDE desktop writes no file;
    // on KDE only once the veil is up (see grabThroughPortal).
    QObject::connect(pendingKWin(), &KWinScreenShot::finished, pendingPortal(),
                     [kwin = pendingKWin(), portal = pendingPortal()] {
                         if (kwin->outcome() != KWinShotOutcome::Picture && !needsVeil())
                             portal->start();
                     });
    pendingKWin()->start();
}

// The part of a picture of the whole desktop that shows `screen`.
QImage screenOf(const QImage &whole, QScreen *screen)
{
    QList<QRect> screens;
    for (QScreen *s : QGuiApplication::screens())
        screens << s->geometry();
    QRect area = outputArea(whole.size(), screens, screen->geometry());
    if (area.isEmpty())
        area = whole.rect(); // the layout is not what Qt reports; keep the top-left part
    QImage shot = area == whole.rect() ? whole : whole.copy(area);
    shot.setDevicePixelRatio(screen->devicePixelRatio());
    return shot;
}

QString &grabProblem()
{
    static QString problem;
    return problem;
}

// A small window of ours while the first request waits: GNOME and KDE may ask the
// teacher whether Quorvel may see the screen, and this says what is being asked.
// Shown only if the answer is slow in coming, so a quick portal shows nothing; while
// the desktop's own question is open it says what that question is.
PortalOutcome waitWithNotice(PortalScreenshot &request, bool &noticeShown)
{
    std::unique_ptr<QWidget> notice;
    QLabel *label = nullptr;
    QTimer later;
    const auto words = [&request] {
        if (request.questionOpen())
            return QCoreApplication::translate("Screen", "桌面正在询问：“允许应用程序截图吗？”（Allow Applications to Take Screenshots?）\n"
                                  "Quorvel 需要桌面截图作为批注的底图，请在那个对话框中选择“允许”。\n"
                                  "Quorvel 会一直等您回答；选择“拒绝”则以白板开始。");
        return QCoreApplication::translate("Screen", "Quorvel 正在请求桌面截图，用作批注的底图。\n"
                              "如果桌面询问是否允许 Quorvel 截取屏幕，请选择“允许”。");
    };
    const auto show = [&] {
        if (notice) {
            label->setText(words());
            notice->setFixedSize(notice->sizeHint());
            return;
        }
        noticeShown = true;
        notice = std::make_unique<QWidget>();
        notice->setObjectName(QStringLiteral("PortalNotice"));
        notice->setWindowTitle(QCoreApplication::translate("Screen", "截屏请求")); // shown as "截屏请求 — Quorvel", apart from the overlay's "Quorvel"
        auto *layout = new QVBoxLayout(notice.get());
        label = new QLabel(words());
        layout->addWidget(label);
        // A fixed size lets tiling desktops float it instead of filling the screen.
        notice->setFixedSize(notice->sizeHint());
        notice->show();
    };
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (request.isFirstOfRun()) {
            later.setSingleShot(true);
            QObject::connect(&later, &QTimer::timeout, show);
            later.start(400);
        }
        // Whichever request meets the question, the teacher is told at once.
        QObject::connect(&request, &PortalScreenshot::questionChanged, &later, [&](bool open) {
            if (open || notice)
                show();
        });
    }
    return request.wait();
}

QImage grabThroughPortal(QScreen *screen);

// The compositor's copy of `screen`, or the portal's picture where the compositor
// offers no copy or its copy failed.
QImage grabOnWayland(QScreen *screen)
{
    if (screencopyEnabled()) {
        ScreencopyResult copy;
        if (pendingCopy().result.valid()) {
            copy = pendingCopy().result.get();
        } else {
            // Only the screen's own output is copied, when Qt knows it by the
            // compositor's name (natively on Wayland; not through XWayland).
            const bool native = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
            copy = captureOutputs(native ? screen->name() : QString());
        }
        if (copy.outcome == ScreencopyOutcome::Pictures || copy.outcome == ScreencopyOutcome::Failed) {
            const ScreencopyOutput *output = outputForScreen(copy.outputs, screen->name(), screen->geometry());
            if (output && !output->image.isNull()) {
                QImage shot = output->image;
                shot.setDevicePixelRatio(screen->devicePixelRatio());
                return shot;
            }
            std::fprintf(stderr, "quorvel: the compositor's screen copy gave no picture of %s (%s); asking the portal\n",
                         qPrintable(screen->name()),
                         qPrintable(copy.detail.isEmpty() ? QStringLiteral("no output of that name") : copy.detail));
        }
    }
    return grabThroughPortal(screen);
}

QImage grabThroughPortal(QScreen *screen)
{
    startPortalGrab();
    std::unique_ptr<KWinScreenShot> kwin(pendingKWin().data());
    pendingKWin().clear();
    std::unique_ptr<PortalScreenshot> request(pendingPortal().data());
    pendingPortal().clear();
    request->setParent(nullptr);
    if (kwin) {
        kwin->setParent(nullptr);
        const KWinShotOutcome got = kwin->wait();
        if (got == KWinShotOutcome::Picture)
            return screenOf(kwin->image(), screen);
        // Said once: the portal's picture that follows has the pointer in it on KDE.
        if (got != KWinShotOutcome::NoKWin)
            std::fprintf(stderr, "quorvel: KWin gave no screenshot (%s); asking the desktop portal\n",
                         qPrintable(kwin->detail()));
    }
    // Taken down once the picture is in (the overlay shows over it right after).
    std::unique_ptr<PointerVeil> veil;
    if (needsVeil()) {
        veil = std::make_unique<PointerVeil>(screen);
        veil->waitUntilReady();
    }
    request->start();
    bool noticeShown = false;
    PortalOutcome outcome = waitWithNotice(*request, noticeShown);
    if (outcome == PortalOutcome::Picture && noticeShown) {
        // The notice itself may be in that picture. Once the compositor has had a moment
        // to take it away (and to end any closing animation), the picture is asked for
        // again; permission is settled by now, so this one comes quickly.
        QEventLoop pause;
        QTimer::singleShot(300, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        request = std::make_unique<PortalScreenshot>(QDBusConnection::sessionBus());
        outcome = request->wait();
    }
    if (outcome != PortalOutcome::Picture) {
        grabProblem() = portalProblemText(outcome, request->detail());
        std::fprintf(stderr, "quorvel: the desktop portal gave no screenshot (%s)\n",
                     qPrintable(request->detail().isEmpty() ? QStringLiteral("outcome %1").arg(int(outcome))
                                                            : request->detail()));
        // The teacher's message goes to the log as well: it is what a log sent for help
        // should say.
        std::fprintf(stderr, "%s\n", grabProblem().toUtf8().constData());
        return {};
    }
    return screenOf(request->image(), screen);
}

} // namespace

QString screenGrabProblem()
{
    return grabProblem();
}

void setScreenGrabProblem(const QString &problem)
{
    grabProblem() = problem;
}

void startScreenGrab(bool firstPicture)
{
    if (QCoreApplication::instance()) {
        if (grabPathFor(QGuiApplication::platformName(), false) != GrabPath::Wayland)
            return;
        // The portal is asked only where the compositor offers no copy of its own; the
        // copy's first answer comes within one exchange with the compositor.
        PendingCopy &copy = pendingCopy();
        const CompositorOffers offers = copy.offered.valid() ? copy.offered.get() : CompositorOffers();
        // Where the compositor draws the title bars, Qt's own are never drawn (the
        // overlay has none at all), yet deciding so would load the whole OpenGL stack
        // (EGL, Mesa, LLVM: some 25 ms) as the first window is shown. Qt's documented
        // switch skips that question; a teacher's own setting is left as it is.
        if (offers.serverDecorations && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
            qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
        if (!offers.screencopy)
            startPortalGrab();
        return;
    }
    if (qgetenv("QT_QPA_PLATFORM").startsWith("wayland")) {
        startScreencopy();
        return;
    }
    startupGrab().start(firstPicture);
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
    return grabScreen(QGuiApplication::primaryScreen());
}

QImage grabScreen(QScreen *screen)
{
    grabProblem().clear();
    if (grabOverride())
        return grabOverride()();
    if (!screen)
        return {};
    const QString platform = QGuiApplication::platformName();
    if (grabPathFor(platform, false) == GrabPath::Wayland)
        return grabOnWayland(screen);
#ifdef QUORVEL_HAVE_XSHM
    if (platform == QLatin1String("xcb")) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        // A screen keeps its top-left corner in device pixels; only its size scales.
        const QRect device(g.topLeft(), (QSizeF(g.size()) * ratio).toSize());
        // XWayland names its outputs XWAYLAND0, XWAYLAND1, ...; older servers have no
        // XWAYLAND extension to ask.
        if (screen->name().startsWith(QLatin1String("XWAYLAND")))
            g_xwayland = true;
        QImage shot;
        if (ShmPicture taken; startupGrab().takePicture(taken)) {
            if (startupGrab().displayLost())
                throw DisplayLost();
            if (startupGrab().foundXWayland())
                g_xwayland = true;
            const QImage root = taken.bits ? QImage(taken.bits, taken.width, taken.height, taken.bytesPerLine,
                                                    QImage::Format_RGB32, releaseShmPicture, taken.bits)
                                           : QImage();
            if (!g_xwayland && !root.isNull() && root.rect().contains(device))
                shot = shareArea(root, device);
        }
        if (shot.isNull()) {
            auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            Display *dpy = x11 ? x11->display() : nullptr;
            if (!g_xwayland && isXWaylandServer(dpy))
                g_xwayland = true;
            if (grabPathFor(platform, g_xwayland) == GrabPath::Wayland)
                return grabOnWayland(screen);
            shot = grabRootWithShm(dpy, device);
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
    // The copy has rows of its own width: the picture may be one screen's part of a wider
    // root grab, whose rows are longer than the picture's.
    const size_t rowBytes = size_t(image.width()) * size_t(image.depth() / 8);
    const size_t bytes = rowBytes * size_t(image.height());
    constexpr size_t hugePage = size_t(2) << 20;
    void *memory = nullptr;
    if (posix_memalign(&memory, hugePage, bytes) != 0)
        return image.copy();
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages are asked for: a huge page under the last partial one
    // would add up to 2 MB of memory nobody uses.
    if (bytes >= hugePage)
        madvise(memory, bytes / hugePage * hugePage, MADV_HUGEPAGE);
#endif
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(static_cast<uchar *>(memory) + rowBytes * size_t(y), image.constScanLine(y), rowBytes);
    QImage out(static_cast<uchar *>(memory), image.width(), image.height(), qsizetype(rowBytes), image.format(),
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

void waitForFirstPaint(QWidget *widget, int timeoutMs)
{
    QEventLoop loop;
    // The call may come after the wait gave up, when this loop is gone.
    QPointer<QEventLoop> waiting(&loop);
    afterFirstPaint(widget, [waiting] {
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

namespace {

#ifdef QUORVEL_HAVE_X11
Display *g_probe = nullptr;
#endif

bool xReachable(QString &why)
{
#ifdef QUORVEL_HAVE_X11
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        why = QStringLiteral("DISPLAY is not set");
        return false;
    }
    Display *d = XOpenDisplay(display.constData());
    if (!d) {
        why = QStringLiteral("cannot open X display %1").arg(QString::fromLocal8Bit(display));
        return false;
    }
    // Qt paints only on true-colour visuals; on a palette display (8-bit PseudoColor)
    // its first dialog crashes, so such a display is refused before anything is shown.
    const Visual *visual = DefaultVisual(d, DefaultScreen(d));
    const int depth = DefaultDepth(d, DefaultScreen(d));
    const bool trueColour = visual && (visual->c_class == TrueColor || visual->c_class == DirectColor) && depth >= 15;
    if (!trueColour) {
        why = QStringLiteral("X display %1 has %2-bit palette colour; a display of 16 or 24-bit colour is needed")
                  .arg(QString::fromLocal8Bit(display))
                  .arg(depth);
        XCloseDisplay(d);
        return false;
    }
    // Kept for takeDisplayProbe(): it watches the server through the toolkit's start.
    if (g_probe)
        XCloseDisplay(g_probe);
    g_probe = d;
    return true;
#else
    why = QStringLiteral("this build has no X11 support");
    return false;
#endif
}

} // namespace

Display *takeDisplayProbe()
{
#ifdef QUORVEL_HAVE_X11
    return std::exchange(g_probe, nullptr);
#else
    return nullptr;
#endif
}

bool displayAvailable(QString &why)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("wayland")) {
        if (waylandReachable(true))
            return true;
        why = QStringLiteral("no Wayland display: cannot connect to the compositor (WAYLAND_DISPLAY=%1)")
                  .arg(QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")));
        return false;
    }
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // another platform plugin was asked for explicitly; let Qt decide
    QString xWhy;
    if (xReachable(xWhy))
        return true;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (wayland.isEmpty() && xWhy.startsWith(QLatin1String("DISPLAY")))
        why = QStringLiteral("no display: neither WAYLAND_DISPLAY nor DISPLAY is set");
    else if (!wayland.isEmpty() && !waylandReachable(false))
        why = QStringLiteral("no display: cannot connect to the Wayland compositor %1, and %2").arg(wayland, xWhy);
    else if (xWhy.startsWith(QLatin1String("X display")))
        why = xWhy; // reached, but of a kind the program cannot paint on
    else
        why = QStringLiteral("no X display: ") + xWhy;
    return false;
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
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QCursor(bits, mask, 0, 0);
    // Qt's Wayland platform takes a cursor's picture only from a pixmap (a two-colour
    // cursor reaches it empty): the same pen as black and white pixels on transparency.
    // A set bit reads back black from a bitmap's image.
    const QImage b = bits.toImage();
    const QImage m = mask.toImage();
    QImage argb(side, side, QImage::Format_ARGB32);
    argb.fill(Qt::transparent);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (qGray(m.pixel(x, y)) < 128)
                argb.setPixel(x, y, qGray(b.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QPixmap picture = QPixmap::fromImage(argb);
    picture.setDevicePixelRatio(ratio);
    return QCursor(picture, 0, 0);
}
