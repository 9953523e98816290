// The wlroots screen-copy client: its own Wayland connection, the outputs and their
// names, one shared-memory buffer per output, and the turn from buffer to picture.
#include "WlrScreencopy.h"

#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#ifdef QUORVEL_HAVE_WLR_SCREENCOPY
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#endif

bool screencopyEnabled()
{
#ifdef QUORVEL_HAVE_WLR_SCREENCOPY
    return qgetenv("QUORVEL_SCREENCOPY") != "0";
#else
    return false;
#endif
}

namespace {

// wl_shm formats: the first two are the 32-bit words 0xAARRGGBB / 0xXXRRGGBB in the
// machine's byte order, which is QImage's RGB32; the others are fourcc codes.
constexpr quint32 kArgb8888 = 0;
constexpr quint32 kXrgb8888 = 1;
constexpr quint32 kAbgr8888 = 0x34324241; // 'AB24': bytes R, G, B, A
constexpr quint32 kXbgr8888 = 0x34324258; // 'XB24'

bool readableFormat(quint32 format)
{
    return format == kArgb8888 || format == kXrgb8888 || format == kAbgr8888 || format == kXbgr8888;
}

void makeOpaque(uchar *data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        auto *px = reinterpret_cast<quint32 *>(data + qsizetype(y) * stride);
        for (int x = 0; x < width; ++x)
            px[x] |= 0xff000000u;
    }
}

} // namespace

QImage screencopyImage(uchar *data, int width, int height, int stride, quint32 format, bool yInvert, int transform,
                       void (*release)(void *), void *context)
{
    if (!data || width <= 0 || height <= 0 || stride < width * 4 || !readableFormat(format)) {
        if (release)
            release(context);
        return {};
    }
    // The byte of each pixel the compositor leaves undefined (or a real alpha) is made
    // opaque, as RGB32 requires, or the picture would be see-through where it is drawn.
    makeOpaque(data, width, height, stride);
    const bool swapped = format == kAbgr8888 || format == kXbgr8888;
    QImage shared(data, width, height, stride, swapped ? QImage::Format_RGBX8888 : QImage::Format_RGB32, release,
                  context);
    if (!swapped && !yInvert && (transform & 7) == 0)
        return shared;
    QImage image = swapped ? shared.convertToFormat(QImage::Format_RGB32) : shared.copy();
    shared = QImage(); // the buffer goes as soon as the copy is made
    if (yInvert)
        image.mirror(false, true);
    // The output's transform is undone by turning the buffer a quarter clockwise for
    // each of its steps, then, for the flipped ones, mirroring it left to right. Each is
    // its own step: a rotation by quarters and a mirror keep the format and copy rows,
    // where a combined QTransform would paint through a general path.
    if (const int quarters = transform & 3)
        image = image.transformed(QTransform().rotate(90.0 * quarters));
    if (transform & 4)
        image.mirror(true, false);
    return image;
}

const ScreencopyOutput *outputForScreen(const QList<ScreencopyOutput> &outputs, const QString &name,
                                        const QRect &geometry)
{
    for (const ScreencopyOutput &o : outputs)
        if (!name.isEmpty() && o.name == name)
            return &o;
    for (const ScreencopyOutput &o : outputs)
        if (o.logical.topLeft() == geometry.topLeft() && o.logical.size() == geometry.size())
            return &o;
    return outputs.size() == 1 ? &outputs.first() : nullptr;
}

#ifdef QUORVEL_HAVE_WLR_SCREENCOPY
namespace {

// How long the compositor may take over the whole exchange. sway answers in a frame or
// two; one that does not answer at all leaves the grab to the portal.
constexpr std::chrono::milliseconds kAnswerTime{5000};

struct Mapping {
    void *address;
    size_t bytes;
};

void unmap(void *context)
{
    auto *m = static_cast<Mapping *>(context);
    munmap(m->address, m->bytes);
    delete m;
}

struct Output {
    uint32_t global = 0;
    wl_output *output = nullptr;
    zxdg_output_v1 *xdg = nullptr;
    int transform = 0;
    int scale = 1;
    QSize mode;
    QString name;
    QPoint position;
    QSize logicalSize;
    // The copy of this output.
    zwlr_screencopy_frame_v1 *frame = nullptr;
    bool wanted = false;
    bool bufferKnown = false;
    quint32 format = 0;
    int width = 0, height = 0, stride = 0;
    bool yInvert = false;
    bool done = false;
    bool failed = false;
    wl_buffer *buffer = nullptr;
    Mapping *mapping = nullptr;
    struct Client *client = nullptr;
};

struct Client {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_shm *shm = nullptr;
    zxdg_output_manager_v1 *xdgManager = nullptr;
    zwlr_screencopy_manager_v1 *manager = nullptr;
    uint32_t managerVersion = 0;
    bool serverDecorations = false;
    std::vector<std::unique_ptr<Output>> outputs;
    QString problem;

