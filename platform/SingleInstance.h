// One running copy per user and display: a later start hands its command line to the
// running copy over a local socket in the user's runtime folder and ends.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // The socket for this user and display (DISPLAY, or WAYLAND_DISPLAY without one).
    static QString socketPath();
    // Hands the arguments to a running copy; true when one took them.
    static bool passToRunning(const QStringList &args, int timeoutMs = 3000);
    // Becomes the running copy. A socket left by a copy that crashed is removed first,
    // found out by nobody answering on it. False with the reason when it cannot listen.
    bool listen(QString &why);

signals:
    // A later start's arguments (without the program name).
    void startedAgain(const QStringList &args);

private:
    QLocalServer *m_server = nullptr;
};
