// The screenshot portal client: the request, its Response signal, reading and removing
// the picture file, and the words for each way it can fail.
#include "Portal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// Where GNOME keeps the answer to its "Allow Applications to Take Screenshots?": table
// and entry "screenshot", under the empty application id of programs outside a sandbox.
const QString kStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
// GNOME Shell's own dialog for the portal's questions.
const QString kShellPortal = QStringLiteral("org.gnome.Shell.Portal");
const QString kAccess = QStringLiteral("org.freedesktop.impl.portal.Access");
const QString kImplRequest = QStringLiteral("org.freedesktop.impl.portal.Request");

// The portal's own words for its question, in the teacher's language as the portal
// itself would show them.
QString portalWords(const char *text)
{
    return QString::fromUtf8(dgettext("xdg-desktop-portal", text));
}

std::atomic<int> g_requests{0};

// Far beyond the picture of any desktop; a file larger than this is not one.
constexpr qint64 MaxPictureBytes = qint64(1) << 30;

QString canonicalFolder(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QString() : c;
}

} // namespace

void resetPortalRequestCount()
{
    g_requests = 0;
}

// ---- which files are ours to remove ----

PictureFileRule::PictureFileRule(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString c = canonicalFolder(folder);
        if (!c.isEmpty() && !m_folders.contains(c))
            m_folders << c;
    }
    // The coarse clock is the one file systems stamp files with, so a file made after
    // this moment never carries an earlier time.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    m_sec = now.tv_sec;
    m_nsec = now.tv_nsec;
}

bool PictureFileRule::isRemovable(const QString &path, quint64 dev, quint64 ino) const
{
    const QFileInfo info(path);
    if (!m_folders.contains(canonicalFolder(info.absolutePath())))
        return false;
    // Not following a link, so that a link is never taken for the file it points to.
    struct statx st;
    if (statx(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_UID | STATX_NLINK | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    if (!S_ISREG(st.stx_mode) || st.stx_uid != getuid() || st.stx_nlink != 1 || st.stx_ino != ino ||
        makedev(st.stx_dev_major, st.stx_dev_minor) != dev)
        return false;
    // Without a birth time there is no telling whether the file was there before; it
    // stays.
    if (!(st.stx_mask & STATX_BTIME))
        return false;
    return st.stx_btime.tv_sec > m_sec || (st.stx_btime.tv_sec == m_sec && st.stx_btime.tv_nsec >= m_nsec);
}

QStringList defaultPictureFolders()
{
    QStringList folders{QDir::tempPath(), QStringLiteral("/tmp")};
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Where there is no Pictures folder the location falls back to the home folder,
    // which is not one of these.
    if (!pictures.isEmpty() && canonicalFolder(pictures) != canonicalFolder(QDir::homePath()))
        folders << pictures << pictures + QStringLiteral("/Screenshots");
    return folders;
}

// ---- the request ----

PortalScreenshot::PortalScreenshot(const QDBusConnection &bus, Options options, QObject *parent)
    : QObject(parent), m_bus(bus), m_options(std::move(options))
{
}

PortalScreenshot::~PortalScreenshot()
{
    if (m_ownQuestion && m_questionOpen)
        closeQuestion();
    for (const QString &path : std::as_const(m_listening))
        m_bus.disconnect(QString(), path, kRequest, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void PortalScreenshot::listenOn(const QString &path)
{
    if (path.isEmpty() || m_listening.contains(path))
        return;
    // Any sender here: the portal may be started by this very call, so its unique name
    // is not known yet; onResponse checks it. The path holds this connection's name and
    // a token of its own.
    if (m_bus.connect(QString(), path, kRequest, QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap, QDBusMessage))))
        m_listening << path;
}

void PortalScreenshot::start()
{
    if (m_started)
        return;
    m_started = true;
    m_number = g_requests.fetch_add(1) + 1;
    m_first = m_number == 1;
    if (!m_bus.isConnected()) {
        finish(PortalOutcome::NoBus, m_bus.lastError().message());
        return;
    }
    const std::chrono::milliseconds timeout = m_first ? m_options.timeouts.first : m_options.timeouts.later;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(PortalOutcome::TimedOut); });
    m_timer->start(timeout);
    if (desktopAsksPermission(m_options.desktop)) {
        // GNOME's portal (xdg-desktop-portal 1.16) gives its own question 25 seconds and
        // then drops the request, leaving the question open and its answer unheard, so
        // a teacher who reads it first is asked again on every start. Where no answer is
        // stored yet, the question is asked here, without that limit, through the same
        // dialog of GNOME Shell's, and its answer is kept where the portal keeps it; the
        // request goes out after. The store is read first, which costs one round trip
        // to a service the shell has started long before.
        lookUpPermission([this](PortalPermission p) {
            m_permission = p;
            if (isDone())
                return;
            if (p == PortalPermission::Unset)
                askQuestion();
            else
                sendRequest();
        });
        return;
    }
    sendRequest();
    // Read alongside the request, not before it: a start never waits for the store.
    lookUpPermission([this](PortalPermission p) { permissionRead(p); });
}

