// The screenshot portal client against a fake portal on a private session bus (the
// test command runs this program inside its own dbus-daemon): every answer a portal can
// give, what becomes of the picture file, and the overlay the teacher then sees.
#include "app/Form1.h"
#include "platform/Portal.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");

// A picture no screen would produce by chance.
QImage knownPicture(QSize size = QSize(320, 200))
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    return img;
}

// The portal side: answers Screenshot the way it is told to, on a connection of its
// own, as a separate process would.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    enum Answer {
        Picture,         // writes the picture and answers at once, before the call returns
        PictureLater,    // answers a little later, on a path of its own choosing (old portals)
        Cancel,          // response 1
        Refuse,          // response 2
        Silent,          // never answers
        NotAPicture,     // names a file that holds no picture
        NotAFile,        // names something that is not a local file
        NamesAsIs,       // names pictureFile as it stands, writing nothing
    };
    Answer answer = Picture;
    QString pictureFile;         // where the picture is written
    QString linkTo;              // when set, the file is made a link to this instead
    QImage picture = knownPicture();
    QVariantMap options;         // what the last call asked for
    QString sender;
    int calls = 0;
    QDBusConnection *bus = nullptr; // the portal's own connection
    // Another process of the user's that answers on the request's path first, naming
    // a picture of its own.
    QDBusConnection *impostor = nullptr;
    QString impostorFile;
    QString lastHandle;             // the request path of the last call

    // A late answer to the last call, as after the desktop's own question.
    void answerLast(uint code)
    {
        QVariantMap results;
        if (code == 0) {
            write();
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(pictureFile).toString());
        }
        respond(lastHandle, code, results);
    }

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &callOptions)
    {
        Q_UNUSED(parentWindow);
        ++calls;
        options = callOptions;
        sender = message().service();
        QString escaped = sender.mid(1);
        escaped.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString handle = kPath + QStringLiteral("/request/") + escaped + QLatin1Char('/') +
                         callOptions.value(QStringLiteral("handle_token")).toString();
        if (impostor) {
            QDBusMessage signal = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << 0u << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(impostorFile).toString()}};
            impostor->send(signal);
            impostor->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetId"))); // the signal is out
        }
        lastHandle = handle;
        switch (answer) {
        case Picture:
            write();
            respond(handle, 0, {{QStringLiteral("uri"), QUrl::fromLocalFile(pictureFile).toString()}});
            break;
        case PictureLater:
            write();
            handle = kPath + QStringLiteral("/request/legacy/r") + QString::number(calls);
            // Such a portal answers only after its own dialog, well after the call returned.
            QTimer::singleShot(200, this, [this, handle] {
                respond(handle, 0, {{QStringLiteral("uri"), QUrl::fromLocalFile(pictureFile).toString()}});
            });
            break;
        case Cancel:
            respond(handle, 1, {});
            break;
        case Refuse:
            respond(handle, 2, {});
            break;
        case Silent:
            break;
        case NotAPicture: {
            QFile f(pictureFile);
            f.open(QIODevice::WriteOnly);
            f.write("this is not a picture\n");
            respond(handle, 0, {{QStringLiteral("uri"), QUrl::fromLocalFile(pictureFile).toString()}});
            break;
        }
        case NotAFile:
            respond(handle, 0, {{QStringLiteral("uri"), QStringLiteral("https://example.invalid/shot.png")}});
            break;
        case NamesAsIs:
            respond(handle, 0, {{QStringLiteral("uri"), QUrl::fromLocalFile(pictureFile).toString()}});
            break;
        }
        return QDBusObjectPath(handle);
    }

private:
    void write()
    {
        if (!linkTo.isEmpty()) {
            picture.save(linkTo, "PNG");
            QFile::link(linkTo, pictureFile);
        } else {
            picture.save(pictureFile, "PNG");
        }
    }
    void respond(const QString &handle, uint code, const QVariantMap &results)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        bus->send(signal);
    }
};

