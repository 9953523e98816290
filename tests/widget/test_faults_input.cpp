// Faults that come in from outside the program: another local user squatting the folder
// of the single-instance socket, a flood of idle connections to it, class lists made of
// characters that draw nothing or of very many names, a screen that shrinks to nothing
// and grows back, and a second start while a dialog is open.
#include "FormFixture.h"

#include "classroom/ListFile.h"
#include "classroom/RollCall.h"
#include "platform/Screen.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QAbstractItemView>
#include <QDialog>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <poll.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sets environment variables for one scope and puts the old values back after.
class EnvScope {
public:
    void set(const char *name, const QString &value)
    {
        remember(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~EnvScope()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

private:
    void remember(const char *name)
    {
        for (const auto &s : m_saved)
            if (s.first == name)
                return;
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Hands `args` to the running copy from another thread, the way a later start does,
// while this thread's event loop serves the running copy.
bool passOnWhileServing(const QStringList &args, int timeoutMs = 10000)
{
    std::atomic<int> result{-1};
    std::thread client([&] { result = SingleInstance::passToRunning(args, timeoutMs) ? 1 : 0; });
    spinUntil([&] { return result.load() >= 0; }, timeoutMs * 3);
    client.join();
    return result == 1;
}

QString makeFolder(const QString &path, mode_t mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// ---- the single-instance socket ----

// The socket's folder is one nobody else can enter: $XDG_RUNTIME_DIR only when it is
// the user's own folder with mode 0700, else a folder of our own with those rights.
TEST(InputFaults, TheSocketFolderIsOnlyEverTheUsersOwn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString tmp = makeFolder(root.filePath(QStringLiteral("tmp")), 01777);
    const QString cache = makeFolder(root.filePath(QStringLiteral("cache")), 0700);
    const QString own = QStringLiteral("quorvel-%1").arg(getuid());
    const QString good = makeFolder(root.filePath(QStringLiteral("run-good")), 0700);
    const QString open = makeFolder(root.filePath(QStringLiteral("run-open")), 0755);
    const QString link = root.filePath(QStringLiteral("run-link"));
    ASSERT_TRUE(QFile::link(good, link));
    const QString others = makeFolder(root.filePath(QStringLiteral("run-others")), 0700);
    const bool canChown = ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;

    struct Case {
        const char *what;
        QString runtime;
        QString expected;
    };
    std::vector<Case> cases = {
        {"a proper runtime folder", good, good},
        {"no runtime folder", QString(), tmp + QLatin1Char('/') + own},
        {"a runtime folder others may enter", open, tmp + QLatin1Char('/') + own},
        {"a runtime folder that is a link", link, tmp + QLatin1Char('/') + own},
        {"a relative runtime folder", QStringLiteral("run-good"), tmp + QLatin1Char('/') + own},
    };
    if (canChown)
        cases.push_back({"another user's runtime folder", others, tmp + QLatin1Char('/') + own});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvScope env;
        env.set("XDG_RUNTIME_DIR", c.runtime);
        env.set("TMPDIR", tmp);
        env.set("XDG_CACHE_HOME", cache);
        EXPECT_EQ(SingleInstance::socketFolder(), c.expected);
        EXPECT_TRUE(SingleInstance::socketPath().startsWith(c.expected + QLatin1Char('/')));
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(c.expected).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }
    {
        SCOPED_TRACE("our own folder in the temporary folder has the wrong mode");
        EnvScope env;
        env.set("XDG_RUNTIME_DIR", QString());
        env.set("TMPDIR", tmp);
        env.set("XDG_CACHE_HOME", cache);
        ::chmod(QFile::encodeName(tmp + QLatin1Char('/') + own).constData(), 0777);
        EXPECT_EQ(SingleInstance::socketFolder(), cache + QLatin1Char('/') + own);
    }
}

// Another local user makes the socket's fallback folder first and listens in it,
// answering every start as the running copy would. The victim's command line never
// reaches that user, the start is not ended by that answer, and the victim's own copy
// listens elsewhere and is reached by its own later start. The other user is `nobody`,
// which every system has, so no account is made for the test.
TEST(InputFaults, ASquattedSocketFolderNeverTakesTheCommandLine)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const passwd *pw = getpwnam("nobody");
    if (!pw)
        GTEST_SKIP() << "no user 'nobody' to act as a second user";
    const uid_t otherUid = pw->pw_uid;
    const gid_t otherGid = pw->pw_gid;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    const QString tmp = makeFolder(root.filePath(QStringLiteral("tmp")), 01777);
    const QString cache = makeFolder(root.filePath(QStringLiteral("cache")), 0700);
    const QString squatted = tmp + QStringLiteral("/quorvel-%1").arg(getuid());
    QString socketName;
    {
        // The socket's name inside whatever folder is chosen.
        EnvScope env;
        env.set("XDG_RUNTIME_DIR", cache);
        socketName = QFileInfo(SingleInstance::socketPath()).fileName();
    }
    const QByteArray folderBytes = QFile::encodeName(squatted);
    const QByteArray socketBytes = QFile::encodeName(squatted + QLatin1Char('/') + socketName);
    ASSERT_LT(socketBytes.size(), qsizetype(sizeof(sockaddr_un::sun_path)));

    // The other user's process: reports 'R' once it listens, then one byte per byte of
    // any command line it is sent.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t squatter = fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setgid(otherGid) != 0 || setuid(otherUid) != 0)
            _exit(3);
        umask(0);
        if (mkdir(folderBytes.constData(), 0777) != 0)
            _exit(4);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, socketBytes.constData(), size_t(socketBytes.size()));
        if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0)
            _exit(5);
        (void)!write(report[1], "R", 1);
        for (;;) {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            char buf[4096];
            const ssize_t n = read(c, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i)
                (void)!write(report[1], "x", 1);
            (void)!write(c, "1", 1);
            close(c);
        }
    }
    close(report[1]);
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{squatter};
    char ready = 0;
    ASSERT_EQ(read(report[0], &ready, 1), 1) << "the other user's process did not start";
    ASSERT_EQ(ready, 'R');