    ~Client()
    {
        for (auto &o : outputs) {
            if (o->frame)
                zwlr_screencopy_frame_v1_destroy(o->frame);
            if (o->buffer)
                wl_buffer_destroy(o->buffer);
            if (o->mapping)
                unmap(o->mapping);
            if (o->xdg)
                zxdg_output_v1_destroy(o->xdg);
            if (o->output)
                wl_output_destroy(o->output);
        }
        if (manager)
            zwlr_screencopy_manager_v1_destroy(manager);
        if (xdgManager)
            zxdg_output_manager_v1_destroy(xdgManager);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

// ---- the outputs ----

void outputGeometry(void *data, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                    int32_t transform)
{
    static_cast<Output *>(data)->transform = transform;
}
void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output *>(data)->mode = QSize(width, height);
}
void outputDone(void *, wl_output *) {}
void outputScale(void *data, wl_output *, int32_t factor)
{
    static_cast<Output *>(data)->scale = factor;
}
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

void xdgPosition(void *data, zxdg_output_v1 *, int32_t x, int32_t y)
{
    static_cast<Output *>(data)->position = QPoint(x, y);
}
void xdgSize(void *data, zxdg_output_v1 *, int32_t width, int32_t height)
{
    static_cast<Output *>(data)->logicalSize = QSize(width, height);
}
void xdgDone(void *, zxdg_output_v1 *) {}
void xdgName(void *data, zxdg_output_v1 *, const char *name)
{
    static_cast<Output *>(data)->name = QString::fromUtf8(name);
}
void xdgDescription(void *, zxdg_output_v1 *, const char *) {}
const zxdg_output_v1_listener xdgListener = {xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *c = static_cast<Client *>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c->shm) {
        c->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<Output>();
        o->global = name;
        o->client = c;
        // Version 2 brings the scale; nothing later is needed here.
        o->output = static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        wl_output_add_listener(o->output, &outputListener, o.get());
        c->outputs.push_back(std::move(o));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !c->xdgManager) {
        // Version 2 brings the output's name.
        c->xdgManager = static_cast<zxdg_output_manager_v1 *>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
    } else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        c->serverDecorations = true;
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !c->manager) {
        c->managerVersion = std::min(version, 3u);
        c->manager = static_cast<zwlr_screencopy_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, c->managerVersion));
    }
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

// ---- one copy ----

// Makes the shared-memory buffer the compositor announced and asks for the copy into it.
void copyInto(Output *o)
{
    if (o->buffer || o->failed)
        return;
    if (!o->bufferKnown || !readableFormat(o->format)) {
        o->failed = true;
        o->client->problem = QStringLiteral("no shared-memory buffer in a readable format (format 0x%1)")
                                 .arg(o->format, 0, 16);
        return;
    }
    const size_t bytes = size_t(o->stride) * size_t(o->height);
    const int fd = memfd_create("quorvel-screencopy", MFD_CLOEXEC);
    void *address = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, off_t(bytes)) == 0)
        address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        if (fd >= 0)
            close(fd);
        o->failed = true;
        o->client->problem = QStringLiteral("no memory for the copy: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    o->mapping = new Mapping{address, bytes};
    wl_shm_pool *pool = wl_shm_create_pool(o->client->shm, fd, int32_t(bytes));
    o->buffer = wl_shm_pool_create_buffer(pool, 0, o->width, o->height, o->stride, o->format);
    wl_shm_pool_destroy(pool);
    close(fd);
    zwlr_screencopy_frame_v1_copy(o->frame, o->buffer);
}

void frameBuffer(void *data, zwlr_screencopy_frame_v1 *, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride)
{
    auto *o = static_cast<Output *>(data);
    // Several buffer kinds may be offered (version 3); the first readable one is kept.
    if (o->bufferKnown && readableFormat(o->format))
        return;
    o->bufferKnown = true;
    o->format = format;
    o->width = int(width);
    o->height = int(height);
    o->stride = int(stride);
    // Before version 3 the one buffer event is all there is.
    if (o->client->managerVersion < 3)
        copyInto(o);
}
void frameFlags(void *data, zwlr_screencopy_frame_v1 *, uint32_t flags)
{
    static_cast<Output *>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void frameReady(void *data, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t)
{
    static_cast<Output *>(data)->done = true;
}
void frameFailed(void *data, zwlr_screencopy_frame_v1 *)
{
    auto *o = static_cast<Output *>(data);
    o->failed = true;
    o->client->problem = QStringLiteral("the compositor could not copy output %1").arg(o->name);
}
void frameDamage(void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t, uint32_t) {}
void frameDmabuf(void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t) {}
void frameBufferDone(void *data, zwlr_screencopy_frame_v1 *)
{
    copyInto(static_cast<Output *>(data));
}
const zwlr_screencopy_frame_v1_listener frameListener = {frameBuffer, frameFlags,  frameReady,     frameFailed,
                                                         frameDamage, frameDmabuf, frameBufferDone};

// Reads and handles events until `done` holds, the connection breaks or time runs out.
template <typename Done>
bool dispatchUntil(wl_display *display, Done done, std::chrono::steady_clock::time_point deadline)
{
    while (!done()) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        if (done()) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

template <typename Done>
bool roundTrip(wl_display *display, Done done, std::chrono::steady_clock::time_point deadline)
{
    bool answered = false;
    wl_callback *sync = wl_display_sync(display);
    static const wl_callback_listener listener = {
        [](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }};
    wl_callback_add_listener(sync, &listener, &answered);
    const bool ok = dispatchUntil(display, [&] { return answered && done(); }, deadline);
    wl_callback_destroy(sync);
    return ok;
}

// libwayland prints its own complaint to stderr when the runtime folder is missing; the
// program says in one line of its own why there is no display, so that case is never
// tried here.
wl_display *connectCompositor()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") && !qgetenv("WAYLAND_DISPLAY").startsWith('/') &&
        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    return wl_display_connect(nullptr);
}

} // namespace

