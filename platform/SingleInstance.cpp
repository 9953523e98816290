// The single-instance socket: the later start writes its arguments as a string list
// and waits for the running copy's one-byte answer, so it knows they were taken.
#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

QString SingleInstance::socketPath()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    QString safe;
    for (const QChar c : display)
        safe += c.isLetterOrNumber() ? c : QChar(u'_');
    // The runtime folder is the user's own (mode 0700); the user id in the name keeps
    // users apart where it is not.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/quorvel-%1-%2.sock").arg(getuid()).arg(safe);
}

bool SingleInstance::passToRunning(const QStringList &args, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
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

bool SingleInstance::listen(QString &why)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath();
    if (!m_server->listen(path)) {
        // Nobody answered on it (checked before this), so it is left from a crash.
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            why = m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                QDataStream in(socket);
                in.startTransaction();
                QStringList args;
                in >> args;
                if (!in.commitTransaction())
                    return; // the rest is still on its way
                socket->write("1");
                socket->flush();
                emit startedAgain(args);
            });
        }
    });
    return true;
}