// Waits until the file system's clock has passed the moment `path` was made, so that a
// request started now comes after it (a file made in the same tick would count as new).
void waitPastBirthOf(const QString &path)
{
    struct statx st;
    ASSERT_EQ(statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &st), 0);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.stx_btime.tv_sec ||
            (now.tv_sec == st.stx_btime.tv_sec && now.tv_nsec > st.stx_btime.tv_nsec))
            return;
        std::this_thread::yield();
    }
}

// Sets environment variables for one test and puts the old values back after.
class EnvScope {
public:
    void set(const char *name, const QString &value)
    {
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvScope()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// The desktop's permission store: what the teacher answered to "Allow Applications to
// Take Screenshots?", as GNOME keeps it.
class FakePermissionStore : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.PermissionStore")
public:
    QString answer; // empty: no entry; otherwise "yes" or "no"
    int lookups = 0;

public slots:
    QMap<QString, QStringList> Lookup(const QString &table, const QString &id, QDBusVariant &data)
    {
        ++lookups;
        data = QDBusVariant(QVariant(0u));
        if (table != QLatin1String("screenshot") || id != QLatin1String("screenshot") || answer.isEmpty()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("No entry"));
            return {};
        }
        return {{QString(), {answer}}};
    }
    void SetPermission(const QString &table, bool create, const QString &id, const QString &app,
                       const QStringList &permissions)
    {
        Q_UNUSED(create);
        if (table == QLatin1String("screenshot") && id == QLatin1String("screenshot") && app.isEmpty() &&
            !permissions.isEmpty())
            answer = permissions.constFirst();
    }
};

// The dialog a question of GNOME Shell's shows is closed through this object at the
// request's path.
class FakeQuestionRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Request")
public:
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// GNOME Shell's question dialog: it stays open until the test answers.
class FakeShellQuestion : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Access")
public:
    QDBusConnection *bus = nullptr;
    QDBusMessage pending; // the open question's call
    QString title, denyLabel;
    FakeQuestionRequest request;
    bool isOpen() const { return pending.type() == QDBusMessage::MethodCallMessage; }
    void answer(uint response)
    {
        bus->send(pending.createReply(QVariantList{response, QVariantMap{}}));
        pending = QDBusMessage();
    }

public slots:
    uint AccessDialog(const QDBusObjectPath &handle, const QString &appId, const QString &parentWindow,
                      const QString &questionTitle, const QString &subtitle, const QString &body,
                      const QVariantMap &options, QVariantMap &results)
    {
        Q_UNUSED(appId);
        Q_UNUSED(parentWindow);
        Q_UNUSED(subtitle);
        Q_UNUSED(body);
        Q_UNUSED(results);
        title = questionTitle;
        denyLabel = options.value(QStringLiteral("deny_label")).toString();
        bus->unregisterObject(handle.path());
        bus->registerObject(handle.path(), &request, QDBusConnection::ExportAllSlots);
        setDelayedReply(true);
        pending = message();
        return 0;
    }
};