QString PortalScreenshot::ownToken(const QString &suffix) const
{
    return QStringLiteral("quorvel%1_%2%3").arg(QCoreApplication::applicationPid()).arg(m_number).arg(suffix);
}

QString PortalScreenshot::ownRequestPath(const QString &token) const
{
    // The path the portal makes for a request: the sender's unique name without the
    // colon, dots made underscores, then the token.
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalScreenshot::sendRequest()
{
    // The portal may answer before its reply to the call arrives, so the signal is
    // listened for on the path it will use before the call goes out.
    const QString token = ownToken(QString());
    m_requestPath = ownRequestPath(token);
    listenOn(m_requestPath);
    m_removable = PictureFileRule(m_options.folders);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    call << QString() << options;
    const int timeout = std::max(1, m_timer->remainingTime());
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (isDone())
            return;
        if (reply.isError()) {
            const QDBusError e = reply.error();
            switch (e.type()) {
            case QDBusError::ServiceUnknown:
                finish(PortalOutcome::NoPortal, e.name());
                break;
            case QDBusError::UnknownInterface:
            case QDBusError::UnknownMethod:
            case QDBusError::UnknownObject:
                // A KDE back-end that crashes as it starts leaves the portal without
                // the interface: the packages it lacks say more than the error.
                if (const QStringList missing = kdeMissing(); !missing.isEmpty())
                    finish(PortalOutcome::Incomplete, missing.join(QLatin1Char(' ')));
                else
                    finish(PortalOutcome::NoScreenshot, e.name());
                break;
            case QDBusError::NoReply:
            case QDBusError::Timeout:
            case QDBusError::TimedOut:
                finish(PortalOutcome::TimedOut, e.name());
                break;
            default:
                // The bus could not start the portal: as good as none.
                if (e.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
                    finish(PortalOutcome::NoPortal, e.name());
                // An error from the portal itself, for instance a back-end that failed.
                else
                    refused(e.name() + QStringLiteral(": ") + e.message());
                break;
            }
            return;
        }
        // Older portals choose the path themselves; listen there too.
        listenOn(reply.value().path());
    });
}

void PortalScreenshot::onResponse(uint response, const QVariantMap &results, const QDBusMessage &msg)
{
    if (isDone())
        return;
    if (!m_listening.contains(msg.path()))
        return;
    // Any process on the bus may send a signal on this path; only the portal's answer
    // counts. Its unique name is asked for here, since the call may have started it.
    if (m_portalOwner.isEmpty()) {
        const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kService);
        if (owner.isValid())
            m_portalOwner = owner.value();
    }
    if (m_portalOwner.isEmpty() || msg.service() != m_portalOwner)
        return;
    switch (response) {
    case 0:
        readPicture(results.value(QStringLiteral("uri")).toString());
        break;
    case 1:
        finish(PortalOutcome::Cancelled);
        break;
    default:
        refused(QStringLiteral("response %1").arg(response));
        break;
    }
}

// ---- the permission question ----

void PortalScreenshot::lookUpPermission(std::function<void(PortalPermission)> then)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("Lookup"));
    call << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then = std::move(then)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // No such table or entry yet: nobody has answered the question.
            then(reply.errorName() == QLatin1String("org.freedesktop.portal.Error.NotFound") ? PortalPermission::Unset
                                                                                             : PortalPermission::Unknown);
            return;
        }
        if (reply.arguments().isEmpty()) {
            then(PortalPermission::Unknown);
            return;
        }
        const auto table = qdbus_cast<QMap<QString, QStringList>>(reply.arguments().constFirst());
        const auto entry = table.constFind(QString());
        if (entry == table.constEnd() || entry->isEmpty())
            then(PortalPermission::Unset);
        else if (entry->constFirst() == QLatin1String("yes"))
            then(PortalPermission::Allowed);
        else if (entry->constFirst() == QLatin1String("no"))
            then(PortalPermission::Denied);
        else
            then(PortalPermission::Unset);
    });
}

