// The window's drawing surface made ahead of its first paint.
#include "WindowSurface.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <future>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Maps in the pages of a window's backing store on a helper thread, and holds up
// anything that could paint, resize or drop the store until the helper is done.
class SurfaceWarmer : public QObject {
public:
    SurfaceWarmer(QWidget *window, uchar *bits, size_t bytes) : QObject(window)
    {
        m_done = std::async(std::launch::async, [bits, bytes] {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            const auto start = reinterpret_cast<uintptr_t>(bits) / page * page;
            const auto end = reinterpret_cast<uintptr_t>(bits) + bytes;
#ifdef MADV_POPULATE_WRITE
            madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
            // One write per page also sets up whatever the first access by this
            // process would; what is written is painted over by the first frame.
            for (uintptr_t p = std::max(start, reinterpret_cast<uintptr_t>(bits)); p < end; p += page)
                *reinterpret_cast<volatile uchar *>(p) = 0;
        });
        window->installEventFilter(this);
        m_handle = window->windowHandle();
        if (m_handle)
            m_handle->installEventFilter(this);
    }
    ~SurfaceWarmer() override { finish(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::PlatformSurface:
        case QEvent::Hide:
        case QEvent::Close:
            finish();
            parent()->removeEventFilter(this);
            if (m_handle)
                m_handle->removeEventFilter(this);
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void finish()
    {
        if (!m_done.valid())
            return;
        m_done.wait();
        m_done = {};
    }

    std::future<void> m_done;
    QPointer<QWindow> m_handle;
};

} // namespace

void prepareWindowSurface(QWidget *window)
{
    // Only X's store has its image before the first paint; a Wayland store gets its
    // buffers from the compositor's first configure.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    window->winId();
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto *image = static_cast<QImage *>(device);
    if (image->isNull())
        return;
    new SurfaceWarmer(window, image->bits(), size_t(image->sizeInBytes()));
}


void showOverlayWindow(QWidget *window)
{
    // On X the window is placed and sized by the program; a Wayland compositor places
    // windows itself (XWayland's too) and gives a full-screen one the whole output it
    // chooses. XWayland names its outputs XWAYLAND0, XWAYLAND1, ...
    const QString platform = QGuiApplication::platformName();
    const QScreen *screen = window->screen();
    const bool xwayland = screen && screen->name().startsWith(QLatin1String("XWAYLAND"));
    if ((platform == QLatin1String("xcb") && !xwayland) || platform == QLatin1String("offscreen"))
        window->show();
    else
        window->showFullScreen();
    // Without a window manager nobody else gives the window the keyboard.
    window->raise();
    window->activateWindow();
}
