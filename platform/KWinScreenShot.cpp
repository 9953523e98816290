// The KWin screenshot client: the call with its pipe, reading the raw picture out of the
// pipe once KWin has described it, and which answers count as "ask the portal instead".
#include "KWinScreenShot.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kNotAuthorized = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");

// Far beyond the picture of any desktop (the portal's files have the same bound).
constexpr qint64 MaxPictureBytes = qint64(1) << 30;
constexpr int MaxSide = 1 << 15;
// A larger pipe lets KWin write the picture in a few big pieces instead of many of the
// default 64 KiB; a plain user may ask for up to 1 MiB.
constexpr int PipeBytes = 1 << 20;

bool isFourBytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

struct Layout {
    int width = 0;
    int height = 0;
    qint64 stride = 0;
    QImage::Format format = QImage::Format_Invalid;
    qint64 bytes() const { return stride * height; }
};

// The picture's layout from KWin's reply; an empty layout (zero bytes) when it does not
// describe a raw four-byte picture of a sane size.
Layout layoutOf(const QVariantMap &reply)
{
    const QVariant type = reply.value(QStringLiteral("type"));
    if (type.isValid() && type.toString() != QLatin1String("raw"))
        return {};
    bool ok[4] = {};
    const uint width = reply.value(QStringLiteral("width")).toUInt(&ok[0]);
    const uint height = reply.value(QStringLiteral("height")).toUInt(&ok[1]);
    const uint stride = reply.value(QStringLiteral("stride")).toUInt(&ok[2]);
    const uint format = reply.value(QStringLiteral("format")).toUInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || width == 0 || height == 0 || width > MaxSide || height > MaxSide ||
        format >= QImage::NImageFormats || !isFourBytesPerPixel(QImage::Format(format)) ||
        qint64(stride) < qint64(width) * 4 || qint64(stride) * height > MaxPictureBytes)
        return {};
    return {int(width), int(height), qint64(stride), QImage::Format(format)};
}

} // namespace

QImage kwinPicture(const QVariantMap &reply, const QByteArray &pixels)
{
    const Layout layout = layoutOf(reply);
    if (layout.bytes() == 0 || pixels.size() < layout.bytes())
        return {};
    const QImage view(reinterpret_cast<const uchar *>(pixels.constData()), layout.width, layout.height,
                      qsizetype(layout.stride), layout.format);
    // A copy of its own: the bytes belong to the request.
    return layout.format == QImage::Format_RGB32 ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
}

KWinScreenShot::KWinScreenShot(const QDBusConnection &bus, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_bus(bus), m_timeout(timeout)
{
}

KWinScreenShot::~KWinScreenShot()
{
    closePipe();
}

void KWinScreenShot::closePipe()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_readFd >= 0)
        ::close(m_readFd);
    m_readFd = -1;
}

void KWinScreenShot::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_bus.isConnected()) {
        finish(KWinShotOutcome::NoKWin, m_bus.lastError().message());
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        finish(KWinShotOutcome::Failed, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_readFd = fds[0];
    ::fcntl(m_readFd, F_SETFL, ::fcntl(m_readFd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_readFd, F_SETPIPE_SZ, PipeBytes); // a smaller pipe only costs more pieces

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(KWinShotOutcome::Failed, QStringLiteral("no answer in time")); });
    m_timer->start(m_timeout);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CaptureWorkspace"));
    // Where KWin is installed but another desktop runs, the bus must not start it.
    call.setAutoStartService(false);
    const QVariantMap options{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}};
    // The descriptor is duplicated into the message; the pipe's writing end is KWin's alone
    // once the call is gone.
    call << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    ::close(fds[1]);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (isDone())
            return;
        QDBusPendingReply<QVariantMap> reply = *w;
        if (!reply.isError()) {
            replied(reply.value());
            return;
        }
        const QDBusError e = reply.error();
        // What the bus answers for a name nobody owns when it may not start one.
        if (e.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            finish(KWinShotOutcome::NoKWin, e.name());
            return;
        }
        switch (e.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
            // Not KWin, or a KWin too old for this call.
            finish(KWinShotOutcome::NoKWin, e.name());
            return;
        default:
            finish(e.name() == kNotAuthorized ? KWinShotOutcome::Refused : KWinShotOutcome::Failed,
                   e.name() + QStringLiteral(": ") + e.message());
            return;
        }
    });
}

void KWinScreenShot::replied(const QVariantMap &reply)
{
    m_reply = reply;
    m_expected = qsizetype(layoutOf(reply).bytes());
    if (m_expected == 0) {
        finish(KWinShotOutcome::Failed, QStringLiteral("a reply that describes no picture"));
        return;
    }
    m_pixels.reserve(m_expected);
    // KWin writes the picture after its reply, from a thread of its own.
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KWinScreenShot::readMore);
    readMore();
}

void KWinScreenShot::readMore()
{
    if (isDone())
        return;
    for (;;) {
        const qsizetype want = m_expected - m_pixels.size();
        if (want == 0)
            break;
        const qsizetype had = m_pixels.size();
        m_pixels.resize(m_expected);
        const ssize_t n = ::read(m_readFd, m_pixels.data() + had, size_t(want));
        m_pixels.resize(had + (n > 0 ? n : 0));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return; // the rest comes later
        finish(KWinShotOutcome::Failed, n == 0 ? QStringLiteral("the picture ended early")
                                               : QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_image = kwinPicture(m_reply, m_pixels);
    m_pixels.clear();
    if (m_image.isNull())
        finish(KWinShotOutcome::Failed, QStringLiteral("an unreadable picture"));
    else
        finish(KWinShotOutcome::Picture);
}

void KWinScreenShot::finish(KWinShotOutcome outcome, const QString &detail)
{
    if (isDone())
        return;
    m_outcome = outcome;
    m_detail = detail;
    if (m_timer)
        m_timer->stop();
    closePipe();
    emit finished();
}

KWinShotOutcome KWinScreenShot::wait()
{
    start();
    if (!isDone()) {
        QEventLoop loop;
        connect(this, &KWinScreenShot::finished, &loop, &QEventLoop::quit);
        if (!isDone())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_outcome;
}
