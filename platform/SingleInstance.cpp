// The single-instance socket: the later start writes its arguments as a string list
// and waits for the running copy's one-byte answer, so it knows they were taken. Both
// sides check that the other end is the same user before trusting it.
#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The user at the other end of a connected local socket; -1 when it cannot be told.
long long peerUid(qintptr fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return -1;
    return cred.uid;
}

// A folder is safe for the socket when it is a real folder (not a link), this user's,
// and closed to everyone else. Checked on what is there after any attempt to make it,
// so a folder another user made first under the same name is never taken.
bool safeFolder(const QString &path, bool create, QString &why)
{
    const QByteArray name = QFile::encodeName(path);
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 07777) != 0700) {
        why = QStringLiteral("%1 is not a folder of this user's with mode 0700").arg(path);
        return false;
    }
    return true;
}

bool addressOf(const QString &path, sockaddr_un &addr)
{
    const QByteArray name = QFile::encodeName(path);
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Somebody of this user's listens on `path` (a busy listener counts as one).
bool someoneListens(const QString &path)
{
    sockaddr_un addr;
    if (!addressOf(path, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    const bool listening = (r == 0 && peerUid(fd) == getuid()) || (r != 0 && errno == EAGAIN);
    ::close(fd);
    return listening;
}

// Waits up to the deadline for `fd` to be ready for `events`.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (n > 0)
            return (p.revents & events) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A command line is a few hundred bytes; anything far larger is not one.
constexpr qint64 MaxMessage = 1 << 20;

} // namespace

// One connection of a later start: what it sent so far, and the second it has.
class SingleInstance::Connection : public QObject {
public:
    Connection(int socket, QObject *parent) : QObject(parent), fd(socket), readable(socket, QSocketNotifier::Read, this)
    {
        idle.setSingleShot(true);
    }
    ~Connection() override
    {
        readable.setEnabled(false);
        ::close(fd);
    }

    int fd;
    QSocketNotifier readable;
    QTimer idle;
    QByteArray received;
    bool dropped = false;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (m_listenFd < 0)
        return;
    ::close(m_listenFd);
    // The socket's name goes with the copy that listened on it; a later start then
    // becomes the running copy at once instead of finding it stale.
    ::unlink(QFile::encodeName(m_path).constData());
}

QString SingleInstance::socketFolder(QString *why)
{
    QString reasons;
    QString reason;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        if (safeFolder(runtime, false, reason))
            return runtime;
        reasons += reason + QLatin1String("; ");
    }
    const QString own = QStringLiteral("quorvel-%1").arg(getuid());
    const QString temp = QDir::tempPath() + QLatin1Char('/') + own;
    if (safeFolder(temp, true, reason))
        return temp;
    reasons += reason + QLatin1String("; ");
    // Someone else holds the name in the shared temporary folder: the user's own cache
    // folder, which nobody else can write to.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString inCache = cache + QLatin1Char('/') + own;
        if (safeFolder(inCache, true, reason))
            return inCache;
        reasons += reason;
    }
    if (why)
        *why = reasons;
    return {};
}

QString SingleInstance::socketPath()
{
    const QString dir = socketFolder();
    if (dir.isEmpty())
        return {};
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    QString safe;
    for (const QChar c : display)
        safe += c.isLetterOrNumber() ? c : QChar(u'_');
    return dir + QStringLiteral("/quorvel-%1-%2.sock").arg(getuid()).arg(safe);
}

bool SingleInstance::passToRunning(const QStringList &args, int timeoutMs)
{
    sockaddr_un addr;
    if (!addressOf(socketPath(), addr))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A full queue (the running copy is busy) answers EAGAIN: the start tries again
    // until its time is up.
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, 10);
    }
    // Only a copy of this user's may take the command line (and end this start).
    if (peerUid(fd) != getuid())
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << args;
    }
    for (qsizetype done = 0; done < message.size();) {
        const ssize_t n = ::send(fd, message.constData() + done, size_t(message.size() - done), MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!waitFor(fd, POLLOUT, deadline))
            return false;
    }
    // The running copy answers once it has the whole list.
    for (;;) {
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n == 1)
            return answer == '1';
        if (n == 0 || (errno != EAGAIN && errno != EINTR) || !waitFor(fd, POLLIN, deadline))
            return false;
    }
}

bool SingleInstance::isListening() const
{
    return m_listenFd >= 0;
}

bool SingleInstance::listen(QString &why)
{
    QString folderWhy;
    if (socketFolder(&folderWhy).isEmpty()) {
        why = QStringLiteral("no safe folder for the socket (%1)").arg(folderWhy);
        return false;
    }
    const QString path = socketPath();
    sockaddr_un addr;
    if (!addressOf(path, addr)) {
        why = QStringLiteral("%1: the name is too long for a socket").arg(path);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0; };
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE) {
        // A copy that is alive but did not answer in time keeps its socket; only one
        // left by a crash (nobody listening) is taken over.
        if (someoneListens(path)) {
            ::close(fd);
            why = QStringLiteral("another copy listens on %1 but did not answer").arg(path);
            return false;
        }
        ::unlink(addr.sun_path);
        bound = bindTo();
    }
    // Connections beyond the backlog wait in the connecting start, which tries again.
    if (!bound || ::fchmod(fd, 0600) != 0 || ::listen(fd, 50) != 0) {
        why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    ::chmod(addr.sun_path, 0600);
    m_listenFd = fd;
    m_path = path;
    m_incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &SingleInstance::takeConnections);
    return true;
}

void SingleInstance::takeConnections()
{
    while (m_live < MaxConnections) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // EAGAIN: none waiting; anything else: tried again at the next one
        }
        // A connection from another user is refused before anything is read from it.
        if (peerUid(fd) != getuid()) {
            ::close(fd);
            continue;
        }
        ++m_live;
        auto *c = new Connection(fd, this);
        // The whole command line is due within the second; a later start writes it at
        // once.
        connect(&c->idle, &QTimer::timeout, this, [this, c] { drop(c); });
        c->idle.start(IdleMs);
        connect(&c->readable, &QSocketNotifier::activated, this, [this, c] {
            if (c->dropped)
                return;
            char buf[4096];
            for (;;) {
                const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
                if (n > 0) {
                    c->received.append(buf, n);
                    if (c->received.size() > MaxMessage) {
                        drop(c);
                        return;
                    }
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n == 0 || errno != EAGAIN) {
                    drop(c); // the other end went away, or the connection broke
                    return;
                }
                break;
            }
            QDataStream in(c->received);
            in.startTransaction();
            QStringList args;
            in >> args;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            (void)!::send(c->fd, "1", 1, MSG_NOSIGNAL);
            drop(c);
            emit startedAgain(args);
        });
    }
    // At the limit the rest stay in the system's queue, unseen, until one of these ends.
    m_incoming->setEnabled(m_live < MaxConnections);
}

void SingleInstance::drop(Connection *c)
{
    if (c->dropped)
        return;
    c->dropped = true;
    c->readable.setEnabled(false);
    c->idle.stop();
    --m_live;
    // The answer already written still reaches the other end before the close.
    c->deleteLater();
    // Room again for a connection waiting in the queue.
    QMetaObject::invokeMethod(this, &SingleInstance::takeConnections, Qt::QueuedConnection);
}