void PortalScreenshot::permissionRead(PortalPermission permission)
{
    m_permission = permission;
    if (isDone() || permission != PortalPermission::Unset || !desktopAsksPermission(m_options.desktop))
        return;
    // The desktop is asking the teacher now. The request waits for the answer, reading
    // the store until the answer is there; then the picture gets the shorter time.
    const bool announced = std::exchange(m_questionOpen, true);
    m_timer->start(m_options.timeouts.question);
    m_poll = new QTimer(this);
    m_poll->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, [this] {
        lookUpPermission([this](PortalPermission now) {
            if (isDone() || !m_questionOpen)
                return;
            if (now == PortalPermission::Unset || now == PortalPermission::Unknown) {
                m_poll->start(m_options.timeouts.poll);
                return;
            }
            m_permission = now;
            m_questionOpen = false;
            m_timer->start(m_options.timeouts.later);
            emit questionChanged(false);
        });
    });
    m_poll->start(m_options.timeouts.poll);
    if (!announced)
        emit questionChanged(true);
}

void PortalScreenshot::askQuestion()
{
    m_questionOpen = true;
    m_ownQuestion = true;
    m_timer->start(m_options.timeouts.question);
    m_questionPath = ownRequestPath(ownToken(QStringLiteral("_question")));
    QDBusMessage call = QDBusMessage::createMethodCall(kShellPortal, kPath, kAccess, QStringLiteral("AccessDialog"));
    // What the portal asks for programs outside a sandbox (no application id).
    call << QVariant::fromValue(QDBusObjectPath(m_questionPath)) << QString() << QString()
         << portalWords("Allow Applications to Take Screenshots?")
         << portalWords("An application wants to be able to take screenshots at any time.")
         << portalWords("This permission can be changed at any time from the privacy settings.")
         << QVariantMap{{QStringLiteral("deny_label"), portalWords("Deny")},
                        {QStringLiteral("grant_label"), portalWords("Allow")},
                        {QStringLiteral("icon"), QStringLiteral("applets-screenshooter-symbolic")}};
    auto *watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_options.timeouts.question.count())), this);
    emit questionChanged(true);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (isDone())
            return;
        const QDBusMessage reply = w->reply();
        m_ownQuestion = false;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // No such dialog here (not GNOME Shell, or it shows another question): the
            // portal asks itself, and the store tells when it has its answer.
            sendRequest();
            permissionRead(PortalPermission::Unset);
            return;
        }
        // 0 is "Allow"; "Deny", Escape and a closed dialog count as no, as for the portal.
        const bool allowed = reply.arguments().constFirst().toUInt() == 0;
        m_permission = allowed ? PortalPermission::Allowed : PortalPermission::Denied;
        m_questionOpen = false;
        emit questionChanged(false);
        QDBusMessage store = QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("SetPermission"));
        store << QStringLiteral("screenshot") << true << QStringLiteral("screenshot") << QString()
              << QStringList{allowed ? QStringLiteral("yes") : QStringLiteral("no")};
        auto *written = new QDBusPendingCallWatcher(m_bus.asyncCall(store, 5000), this);
        connect(written, &QDBusPendingCallWatcher::finished, this, [this, allowed](QDBusPendingCallWatcher *sw) {
            sw->deleteLater();
            if (isDone())
                return;
            if (!allowed) {
                finish(PortalOutcome::NotAllowed, QStringLiteral("the desktop's question was answered no"));
                return;
            }
            // The picture now comes as on any later start (a store that could not be
            // written makes the portal ask once more; the store is read until then).
            m_timer->start(m_options.timeouts.first);
            sendRequest();
            if (sw->isError())
                permissionRead(PortalPermission::Unset);
        });
    });
}

void PortalScreenshot::closeQuestion()
{
    // The dialog stays up when the program that asked is gone; it is closed with it.
    QDBusMessage close = QDBusMessage::createMethodCall(kShellPortal, m_questionPath, kImplRequest, QStringLiteral("Close"));
    close.setAutoStartService(false);
    m_bus.call(close, QDBus::NoBlock);
    m_ownQuestion = false;
}