    EnvScope env;
    env.set("XDG_RUNTIME_DIR", QString());
    env.set("TMPDIR", tmp);
    env.set("XDG_CACHE_HOME", cache);
    EXPECT_FALSE(SingleInstance::passToRunning({QStringLiteral("--data-dir"), QStringLiteral("/secret")}, 2000))
        << "another user's answer ended the start";
    EXPECT_FALSE(SingleInstance::socketPath().startsWith(squatted));

    SingleInstance running;
    QStringList received;
    QObject::connect(&running, &SingleInstance::startedAgain, [&](const QStringList &a) { received = a; });
    QString why;
    ASSERT_TRUE(running.listen(why)) << why.toStdString();
    EXPECT_TRUE(passOnWhileServing({QStringLiteral("--screen"), QStringLiteral("2")}));
    EXPECT_EQ(received, (QStringList{"--screen", "2"}));

    fcntl(report[0], F_SETFL, O_NONBLOCK);
    char buf[64];
    EXPECT_LE(read(report[0], buf, sizeof buf), 0) << "the other user received a command line";
    close(report[0]);
}

// A process of the same user opens 1,100 connections and sends nothing. The running
// copy never runs out of descriptors (here it has the usual 1,024), keeps its socket,
// and a later start that comes while all of them are still open is answered.
TEST(InputFaults, ElevenHundredIdleConnectionsNeverTakeTheSocket)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EnvScope env;
    env.set("XDG_RUNTIME_DIR", makeFolder(root.filePath(QStringLiteral("run")), 0700));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 1200 && geteuid() != 0)
        GTEST_SKIP() << "the descriptor limit is too low for the connecting process";
    struct Restore {
        rlimit r;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &r); }
    } restore{saved};
    rlimit usual = saved;
    usual.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);

    SingleInstance running;
    QStringList received;
    QObject::connect(&running, &SingleInstance::startedAgain, [&](const QStringList &a) { received = a; });
    QString why;
    ASSERT_TRUE(running.listen(why)) << why.toStdString();
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath());

    int report[2], hold[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(hold), 0);
    constexpr int kConnections = 1100;
    const pid_t flooder = fork();
    ASSERT_GE(flooder, 0);
    if (flooder == 0) {
        close(report[0]);
        close(hold[1]);
        rlimit more{kConnections + 100, std::max<rlim_t>(saved.rlim_max, kConnections + 100)};
        if (setrlimit(RLIMIT_NOFILE, &more) != 0) {
            (void)!write(report[1], "S", 1);
            _exit(0);
        }
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        // Connects again and again; the system's queue takes only so many at a time.
        int open = 0;
        while (open < kConnections) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                _exit(6);
            if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
                ++open;
                continue;
            }
            close(fd);
            if (errno != EAGAIN) {
                (void)!write(report[1], "E", 1);
                _exit(7);
            }
            usleep(2000);
        }
        (void)!write(report[1], "D", 1);
        char c;
        (void)!read(hold[0], &c, 1); // every connection stays open until told
        _exit(0);
    }
    close(report[1]);
    close(hold[0]);
    struct Reaper {
        pid_t pid;
        int hold;
        ~Reaper()
        {
            close(hold);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{flooder, hold[1]};

    char got = 0;
    const bool ended = spinUntil(
        [&] {
            pollfd p{report[0], POLLIN, 0};
            if (poll(&p, 1, 0) == 1)
                return read(report[0], &got, 1) == 1 || true;
            return !running.isListening();
        },
        180000);
    close(report[0]);
    if (got == 'S')
        GTEST_SKIP() << "the connecting process cannot have 1,100 descriptors";
    ASSERT_TRUE(ended) << "the idle connections were never all made";
    ASSERT_TRUE(running.isListening()) << "the running copy gave up its socket";
    ASSERT_EQ(got, 'D') << "connecting failed: " << got;
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_TRUE(passOnWhileServing({QStringLiteral("--screen"), QStringLiteral("1")}))
        << "a later start was kept out by idle connections";
    EXPECT_EQ(received, (QStringList{"--screen", "1"}));
    EXPECT_TRUE(running.isListening());
}

// ---- class lists ----

// Steps the roll call by hand and lets the test choose who is drawn.
struct StepClock : RollCallClock {
    std::function<void()> next;
    void schedule(int, std::function<void()> fire) override { next = std::move(fire); }
    void cancel() override { next = nullptr; }
    // Runs the roll call to its end.
    void runOut()
    {
        for (int i = 0; i < 1000 && next; ++i) {
            auto f = std::move(next);
            next = nullptr;
            f();
        }
    }
};
struct FixedRandom : RandomSource {
    explicit FixedRandom(std::size_t value) : k(value) {}
    std::size_t k;
    std::size_t below(std::size_t n) override { return std::min(k, n - 1); }
};

class ListFaults : public FormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata")));
        makeForm(data.path() + QLatin1Char('/'));
    }
    void writeList(const QByteArray &bytes)
    {
        QFile f(data.filePath(QStringLiteral("classdata/kq.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // One roll call to its end, drawing the k-th callable name.
    std::size_t callWith(std::size_t k)
    {
        auto clock = std::make_unique<StepClock>();
        StepClock *steps = clock.get();
        form->setRollCall(std::make_unique<RollCall>(std::move(clock), std::make_unique<FixedRandom>(k)));
        form->N28Click();
        steps->runOut();
        return form->rollCall()->calledLine();
    }
    QTemporaryDir data;
};

// Lines made only of characters that draw nothing (fillers of the Hangul script, the
// blank Braille cell, variation selectors, the grapheme joiner) are never called, while
// real names in the same scripts are.
TEST_F(ListFaults, LinesOfInvisibleFillersAreNeverCalled)
{
    struct Case {
        const char *what;
        QString text;
        bool visible;
    };
    const Case cases[] = {
        {"Hangul filler", QStringLiteral("\u3164"), false},
        {"Hangul choseong filler", QStringLiteral("\u115f"), false},
        {"Hangul jungseong filler", QStringLiteral("\u1160"), false},
        {"half-width Hangul filler", QStringLiteral("\uffa0"), false},
        {"blank Braille cell", QStringLiteral("\u2800\u2800"), false},
        {"variation selectors", QStringLiteral("\ufe0f\ufe00"), false},
        {"a variation selector of the supplement", QString::fromUcs4(U"\U000E0100"), false},
        {"grapheme joiner", QStringLiteral("\u034f"), false},
        {"fillers mixed with spaces", QStringLiteral("\u3164\u3000\u115f \u2800"), false},
        {"a Hangul name", QStringLiteral("김민준"), true},
        {"a Braille cell with a dot", QStringLiteral("\u2801"), true},
        {"a name with a variation selector", QStringLiteral("葛\U000E0100"), true},
        {"a Chinese name", QStringLiteral("张三"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListFile::isVisible(c.text), c.visible);
    }
    QString list = QStringLiteral("姓名\n");
    for (const Case &c : cases)
        if (!c.visible)
            list += c.text + QLatin1Char('\n');
    const std::size_t nameLine = std::count(list.begin(), list.end(), u'\n');
    list += QStringLiteral("张三\n");
    writeList(list.toUtf8());
    // Whoever the draw picks, it ends on the one name.
    for (std::size_t k = 0; k < nameLine; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(callWith(k), nameLine);
    }
}

// ---- start-up ----

// The start keeps termination signals blocked until its window is up; the message that
// the desktop gave no picture is shown before that. A SIGTERM while the message waits
// for a click ends the program at once. The program runs as a child process of its own
// (this test program again, in its role below), with the message box of the real dialogs.
TEST(InputFaults, ATerminationSignalEndsTheStartUpPortalMessage)
{
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_PORTAL_BOX")) {
        sigset_t ending;
        sigemptyset(&ending);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&ending, sig);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        setScreenGrabOverride([] {
            setScreenGrabProblem(QStringLiteral("无法截取屏幕：桌面门户服务（xdg-desktop-portal）没有运行。"));
            return QImage();
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&watch] {
            if (QApplication::activeModalWidget()) {
                std::fputs("open\n", stdout);
                std::fflush(stdout);
                watch.stop();
            }
        });
        watch.start(10);
        QTemporaryDir data;
        TForm1::Options o;
        o.exeDir = data.path() + QLatin1Char('/');
        o.show = false;
        TForm1 form(o);
        std::fputs("closed\n", stdout);
        std::fflush(stdout);
        _exit(3);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_TEST_PORTAL_BOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InputFaults.ATerminationSignalEndsTheStartUpPortalMessage")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("open\n") && child.state() == QProcess::Running && t.elapsed() < 60000)
        if (child.waitForReadyRead(1000))
            out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("open\n")) << "the message never opened: " << out.toStdString()
                                        << child.readAllStandardError().toStdString();
    kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    EXPECT_TRUE(ended) << "SIGTERM did not end the program while the message was open";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the program ended some other way";
    EXPECT_EQ(child.exitCode(), SIGTERM);
}

// Timing bounds mean nothing under the sanitizers' slowdown; there the test still runs
// every path.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTimed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTimed = false;
#else
constexpr bool kTimed = true;
#endif
#else
constexpr bool kTimed = true;
#endif

// A class list of 1,500,000 names, about as many as fit in the largest list the reader
// takes. The first call works the list out off the window thread; no call holds the
// window for more than a moment (a fifth of a second here at most, where each held it
// for 2.3 to 4 seconds), and the absence dialog opens in about a second (it took half a
// minute). The bounds are generous so that they hold on a loaded machine, and still
// far below the freezes they catch.
TEST_F(ListFaults, AHugeListNeverFreezesTheWindow)
{
    constexpr int kNames = 1500000;
    QByteArray list("姓名\n");
    list.reserve(kNames * 9 + 16);
    for (int i = 0; i < kNames; ++i)
        list += 'S' + QByteArray::number(i, 36).rightJustified(6, '0') + '\n';
    ASSERT_LE(list.size(), ListFile::MaxBytes);
    writeList(list);

    // The longest the window is held: the command itself, then each turn of the event
    // loop until `done` (a list read that takes long is answered from the loop).
    const auto held = [](const std::function<void()> &command, const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        command();
        qint64 longest = t.elapsed();
        QElapsedTimer total;
        total.start();
        while (!done() && total.elapsed() < 120000) {
            t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            longest = std::max(longest, t.elapsed());
        }
        return done() ? longest : qint64(-1);
    };
    auto clock = std::make_unique<StepClock>();
    StepClock *steps = clock.get();
    form->setRollCall(std::make_unique<RollCall>(std::move(clock), std::make_unique<FixedRandom>(kNames / 2)));
    std::set<std::size_t> called;
    for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE(call);
        const qint64 ms = held([&] { form->N28Click(); }, [&] { return steps->next != nullptr; });
        ASSERT_GE(ms, 0) << "the roll call never began";
        steps->runOut();
        if (kTimed) {
            EXPECT_LT(ms, 1000) << "a roll call held the window";
        }
        called.insert(form->rollCall()->calledLine());
    }
    EXPECT_EQ(called.size(), 4u) << "a student was called twice in one round";
    EXPECT_EQ(called.count(RollCall::NoLine), 0u);

    // The absence dialog of the program itself, ticked far down the list.
    QtDialogs real;
    struct Relay : ScriptedDialogs {
        QtDialogs *to = nullptr;
        int asked = 0;
        bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) override
        {
            ++asked;
            return to->chooseAbsent(names, absent);
        }
    } relay;
    relay.to = &real;
    makeForm([&] {
        TForm1::Options o = options(data.path() + QLatin1Char('/'));
        o.dialogs = &relay;
        return o;
    }());
    QElapsedTimer sinceClick;
    qint64 shownAfter = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        answer.stop();
        shownAfter = sinceClick.elapsed();
        auto *view = dlg->findChild<QAbstractItemView *>();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->model()->rowCount(), kNames);
        const QModelIndex row = view->model()->index(kNames - 10, 0);
        view->scrollTo(row);
        EXPECT_TRUE(view->model()->setData(row, Qt::Checked, Qt::CheckStateRole));
        dlg->accept();
    });
    answer.start(5);
    sinceClick.start();
    const qint64 ms = held([&] { form->AbsentClick(); }, [&] { return relay.asked > 0 && !answer.isActive(); });
    ASSERT_GE(shownAfter, 0) << "the dialog never opened";
    ASSERT_GE(ms, 0);
    if (kTimed) {
        EXPECT_LT(shownAfter, 8000) << "the dialog took long to open";
    }
    EXPECT_TRUE(relay.messages.isEmpty()) << relay.messages.join(u'\n').toStdString();
}

} // namespace