class Portal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus; the test command runs this inside dbus-run-session";
        ASSERT_TRUE(dir.isValid());
        portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        ASSERT_TRUE(portalBus->isConnected());
        fake.bus = portalBus.get();
        fake.pictureFile = dir.filePath(QStringLiteral("screenshot.png"));
        resetPortalRequestCount();
    }
    void TearDown() override
    {
        if (!portalBus)
            return;
        portalBus->unregisterObject(kStorePath);
        portalBus->unregisterService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
        portalBus->unregisterObject(kPath);
        portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        if (shellBus) {
            shellBus->unregisterService(QStringLiteral("org.gnome.Shell.Portal"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-shell"));
        }
    }
    void startShell()
    {
        shellBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-shell")));
        ASSERT_TRUE(shellBus->isConnected());
        shell.bus = shellBus.get();
        ASSERT_TRUE(shellBus->registerObject(kPath, &shell, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(shellBus->registerService(QStringLiteral("org.gnome.Shell.Portal")));
    }
    void startPortal(bool withScreenshot = true)
    {
        ASSERT_TRUE(portalBus->registerObject(kPath, withScreenshot ? static_cast<QObject *>(&fake) : &bare,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void startStore()
    {
        ASSERT_TRUE(portalBus->registerObject(kStorePath, &store, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus->registerService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore")));
    }
    PortalOptions options(std::chrono::milliseconds first = 5000ms, std::chrono::milliseconds later = 5000ms)
    {
        PortalOptions o;
        o.timeouts.first = first;
        o.timeouts.later = later;
        o.timeouts.poll = 20ms;
        o.folders = {dir.path()};
        o.desktop = QStringLiteral("sway");
        return o;
    }

    QTemporaryDir dir;
    std::unique_ptr<QDBusConnection> portalBus;
    FakePortal fake;
    FakePermissionStore store;
    std::unique_ptr<QDBusConnection> shellBus;
    FakeShellQuestion shell;
    QObject bare;
};

// Runs the event loop until `done` holds or `ms` pass; whether it holds.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST_F(Portal, APictureIsReadAtFullSizeAndItsFileRemoved)
{
    struct Case {
        const char *what;
        FakePortal::Answer answer;
    };
    // The first answer comes before the call returns, which only a client that listens
    // on the predicted path hears; the second comes on a path the portal chose itself.
    for (const Case &c : {Case{"answer before the reply", FakePortal::Picture},
                          Case{"answer on the portal's own path", FakePortal::PictureLater}}) {
        SCOPED_TRACE(c.what);
        if (!fake.calls)
            startPortal();
        fake.answer = c.answer;
        fake.picture = knownPicture(QSize(2 * 320, 2 * 200)); // a scale-2 output
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        ASSERT_EQ(request.wait(), PortalOutcome::Picture) << qPrintable(request.detail());
        EXPECT_TRUE(request.image() == fake.picture.convertToFormat(QImage::Format_RGB32));
        EXPECT_FALSE(QFile::exists(fake.pictureFile)) << "the portal's file is left behind";
        EXPECT_EQ(fake.options.value(QStringLiteral("interactive")).toBool(), false);
        const QString token = fake.options.value(QStringLiteral("handle_token")).toString();
        EXPECT_TRUE(request.requestPath().endsWith(QLatin1Char('/') + token));
        EXPECT_TRUE(portalProblemText(request.outcome(), request.detail()).isEmpty());
    }
}

// A file is removed only when it is a plain file that was not there before the call.
TEST_F(Portal, APictureFileThatWasThereBeforeOrIsALinkIsKept)
{
    startPortal();
    {
        SCOPED_TRACE("the file existed before the call");
        QFile f(fake.pictureFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        waitPastBirthOf(fake.pictureFile);
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        ASSERT_EQ(request.wait(), PortalOutcome::Picture);
        EXPECT_TRUE(QFile::exists(fake.pictureFile));
        QFile::remove(fake.pictureFile);
    }
    {
        SCOPED_TRACE("the portal names a link");
        QTemporaryDir elsewhere;
        fake.linkTo = elsewhere.filePath(QStringLiteral("real.png"));
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        ASSERT_EQ(request.wait(), PortalOutcome::Picture);
        EXPECT_TRUE(QFileInfo(fake.pictureFile).isSymLink());
        EXPECT_TRUE(QFile::exists(fake.linkTo));
        fake.linkTo.clear();
        QFile::remove(fake.pictureFile);
    }
    {
        SCOPED_TRACE("the file is outside the folders listed before the call");
        QTemporaryDir elsewhere;
        fake.pictureFile = elsewhere.filePath(QStringLiteral("shot.png"));
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        ASSERT_EQ(request.wait(), PortalOutcome::Picture);
        EXPECT_TRUE(QFile::exists(fake.pictureFile));
    }
}

// Only the temporary and the Pictures folders are cleaned up after the portal: a new
// plain file it names in the home folder is the teacher's business and stays.
TEST_F(Portal, OnlyTheTemporaryAndPicturesFoldersAreCleanedUp)
{
    startPortal();
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Pictures")));
    ASSERT_TRUE(QDir().mkpath(tmp));
    EnvScope env;
    env.set("HOME", home);
    env.set("TMPDIR", tmp);
    env.set("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")));
    struct Case {
        const char *what;
        QString file;
        bool removed;
    };
    const Case cases[] = {
        {"a new file in the home folder", home + QStringLiteral("/notes.png"), false},
        {"a new file in the temporary folder", tmp + QStringLiteral("/out.png"), true},
        {"a new file in the Pictures folder", home + QStringLiteral("/Pictures/Screenshot.png"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake.answer = FakePortal::Picture;
        fake.pictureFile = c.file;
        PortalOptions o = options();
        o.folders = defaultPictureFolders();
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        ASSERT_EQ(request.wait(), PortalOutcome::Picture) << qPrintable(request.detail());
        EXPECT_EQ(QFile::exists(c.file), !c.removed);
    }
}

// An answer that names a named pipe or a device is refused at once, without waiting
// for a writer or reading for ever, and what it named stays. Should the client wait on
// the pipe, a helper opens its other end after a while, so the test fails instead of
// hanging.
TEST_F(Portal, AnAnswerNamingAPipeOrADeviceIsRefusedAtOnce)
{
    startPortal();
    const QString fifo = dir.filePath(QStringLiteral("screenshot.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char *what;
        QString file;
    };
    for (const Case &c : {Case{"a named pipe", fifo}, Case{"a device", QStringLiteral("/dev/zero")}}) {
        SCOPED_TRACE(c.what);
        fake.answer = FakePortal::NamesAsIs;
        fake.pictureFile = c.file;
        std::atomic<bool> done{false};
        std::atomic<bool> rescued{false};
        std::thread rescue([&] {
            for (int i = 0; i < 2000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done && c.file == fifo) {
                rescued = true;
                const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (w >= 0)
                    ::close(w);
            }
        });
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        const PortalOutcome outcome = request.wait();
        done = true;
        rescue.join();
        EXPECT_FALSE(rescued) << "the client waited on the pipe";
        EXPECT_EQ(outcome, PortalOutcome::Unreadable);
        EXPECT_TRUE(request.detail().contains(c.file)) << qPrintable(request.detail());
        EXPECT_TRUE(QFileInfo::exists(c.file));
    }
}

// Another process on the bus answers on the request's path before the portal does;
// only the portal's own answer is taken, and the other's file is never touched.
TEST_F(Portal, AnAnswerFromAnyoneButThePortalIsIgnored)
{
    startPortal();
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    ASSERT_TRUE(other.isConnected());
    struct Disconnect {
        ~Disconnect() { QDBusConnection::disconnectFromBus(QStringLiteral("impostor")); }
    } disconnect;
    fake.impostor = &other;
    fake.impostorFile = dir.filePath(QStringLiteral("impostor.png"));
    const QImage impostorPicture = knownPicture(QSize(50, 50));
    ASSERT_TRUE(impostorPicture.save(fake.impostorFile, "PNG"));
    for (FakePortal::Answer answer : {FakePortal::Picture, FakePortal::PictureLater}) {
        SCOPED_TRACE(answer);
        fake.answer = answer;
        PortalScreenshot request(QDBusConnection::sessionBus(), options());
        ASSERT_EQ(request.wait(), PortalOutcome::Picture) << qPrintable(request.detail());
        EXPECT_TRUE(request.image() == fake.picture.convertToFormat(QImage::Format_RGB32))
            << "the other process's picture was taken";
        EXPECT_TRUE(QFile::exists(fake.impostorFile));
    }
}

// Every way of getting no picture ends in a message that names what is missing.
TEST_F(Portal, EveryFailureEndsInAMessageNamingWhatIsMissing)
{
    struct Case {
        const char *what;
        bool service;
        bool screenshot;
        FakePortal::Answer answer;
        PortalOutcome outcome;
        const char *mentions;
    };
    const Case cases[] = {
        {"no portal on the bus", false, false, FakePortal::Picture, PortalOutcome::NoPortal, "xdg-desktop-portal"},
        {"a portal without the screenshot interface", true, false, FakePortal::Picture, PortalOutcome::NoScreenshot,
         "xdg-desktop-portal-wlr"},
        {"the user cancels", true, true, FakePortal::Cancel, PortalOutcome::Cancelled, "允许"},
        {"the portal refuses", true, true, FakePortal::Refuse, PortalOutcome::Refused, "隐私设置"},
        {"no answer comes", true, true, FakePortal::Silent, PortalOutcome::TimedOut, "xdg-desktop-portal"},
        {"the file is not a picture", true, true, FakePortal::NotAPicture, PortalOutcome::Unreadable, "screenshot.png"},
        {"the URI is not a local file", true, true, FakePortal::NotAFile, PortalOutcome::Unreadable, "https://"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        portalBus->unregisterObject(kPath);
        portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        if (c.service)
            startPortal(c.screenshot);
        fake.answer = c.answer;
        // Only the silent portal is waited out; an answer that comes is given the usual
        // time, which a busy machine may need.
        const auto wait = c.answer == FakePortal::Silent ? 300ms : 5000ms;
        PortalScreenshot request(QDBusConnection::sessionBus(), options(wait, wait));
        EXPECT_EQ(request.wait(), c.outcome) << qPrintable(request.detail());
        EXPECT_TRUE(request.image().isNull());
        const QString text = portalProblemText(request.outcome(), request.detail());
        EXPECT_TRUE(text.startsWith(QStringLiteral("无法截取屏幕"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.mentions))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("白板"))) << qPrintable(text);
        if (c.answer == FakePortal::NotAPicture) {
            EXPECT_FALSE(QFile::exists(fake.pictureFile)) << "an unreadable file of the portal's is left behind";
        }
    }
}

// The first request of a run may wait for a permission prompt; later ones may not.
TEST_F(Portal, OnlyTheFirstRequestOfARunGetsTheLongTimeOut)
{
    startPortal();
    fake.answer = FakePortal::Silent;
    // Each request would hang for a minute on the other time-out, and the test with it.
    PortalScreenshot first(QDBusConnection::sessionBus(), options(200ms, 60000ms));
    EXPECT_EQ(first.wait(), PortalOutcome::TimedOut);
    EXPECT_TRUE(first.isFirstOfRun());
    PortalScreenshot second(QDBusConnection::sessionBus(), options(60000ms, 200ms));
    EXPECT_EQ(second.wait(), PortalOutcome::TimedOut);
    EXPECT_FALSE(second.isFirstOfRun());
}

// GNOME asks "Allow Applications to Take Screenshots?" before the first picture and
// keeps the answer in its permission store. While that question is open the request
// waits past its own time-out; the answer, given late, is what the request ends with.
TEST_F(Portal, WhileTheDesktopAsksTheRequestWaitsForTheAnswer)
{
    struct Case {
        const char *what;
        const char *desktop;
        QString before;      // the store's answer before the request ("" = none)
        bool asks;           // whether the request should see the question open
        QString answer;      // what the teacher answers (late), "" = the portal never answers
        PortalOutcome outcome;
    };
    const Case cases[] = {
        {"asked, answered late with yes", "GNOME", "", true, "yes", PortalOutcome::Picture},
        {"asked, answered late with no", "ubuntu:GNOME", "", true, "no", PortalOutcome::NotAllowed},
        {"said no on an earlier start", "GNOME", "no", false, "", PortalOutcome::NotAllowed},
        {"said yes on an earlier start: the ordinary time-out", "GNOME", "yes", false, "", PortalOutcome::TimedOut},
        {"a desktop that never asks: the ordinary time-out", "sway", "", false, "", PortalOutcome::TimedOut},
    };
    startPortal();
    startStore();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store.answer = c.before;
        fake.answer = c.before == QLatin1String("no") ? FakePortal::Refuse : FakePortal::Silent;
        // The request's own time-out is short; the question's is long.
        PortalOptions o = options(1500ms, 300ms);
        o.timeouts.question = 60000ms;
        o.desktop = QString::fromUtf8(c.desktop);
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        std::vector<bool> changes;
        QObject::connect(&request, &PortalScreenshot::questionChanged, [&changes](bool open) { changes.push_back(open); });
        request.start();
        if (c.asks) {
            ASSERT_TRUE(waitFor([&] { return request.questionOpen(); })) << "the question was not seen";
            // Past the request's own time-out, the teacher still reading.
            waitFor([&] { return request.isDone(); }, 2000);
            EXPECT_FALSE(request.isDone()) << "gave up while the question was open";
            // The portal writes the answer to the store, then answers the request.
            store.answer = c.answer;
            fake.answerLast(c.answer == QLatin1String("yes") ? 0 : 2);
        }
        EXPECT_EQ(request.wait(), c.outcome) << qPrintable(request.detail());
        EXPECT_FALSE(request.questionOpen());
        EXPECT_EQ(changes, (c.asks ? std::vector<bool>{true, false} : std::vector<bool>{}));
        if (c.outcome == PortalOutcome::Picture) {
            EXPECT_FALSE(request.image().isNull());
        } else {
            const QString text = portalProblemText(request.outcome(), request.detail());
            EXPECT_TRUE(text.contains(QStringLiteral("白板"))) << qPrintable(text);
            if (c.outcome == PortalOutcome::NotAllowed) {
                EXPECT_TRUE(text.contains(QStringLiteral("“拒绝”"))) << qPrintable(text);
                EXPECT_TRUE(text.contains(QStringLiteral("隐私"))) << qPrintable(text);
                EXPECT_TRUE(text.contains(QStringLiteral("DeletePermission screenshot screenshot"))) << qPrintable(text);
            }
        }
    }
}

// GNOME's portal gives its own question 25 seconds and then drops the request, the
// question still open and its answer unheard. Where nothing is stored yet, the request
// asks GNOME Shell's dialog itself, keeps the answer where the portal keeps it, and only
// then asks the portal, however late the answer comes.
TEST_F(Portal, OnGnomeTheShellAsksAndTheAnswerIsKeptBeforeThePortalIsAsked)
{
    struct Case {
        const char *what;
        uint response; // the dialog's: 0 "Allow", 1 "Deny", 2 closed
        QString kept;
        PortalOutcome outcome;
    };
    const Case cases[] = {
        {"allowed, late", 0, QStringLiteral("yes"), PortalOutcome::Picture},
        {"denied", 1, QStringLiteral("no"), PortalOutcome::NotAllowed},
        {"the dialog closed", 2, QStringLiteral("no"), PortalOutcome::NotAllowed},
    };
    startPortal();
    startStore();
    startShell();
    fake.answer = FakePortal::Picture;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store.answer.clear();
        const int callsBefore = fake.calls;
        PortalOptions o = options(300ms, 300ms);
        o.timeouts.question = 60000ms;
        o.desktop = QStringLiteral("GNOME");
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        std::vector<bool> changes;
        QObject::connect(&request, &PortalScreenshot::questionChanged, [&changes](bool open) { changes.push_back(open); });
        request.start();
        ASSERT_TRUE(waitFor([&] { return shell.isOpen(); })) << "the shell was not asked";
        EXPECT_TRUE(request.questionOpen());
        EXPECT_EQ(shell.title, QStringLiteral("Allow Applications to Take Screenshots?"));
        EXPECT_EQ(shell.denyLabel, QStringLiteral("Deny"));
        // Past the request's own time-out, the teacher still reading; the portal is not
        // asked meanwhile (it would ask again, and give up after its 25 seconds).
        waitFor([&] { return request.isDone(); }, 800);
        EXPECT_FALSE(request.isDone()) << "gave up while the question was open";
        EXPECT_EQ(fake.calls, callsBefore);
        shell.answer(c.response);
        EXPECT_EQ(request.wait(), c.outcome) << qPrintable(request.detail());
        EXPECT_EQ(store.answer, c.kept);
        EXPECT_EQ(fake.calls, callsBefore + (c.response == 0 ? 1 : 0));
        EXPECT_EQ(changes, (std::vector<bool>{true, false}));
        EXPECT_FALSE(shell.request.closed);
        if (c.outcome == PortalOutcome::NotAllowed) {
            EXPECT_TRUE(portalProblemText(request.outcome(), request.detail()).contains(QStringLiteral("隐私")));
        }
    }
    {
        SCOPED_TRACE("the program ends while its question is open: the dialog goes with it");
        store.answer.clear();
        PortalOptions o = options(300ms, 300ms);
        o.timeouts.question = 60000ms;
        o.desktop = QStringLiteral("GNOME");
        {
            PortalScreenshot request(QDBusConnection::sessionBus(), o);
            request.start();
            ASSERT_TRUE(waitFor([&] { return shell.isOpen(); }));
        }
        EXPECT_TRUE(waitFor([&] { return shell.request.closed; }));
        shell.answer(1);
    }
}

// Once the teacher said yes, the picture itself gets only the shorter time; a question
// left unanswered past its own bound ends the wait too.
TEST_F(Portal, TheWaitForTheQuestionHasItsOwnBound)
{
    startPortal();
    startStore();
    fake.answer = FakePortal::Silent;
    {
        SCOPED_TRACE("yes, then no picture");
        PortalOptions o = options(60000ms, 300ms);
        o.desktop = QStringLiteral("GNOME");
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        request.start();
        ASSERT_TRUE(waitFor([&] { return request.questionOpen(); }));
        store.answer = QStringLiteral("yes");
        ASSERT_TRUE(waitFor([&] { return !request.questionOpen(); }));
        EXPECT_EQ(request.wait(), PortalOutcome::TimedOut);
    }
    {
        SCOPED_TRACE("never answered");
        store.answer.clear();
        PortalOptions o = options(60000ms, 60000ms);
        o.timeouts.question = 400ms;
        o.desktop = QStringLiteral("GNOME");
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        EXPECT_EQ(request.wait(), PortalOutcome::TimedOut);
    }
}

// KDE's portal crashes on every request when QML modules it loads are missing (they
// come with a full Plasma desktop, not with the portal's own package); the message
// names the packages.
TEST_F(Portal, AFailingKdePortalNamesThePackagesItLacks)
{
    const QString qt5 = dir.filePath(QStringLiteral("qt5"));
    const auto place = [&qt5](const char *path) {
        const QString file = qt5 + QLatin1Char('/') + QLatin1String(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(missingKdePortalPackages({qt5}),
              (QStringList{"qtwayland5", "qml-module-qtquick-controls2", "qml-module-qtquick-layouts",
                           "qml-module-org-kde-kirigami2", "plasma-workspace"}));
    place("plugins/platforms/libqwayland-generic.so");
    place("qml/QtQuick/Controls.2/qmldir");
    place("qml/QtQuick/Layouts/qmldir");
    // Found in any of the folders.
    const QString other = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other + QStringLiteral("/qml/org/kde/kirigami.2"));
    QFile(other + QStringLiteral("/qml/org/kde/kirigami.2/qmldir")).open(QIODevice::WriteOnly);
    EXPECT_EQ(missingKdePortalPackages({qt5, other}), QStringList{"plasma-workspace"});

    struct Case {
        const char *what;
        const char *desktop;
        bool screenshot;
        PortalOutcome outcome;
    };
    const Case cases[] = {
        {"response 2 on KDE", "KDE", true, PortalOutcome::Incomplete},
        {"a back-end that crashed as it started, on KDE", "KDE", false, PortalOutcome::Incomplete},
        {"response 2 elsewhere", "GNOME", true, PortalOutcome::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        portalBus->unregisterObject(kPath);
        portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        startPortal(c.screenshot);
        fake.answer = FakePortal::Refuse;
        PortalOptions o = options(2000ms, 2000ms);
        o.desktop = QString::fromUtf8(c.desktop);
        o.qt5Folders = {qt5, other};
        PortalScreenshot request(QDBusConnection::sessionBus(), o);
        EXPECT_EQ(request.wait(), c.outcome) << qPrintable(request.detail());
        const QString text = portalProblemText(request.outcome(), request.detail());
        if (c.outcome == PortalOutcome::Incomplete) {
            EXPECT_TRUE(text.contains(QStringLiteral("xdg-desktop-portal-kde"))) << qPrintable(text);
            EXPECT_TRUE(text.contains(QStringLiteral("plasma-workspace"))) << qPrintable(text);
            EXPECT_FALSE(text.contains(QStringLiteral("kirigami2"))) << "a package that is there is named";
        }
        EXPECT_TRUE(text.contains(QStringLiteral("白板"))) << qPrintable(text);
    }
    // With everything there, a refusal is only a refusal.
    place("qml/org/kde/plasma/workspace/dialogs/qmldir");
    PortalOptions o = options(2000ms, 2000ms);
    o.desktop = QStringLiteral("KDE");
    o.qt5Folders = {qt5, other};
    PortalScreenshot request(QDBusConnection::sessionBus(), o);
    EXPECT_EQ(request.wait(), PortalOutcome::Refused);
}

// What the teacher sees after a failure: the message, and the overlay on the whiteboard
// rather than anything black that could pass for the desktop; after a success, the
// picture itself.
TEST_F(Portal, TheOverlayStartsOnTheWhiteboardWithTheMessage)
{
    class Answers : public Dialogs {
    public:
        bool chooseColor(TColor &) override { return false; }
        bool chooseFont(FontChoice &) override { return false; }
        bool openFile(const QString &, const QString &, QString &) override { return false; }
        bool saveFile(const QString &, const QString &, QString &) override { return false; }
        void showMessage(const QString &text) override { messages << text; }
        void messageBox(const QString &text, const QString &) override { messages << text; }
        bool pagePrompt(const QString &) override { return false; }
        bool chooseAbsent(const QStringList &, std::vector<bool> &) override { return false; }
        QStringList messages;
    };
    startPortal();
    for (FakePortal::Answer answer : {FakePortal::Refuse, FakePortal::Picture}) {
        fake.answer = answer;
        const QSize device = QGuiApplication::primaryScreen()->size();
        fake.picture = knownPicture(device);
        Answers answers;
        // The grab the program makes on Wayland, through this test's bus and folders.
        setScreenGrabOverride([this] {
            PortalScreenshot request(QDBusConnection::sessionBus(), options());
            if (request.wait() != PortalOutcome::Picture) {
                setScreenGrabProblem(portalProblemText(request.outcome(), request.detail()));
                return QImage();
            }
            return request.image();
        });
        TForm1::Options o;
        o.exeDir = dir.path() + QLatin1Char('/');
        o.dialogs = &answers;
        o.show = false;
        TForm1 form(o);
        setScreenGrabOverride(nullptr);
        QImage white(device, QImage::Format_RGB32);
        white.fill(Qt::white);
        if (answer == FakePortal::Refuse) {
            ASSERT_EQ(answers.messages.size(), 1);
            EXPECT_TRUE(answers.messages[0].contains(QStringLiteral("拒绝")));
            EXPECT_TRUE(form.BoardMode);
            EXPECT_TRUE(form.canvasImage().convertToFormat(QImage::Format_RGB32) == white);
            // Clearing the board never uncovers a black "desktop".
            form.N4Click();
            EXPECT_TRUE(form.canvasImage().convertToFormat(QImage::Format_RGB32) == white);
        } else {
            EXPECT_TRUE(answers.messages.isEmpty());
            EXPECT_FALSE(form.BoardMode);
            EXPECT_TRUE(form.canvasImage().convertToFormat(QImage::Format_RGB32) == fake.picture);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qDBusRegisterMetaType<QMap<QString, QStringList>>();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_portal.moc"