void PortalScreenshot::refused(const QString &detail)
{
    if (isDone())
        return;
    const auto decide = [this, detail](PortalPermission permission) {
        if (permission == PortalPermission::Denied)
            finish(PortalOutcome::NotAllowed, detail);
        else if (const QStringList missing = kdeMissing(); !missing.isEmpty())
            finish(PortalOutcome::Incomplete, missing.join(QLatin1Char(' ')));
        else
            finish(PortalOutcome::Refused, detail);
    };
    // The portal refuses at once when the teacher said no before, and right after the
    // question when the answer is no; the store, read again, tells which it was.
    if (m_permission == PortalPermission::Denied || m_permission == PortalPermission::Allowed ||
        m_permission == PortalPermission::Unknown) {
        decide(m_permission);
        return;
    }
    lookUpPermission([this, decide](PortalPermission now) {
        if (!isDone())
            decide(now);
    });
}

QStringList PortalScreenshot::kdeMissing() const
{
    if (!m_options.desktop.split(QLatin1Char(':')).contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
        return {};
    return missingKdePortalPackages(m_options.qt5Folders);
}

void PortalScreenshot::readPicture(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        finish(PortalOutcome::Unreadable, uri);
        return;
    }
    const QString path = url.toLocalFile();
    // Opened without blocking and checked on what was opened: a named pipe or a device
    // in the answer would otherwise hold the program before its window is even up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxPictureBytes) {
        if (fd >= 0)
            ::close(fd);
        finish(PortalOutcome::Unreadable, path);
        return;
    }
    QByteArray bytes;
    {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            bytes = file.read(MaxPictureBytes);
        else
            ::close(fd);
    }
    // The picture is only a go-between: the portal's file goes once it is read (or
    // found unreadable), unless it may not be ours (see PictureFileRule).
    if (m_removable.isRemovable(path, quint64(st.st_dev), quint64(st.st_ino)))
        QFile::remove(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The file's own pixels, whatever orientation tag or scale it carries.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        finish(PortalOutcome::Unreadable, path);
        return;
    }
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    m_image = image;
    finish(PortalOutcome::Picture);
}

void PortalScreenshot::finish(PortalOutcome outcome, const QString &detail)
{
    if (isDone())
        return;
    m_outcome = outcome;
    m_detail = detail;
    if (m_timer)
        m_timer->stop();
    if (m_poll)
        m_poll->stop();
    if (m_ownQuestion && m_questionOpen)
        closeQuestion();
    if (std::exchange(m_questionOpen, false))
        emit questionChanged(false);
    emit finished();
}

