// KWin's own screenshot interface (org.kde.KWin.ScreenShot2 on the session bus): on KDE
// Plasma it gives the desktop without the mouse pointer, which the KDE portal draws in.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>

class QSocketNotifier;
class QTimer;

enum class KWinShotOutcome {
    Waiting,
    Picture,    // the picture was read
    NoKWin,     // nobody on the bus offers KWin's screenshot interface
    Refused,    // KWin said no: this program is not named in its installed desktop file
    Failed,     // anything else: an error, a picture that does not add up, no answer in time
};

// The raw picture KWin describes in its reply and writes into the pipe, checked before
// a single byte is trusted: the four-byte formats KWin uses, sizes that fit.
QImage kwinPicture(const QVariantMap &reply, const QByteArray &pixels);

// One request for a picture of the whole desktop (all outputs, at their own resolution),
// without the pointer. KWin lets only programs whose installed desktop file names the
// interface take one; anyone else is refused and should ask the portal instead.
class KWinScreenShot : public QObject {
    Q_OBJECT
public:
    explicit KWinScreenShot(const QDBusConnection &bus,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                            QObject *parent = nullptr);
    ~KWinScreenShot() override;

    // Sends the request; the answer arrives through the event loop.
    void start();
    // Runs the event loop until the request is done, starting it first if needed.
    KWinShotOutcome wait();
    bool isDone() const { return m_outcome != KWinShotOutcome::Waiting; }
    KWinShotOutcome outcome() const { return m_outcome; }
    QImage image() const { return m_image; }
    // The error behind a failure, for the log.
    QString detail() const { return m_detail; }

signals:
    void finished();

private:
    void replied(const QVariantMap &reply);
    void readMore();
    void finish(KWinShotOutcome outcome, const QString &detail = {});
    void closePipe();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_started = false;
    KWinShotOutcome m_outcome = KWinShotOutcome::Waiting;
    QImage m_image;
    QString m_detail;
    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;
    QVariantMap m_reply;
    QByteArray m_pixels;
    qsizetype m_expected = 0;
};
