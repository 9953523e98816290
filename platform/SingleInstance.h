// One running copy per user and display: a later start hands its command line to the
// running copy over a local socket in a folder only the user can enter, and ends.
#pragma once

#include <QObject>
#include <QStringList>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The folder the socket goes in: $XDG_RUNTIME_DIR when it is a real folder of this
    // user's with mode 0700, else a folder of our own in the temporary folder, else one
    // in the user's cache folder, each made with those rights and checked after. Empty
    // with the reason when none is safe (another user holds them all).
    static QString socketFolder(QString *why = nullptr);
    // The socket for this user and display (DISPLAY, or WAYLAND_DISPLAY without one);
    // empty when there is no safe folder.
    static QString socketPath();
    // Hands the arguments to a running copy of this user's; true when it took them.
    static bool passToRunning(const QStringList &args, int timeoutMs = 3000);
    // Becomes the running copy. A socket left by a copy that crashed is removed first,
    // found out by nobody listening on it. False with the reason when it cannot listen.
    bool listen(QString &why);
    bool isListening() const;

    // Connections held at once; more wait in the system's queue until one of these
    // ends. A connection that sends nothing for a second is dropped, so idle ones never
    // keep a later start out and never use up the program's descriptors.
    static constexpr int MaxConnections = 64;
    static constexpr int IdleMs = 1000;

signals:
    // A later start's arguments (without the program name).
    void startedAgain(const QStringList &args);

private:
    class Connection;
    void takeConnections();
    void drop(Connection *connection);

    // A plain socket and a notifier, not Qt's local server: that library and what it
    // loads with it cost the start-up more than a megabyte for this one socket.
    int m_listenFd = -1;
    QString m_path;
    QSocketNotifier *m_incoming = nullptr;
    int m_live = 0;
};