PortalOutcome PortalScreenshot::wait()
{
    start();
    if (!isDone()) {
        QEventLoop loop;
        connect(this, &PortalScreenshot::finished, &loop, &QEventLoop::quit);
        if (!isDone())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_outcome;
}

// ---- words and geometry ----

QString portalProblemText(PortalOutcome outcome, const QString &detail)
{
    const QString tail = QCoreApplication::translate("Portal", "\n\n现在以白板开始，仍可书写和使用各项功能。");
    switch (outcome) {
    case PortalOutcome::Waiting:
    case PortalOutcome::Picture:
        return {};
    case PortalOutcome::NoBus:
        return QCoreApplication::translate("Portal", "无法截取屏幕：找不到会话 D-Bus 总线。\n"
                              "请在图形桌面会话中启动本程序（Debian 上需要 dbus-user-session 软件包）。") +
               tail;
    case PortalOutcome::NoPortal:
        return QCoreApplication::translate("Portal", "无法截取屏幕：桌面门户服务（xdg-desktop-portal）没有运行。\n"
                              "请安装 xdg-desktop-portal 和与桌面对应的后端："
                              "GNOME 用 xdg-desktop-portal-gnome，KDE 用 xdg-desktop-portal-kde，"
                              "sway 等 wlroots 桌面用 xdg-desktop-portal-wlr 和 xdg-desktop-portal-gtk，然后重新登录。") +
               tail;
    case PortalOutcome::NoScreenshot:
        return QCoreApplication::translate("Portal", "无法截取屏幕：桌面门户没有截图功能（org.freedesktop.portal.Screenshot）。\n"
                              "请安装与桌面对应的门户后端："
                              "GNOME 用 xdg-desktop-portal-gnome，KDE 用 xdg-desktop-portal-kde，"
                              "sway 等 wlroots 桌面用 xdg-desktop-portal-wlr 和 xdg-desktop-portal-gtk，然后重新登录。") +
               tail;
    case PortalOutcome::Cancelled:
        return QCoreApplication::translate("Portal", "无法截取屏幕：截图请求被取消了。\n"
                              "下次启动时，请在桌面询问是否允许截图时选择“允许”。") +
               tail;
    case PortalOutcome::Refused:
        return QCoreApplication::translate("Portal", "无法截取屏幕：桌面拒绝了截图请求（%1）。\n"
                              "请在桌面的隐私设置中允许本程序截图，或检查门户后端是否正常。")
                   .arg(detail) +
               tail;
    case PortalOutcome::TimedOut:
        return QCoreApplication::translate("Portal", "无法截取屏幕：桌面门户没有及时回答截图请求。\n"
                              "请检查 xdg-desktop-portal 及其后端是否正常运行，必要时重新登录。") +
               tail;
    case PortalOutcome::NotAllowed:
        return QCoreApplication::translate("Portal", "无法截取屏幕：桌面询问“允许应用程序截图吗？”时选择了“拒绝”，桌面记住了这个回答。\n"
                              "要改为允许：在 GNOME“设置”的“隐私”中允许应用程序截图；"
                              "若那里没有这一项，在终端运行下面的命令，下次启动本程序时桌面会再次询问，请选择“允许”：\n"
                              "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
                              "--object-path /org/freedesktop/impl/portal/PermissionStore "
                              "--method org.freedesktop.impl.portal.PermissionStore.DeletePermission "
                              "screenshot screenshot ''") +
               tail;
    case PortalOutcome::Incomplete:
        return QCoreApplication::translate("Portal", "无法截取屏幕：KDE 的桌面门户（xdg-desktop-portal-kde）缺少它截图所需的软件包，每次截图都会出错。\n"
                              "请安装：%1\n"
                              "（完整的 KDE Plasma 桌面自带这些软件包。）然后重新登录。")
                   .arg(detail) +
               tail;
    case PortalOutcome::Unreadable:
        return QCoreApplication::translate("Portal", "无法截取屏幕：读不出桌面门户给出的截图文件（%1）。\n"
                              "请检查门户后端是否正常，以及临时文件夹和“图片”文件夹是否可读。")
                   .arg(detail) +
               tail;
    }
    return {};
}

QRect outputArea(const QSize &picture, const QList<QRect> &screens, const QRect &screen)
{
    QRect desktop;
    for (const QRect &s : screens)
        desktop |= s;
    desktop |= screen;
    if (picture.isEmpty() || desktop.isEmpty())
        return {};
    const qreal scale = qreal(picture.width()) / desktop.width();
    // Both sides must agree on the scale, to within the rounding of one pixel.
    if (std::abs(desktop.height() * scale - picture.height()) > 1.0)
        return {};
    const QRect local = screen.translated(-desktop.topLeft());
    const QRect area(qRound(local.x() * scale), qRound(local.y() * scale), qRound(local.width() * scale),
                     qRound(local.height() * scale));
    return area.intersected(QRect(QPoint(0, 0), picture));
}

// ---- what the desktop's portal needs ----

bool desktopAsksPermission(const QString &currentDesktop)
{
    // GNOME's portal back-end asks before the first screenshot of a program that takes
    // one without a dialog; desktops built on GNOME name it in the list as well.
    return currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

QStringList defaultQt5Folders()
{
    QStringList folders;
    for (const QString &lib : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")}) {
        const QDir dir(lib);
        for (const QString &sub : dir.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(dir.filePath(sub + QStringLiteral("/qt5"))))
                folders << dir.filePath(sub + QStringLiteral("/qt5"));
        if (QFileInfo::exists(dir.filePath(QStringLiteral("qt5"))))
            folders << dir.filePath(QStringLiteral("qt5"));
    }
    return folders;
}

QStringList missingKdePortalPackages(const QStringList &qt5Folders)
{
    // What the KDE back-end loads for a screenshot, and the Debian package of each.
    struct Part {
        const char *path;
        const char *package;
    };
    static const Part parts[] = {
        {"plugins/platforms/libqwayland-generic.so", "qtwayland5"},
        {"qml/QtQuick/Controls.2/qmldir", "qml-module-qtquick-controls2"},
        {"qml/QtQuick/Layouts/qmldir", "qml-module-qtquick-layouts"},
        {"qml/org/kde/kirigami.2/qmldir", "qml-module-org-kde-kirigami2"},
        {"qml/org/kde/plasma/workspace/dialogs/qmldir", "plasma-workspace"},
    };
    QStringList missing;
    for (const Part &part : parts) {
        bool found = false;
        for (const QString &folder : qt5Folders)
            found = found || QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(part.path));
        if (!found)
            missing << QLatin1String(part.package);
    }
    return missing;
}