CompositorOffers compositorOffers()
{
    Client c;
    c.display = connectCompositor();
    if (!c.display)
        return {};
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &registryListener, &c);
    if (!roundTrip(c.display, [] { return true; }, std::chrono::steady_clock::now() + kAnswerTime))
        return {};
    return {c.manager && c.shm, c.serverDecorations};
}

ScreencopyResult captureOutputs(const QString &only, void (*onOffered)(const CompositorOffers &, void *),
                                void *context)
{
    ScreencopyResult result;
    const auto offered = [&](const CompositorOffers &offers) {
        if (onOffered)
            std::exchange(onOffered, nullptr)(offers, context);
    };
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    Client c;
    c.display = connectCompositor();
    if (!c.display) {
        offered({});
        result.outcome = ScreencopyOutcome::NoDisplay;
        return result;
    }
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &registryListener, &c);
    const bool answered = roundTrip(c.display, [] { return true; }, deadline);
    offered({answered && c.manager && c.shm, answered && c.serverDecorations});
    if (!answered || !c.manager || !c.shm) {
        result.outcome = c.manager ? ScreencopyOutcome::Failed : ScreencopyOutcome::NotOffered;
        result.detail = c.manager ? QStringLiteral("no wl_shm") : QString();
        return result;
    }
    // The outputs' names and places, then the copies, each in one exchange.
    if (c.xdgManager)
        for (auto &o : c.outputs) {
            o->xdg = zxdg_output_manager_v1_get_xdg_output(c.xdgManager, o->output);
            zxdg_output_v1_add_listener(o->xdg, &xdgListener, o.get());
        }
    if (!roundTrip(c.display, [] { return true; }, deadline)) {
        result.outcome = ScreencopyOutcome::Failed;
        result.detail = QStringLiteral("the compositor did not describe its outputs");
        return result;
    }
    for (auto &o : c.outputs) {
        o->wanted = only.isEmpty() || o->name == only || c.outputs.size() == 1;
        if (!o->wanted)
            continue;
        // The pointer is left out: it is drawn over the overlay anyway.
        o->frame = zwlr_screencopy_manager_v1_capture_output(c.manager, 0, o->output);
        zwlr_screencopy_frame_v1_add_listener(o->frame, &frameListener, o.get());
    }
    const auto allDone = [&] {
        for (auto &o : c.outputs)
            if (o->wanted && !o->done && !o->failed)
                return false;
        return true;
    };
    if (!dispatchUntil(c.display, allDone, deadline)) {
        result.outcome = ScreencopyOutcome::Failed;
        result.detail = wl_display_get_error(c.display) ? QStringLiteral("the Wayland connection broke")
                                                        : QStringLiteral("the compositor did not answer in time");
        return result;
    }
    result.outcome = ScreencopyOutcome::Pictures;
    for (auto &o : c.outputs) {
        if (!o->wanted)
            continue;
        ScreencopyOutput out;
        out.name = o->name;
        QSize logical = o->logicalSize;
        if (logical.isEmpty()) {
            // Without xdg-output: the mode, turned as the output is, at its scale.
            logical = (o->transform & 1) ? o->mode.transposed() : o->mode;
            logical /= std::max(1, o->scale);
        }
        out.logical = QRect(o->position, logical);
        if (o->done && !o->failed) {
            Mapping *m = std::exchange(o->mapping, nullptr);
            out.image = screencopyImage(static_cast<uchar *>(m->address), o->width, o->height, o->stride, o->format,
                                        o->yInvert, o->transform, unmap, m);
        }
        if (out.image.isNull()) {
            result.outcome = ScreencopyOutcome::Failed;
            if (c.problem.isEmpty())
                c.problem = QStringLiteral("output %1 gave no picture").arg(o->name);
        }
        result.outputs << out;
    }
    result.detail = c.problem;
    return result;
}
#else
CompositorOffers compositorOffers()
{
    return {};
}

ScreencopyResult captureOutputs(const QString &, void (*onOffered)(const CompositorOffers &, void *), void *context)
{
    if (onOffered)
        onOffered({}, context);
    return {ScreencopyOutcome::NotOffered, {}, QStringLiteral("built without the screen-copy protocol")};
}
#endif
