// The single-instance socket: the later start writes its arguments as a string list
// and waits for the running copy's one-byte answer, so it knows they were taken. Both
// sides check that the other end is the same user before trusting it.
#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// Somebody of this user's listens on `path` (a busy listener counts as one).
bool someoneListens(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    const bool listening = (r == 0 && peerUid(fd) == getuid()) || (r != 0 && errno == EAGAIN);
    ::close(fd);
    return listening;
}

// Refuses a connection from another user before Qt makes a socket of it.
class OwnUserServer : public QLocalServer {
public:
    using QLocalServer::QLocalServer;

protected:
    void incomingConnection(quintptr fd) override
    {
        if (peerUid(qintptr(fd)) != getuid()) {
            ::close(int(fd));
            return;
        }
        QLocalServer::incomingConnection(fd);
    }
};

// A command line is a few hundred bytes; anything far larger is not one.
constexpr qint64 MaxMessage = 1 << 20;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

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
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a copy of this user's may take the command line (and end this start).
    if (peerUid(socket.socketDescriptor()) != getuid())
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << args;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running copy answers once it has the whole list.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(1) == "1";
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::listen(QString &why)
{
    QString folderWhy;
    if (socketFolder(&folderWhy).isEmpty()) {
        why = QStringLiteral("no safe folder for the socket (%1)").arg(folderWhy);
        return false;
    }
    const QString path = socketPath();
    m_server = new OwnUserServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Connections beyond this stay in the system's queue, not in descriptors of ours.
    m_server->setMaxPendingConnections(16);
    if (!m_server->listen(path)) {
        // A copy that is alive but did not answer in time keeps its socket; only one
        // left by a crash (nobody listening) is taken over.
        if (someoneListens(path)) {
            why = QStringLiteral("another copy listens on %1 but did not answer").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            why = m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    return true;
}

void SingleInstance::takeConnections()
{
    while (m_live < MaxConnections && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++m_live;
        // The whole command line is due within the second; a later start writes it at
        // once.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        idle->start(IdleMs);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        const auto read = [this, socket] {
            if (socket->property("dropped").toBool())
                return;
            if (socket->bytesAvailable() > MaxMessage) {
                drop(socket);
                return;
            }
            QDataStream in(socket);
            in.startTransaction();
            QStringList args;
            in >> args;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            socket->write("1");
            socket->flush();
            drop(socket);
            emit startedAgain(args);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // What came while the connection waited in the queue was announced before
        // anyone listened for it.
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void SingleInstance::drop(QLocalSocket *socket)
{
    if (socket->property("dropped").toBool())
        return;
    socket->setProperty("dropped", true);
    --m_live;
    // The answer already written still reaches the other end before the close.
    socket->disconnectFromServer();
    socket->deleteLater();
    // Room again for a connection waiting in the queue.
    QMetaObject::invokeMethod(this, &SingleInstance::takeConnections, Qt::QueuedConnection);
}
