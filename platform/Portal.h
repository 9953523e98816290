// The desktop portal's screenshot (org.freedesktop.portal.Screenshot over the session
// bus): how a Wayland session lets a program see the desktop it is about to cover.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class QTimer;

// How long an answer may take. The first request of a run may sit behind a permission
// prompt the teacher has to read, so it gets much longer.
struct PortalTimeouts {
    std::chrono::milliseconds first{60000};
    std::chrono::milliseconds later{10000};
    // While the desktop's own permission question is open, the teacher is reading it:
    // the request waits this long for the answer (then `later` for the picture).
    std::chrono::milliseconds question{std::chrono::minutes(15)};
    // How often the permission store is read while the question is open.
    std::chrono::milliseconds poll{500};
};

enum class PortalOutcome {
    Waiting,
    Picture,      // the picture was read
    NoBus,        // no session bus to ask on
    NoPortal,     // nobody owns org.freedesktop.portal.Desktop
    NoScreenshot, // a portal without the screenshot interface (no back-end offers it)
    Cancelled,    // response 1: the user said no
    Refused,      // response 2: the portal ended the request some other way
    TimedOut,     // no answer in time
    Unreadable,   // the answer named no file, or one that is not a picture
    NotAllowed,   // the teacher said no to the desktop's permission question (now or before)
    Incomplete,   // the portal's back-end failed for want of packages (named in detail)
};

// What the desktop's permission store says about programs outside a sandbox taking
// screenshots without a dialog (GNOME asks once and keeps the answer there).
enum class PortalPermission { Unknown, Unset, Allowed, Denied };

// Which picture files are ours to remove. The portal names the file it wrote only
// after the fact, and a file is removed only when it is a plain file of this user's
// (not a link, no second name) in one of a few folders, made after the request went
// out. Only the named file is looked at: a shared folder such as /tmp may hold any
// number of other users' files, and listing it would cost time for each of them.
class PictureFileRule {
public:
    PictureFileRule() = default;
    // Remembers the folders and the moment the request goes out.
    explicit PictureFileRule(const QStringList &folders);
    // True when `path` may be removed; `dev` and `ino` are those of the file that was
    // read, so a file put in its place meanwhile is left alone.
    bool isRemovable(const QString &path, quint64 dev, quint64 ino) const;

private:
    QStringList m_folders; // canonical
    qint64 m_sec = 0;      // when the request went out, in the file system's clock
    qint64 m_nsec = 0;
};

// Where the known portal back-ends put screenshots: the temporary folder (wlroots, KDE)
// and the Pictures folder (GNOME). Never the home folder itself: a file there is the
// teacher's.
QStringList defaultPictureFolders();

// Whether the portal of this desktop asks the teacher before a first screenshot
// (GNOME does; the wlroots and KDE back-ends do not).
bool desktopAsksPermission(const QString &currentDesktop);

// The Qt 5 folders where the KDE portal finds its QML modules and platform plugins.
QStringList defaultQt5Folders();
// The Debian packages the KDE portal needs for its screenshot and does not find in
// `qt5Folders`; it crashes on every request without them.
QStringList missingKdePortalPackages(const QStringList &qt5Folders);

struct PortalOptions {
    PortalTimeouts timeouts;
    // Where a picture file may be removed from (see PictureFileRule).
    QStringList folders = defaultPictureFolders();
    // The desktop, as XDG_CURRENT_DESKTOP names it.
    QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    QStringList qt5Folders = defaultQt5Folders();
};

// One request for a picture of the whole desktop, without the interactive dialog.
class PortalScreenshot : public QObject {
    Q_OBJECT
public:
    using Options = PortalOptions;
    explicit PortalScreenshot(const QDBusConnection &bus, Options options = PortalOptions(),
                              QObject *parent = nullptr);
    ~PortalScreenshot() override;

    // Sends the request; the answer arrives through the event loop.
    void start();
    // Runs the event loop until the request is done, starting it first if needed.
    PortalOutcome wait();
    bool isDone() const { return m_outcome != PortalOutcome::Waiting; }
    // True for the first request made in this process (the one with the longer time-out).
    bool isFirstOfRun() const { return m_first; }
    PortalOutcome outcome() const { return m_outcome; }
    // The whole picture at the resolution the portal wrote it (device pixels).
    QImage image() const { return m_image; }
    // The error name or file behind a failure, for the message.
    QString detail() const { return m_detail; }
    // The path of the object the Response signal comes from, predicted before the call.
    QString requestPath() const { return m_requestPath; }
    // True while the desktop's permission question is waiting for the teacher.
    bool questionOpen() const { return m_questionOpen; }

signals:
    void finished();
    void questionChanged(bool open);

private slots:
    void onResponse(uint response, const QVariantMap &results, const QDBusMessage &msg);

private:
    void finish(PortalOutcome outcome, const QString &detail = {});
    void listenOn(const QString &path);
    void readPicture(const QString &uri);
    void sendRequest();
    QString ownToken(const QString &suffix) const;
    QString ownRequestPath(const QString &token) const;
    void askQuestion();
    void closeQuestion();
    void lookUpPermission(std::function<void(PortalPermission)> then);
    void permissionRead(PortalPermission permission);
    void refused(const QString &detail);
    QStringList kdeMissing() const;

    QDBusConnection m_bus;
    Options m_options;
    PortalOutcome m_outcome = PortalOutcome::Waiting;
    bool m_started = false;
    bool m_first = false;
    QImage m_image;
    QString m_detail;
    QString m_requestPath;
    QStringList m_listening;
    PictureFileRule m_removable;
    QString m_portalOwner; // the unique bus name of the portal, once asked
    QTimer *m_timer = nullptr;
    QTimer *m_poll = nullptr;
    PortalPermission m_permission = PortalPermission::Unknown;
    bool m_questionOpen = false;
    bool m_ownQuestion = false; // the question is the one this request asked itself
    QString m_questionPath;     // where GNOME Shell's dialog for it takes a Close
    int m_number = 0;           // which request of the run this is, from 1
};

// What the teacher reads when the portal gave no picture: what is missing and how to
// get it. In Chinese, the program's language.
QString portalProblemText(PortalOutcome outcome, const QString &detail);

// The part of a picture of the whole desktop (all outputs, `screens` in logical
// coordinates) that shows `screen`, in the picture's pixels. The picture's scale is
// taken from its width against the desktop's; an empty rectangle when they disagree.
QRect outputArea(const QSize &picture, const QList<QRect> &screens, const QRect &screen);

// Makes the next request count as the first of the run again (tests).
void resetPortalRequestCount();
