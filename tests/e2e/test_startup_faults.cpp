// Start-up on an X server of the test's own that goes away, or a program that is told
// to end, while the screen grab runs: nothing may stay behind in shared memory, and a
// lost display ends the program in one line with status 1.
#include "platform/DisplayLoss.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// The System V shared-memory segments that process `pid` created and that still exist,
// as `ipcs -m` lists them (it reads the same table).
int segmentsMadeBy(pid_t pid)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() > 4 && f[4].toLongLong() == pid)
            ++count;
    }
    return count;
}

// A private Xvfb with a large screen, so the grab takes long enough to be caught.
struct Server {
    pid_t pid = -1;
    std::string display;
    bool start(const char *size)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size, "-nolisten", "tcp", "-noreset",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        display = ":" + number;
        return !number.empty();
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Server() { stop(); }
};

struct Outcome {
    bool ended = false;
    int status = 0;
    std::string err;
    int segmentsLeft = -1;
};

// Starts the program on `server`, waits until its grab's segment exists, does `fault`
// and collects how the program ended.
Outcome runWithFault(Server &server, const std::function<void(pid_t)> &fault)
{
    Outcome out;
    QTemporaryDir dir;
    const std::string errPath = dir.filePath(QStringLiteral("stderr")).toStdString();
    const std::string runtime = dir.filePath(QStringLiteral("run")).toStdString();
    QDir().mkpath(QString::fromStdString(runtime));
    QFile::setPermissions(QString::fromStdString(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string data = dir.path().toStdString();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        setenv("DISPLAY", server.display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        execl(QUORVEL_BINARY, QUORVEL_BINARY, "--data-dir", data.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (segmentsMadeBy(pid) == 0 && Clock::now() < deadline)
        std::this_thread::yield();
    fault(pid);
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            out.err = "<did not end>";
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out.ended = true;
    out.status = status;
    QFile f(QString::fromStdString(errPath));
    if (f.open(QIODevice::ReadOnly))
        out.err = f.readAll().toStdString();
    out.segmentsLeft = segmentsMadeBy(pid);
    return out;
}

// One process per core this test may use (`taskset` may allow fewer than the machine
// has) that only spins, so every thread of the program (the window thread setting up
// its connection, the grab thread) waits for a core at odd moments.
struct BusyLoops {
    std::vector<pid_t> pids;
    BusyLoops()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
        for (int i = 0; i < std::max(1, cores); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (volatile unsigned long n = 0;; n = n + 1) {
                }
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
    }
};

bool endedInOneLostDisplayLine(const Outcome &o, const Server &server)
{
    // Which part notices first decides the words: the display check just after the
    // grab started, or anything later.
    return o.err == "quorvel: the connection to the X display was lost\n" ||
           o.err == "quorvel: cannot open X display " + server.display + "\n" ||
           o.err == "quorvel: no X display: cannot open X display " + server.display + "\n";
}

TEST(StartupFaults, NothingStaysInSharedMemoryAndALostDisplayEndsInOneLine)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    if (!QFile::exists(QStringLiteral("/proc/sysvipc/shm")))
        GTEST_SKIP() << "no /proc/sysvipc/shm";
    struct Case {
        const char *what;
        bool killServer; // otherwise SIGTERM to the program
        bool busy;       // a busy loop on every core meanwhile
        int rounds;
    };
    // The server dying while the toolkit sets up its own connection is a matter of
    // a few microseconds that a busy machine stretches: it takes many rounds there.
    const Case cases[] = {
        {"the X server dies during the grab", true, false, 3},
        {"SIGTERM during the grab", false, false, 3},
        {"the X server dies as the grab starts, every core busy", true, true, 30},
    };
    for (const Case &c : cases) {
        std::optional<BusyLoops> busy;
        if (c.busy)
            busy.emplace();
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            Server server;
            ASSERT_TRUE(server.start("3840x2160x24"));
            const Outcome o = runWithFault(server, [&](pid_t pid) {
                if (c.killServer)
                    server.stop();
                else
                    kill(pid, SIGTERM);
            });
            ASSERT_TRUE(o.ended) << o.err;
            EXPECT_EQ(o.segmentsLeft, 0);
            if (c.killServer) {
                EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 1)
                    << "status " << o.status << (WIFSIGNALED(o.status) ? " (a signal)" : "");
                EXPECT_TRUE(endedInOneLostDisplayLine(o, server)) << o.err;
            } else {
                EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGTERM) << "status " << o.status;
            }
        }
    }
}

// The start-up guard turns a crash into the lost-display line only when the server is
// really gone; a crash with the server still there stays a crash. Both a fault the
// kernel raises and a signal sent to the program.
TEST(StartupFaults, TheGuardCallsACrashALostDisplayOnlyWhenTheServerIsGone)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    struct Case {
        const char *what;
        bool killServer;
        bool realFault; // otherwise raise(SIGSEGV)
    };
    const Case cases[] = {
        {"a fault, the server gone", true, true},
        {"a sent SIGSEGV, the server gone", true, false},
        {"a fault, the server there", false, true},
        {"a sent SIGSEGV, the server there", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Server server;
        ASSERT_TRUE(server.start("64x64x24"));
        int ready[2], go[2], err[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(err), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // The crash that stays a crash leaves no core file behind.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            dup2(err[1], 2);
            Display *watch = XOpenDisplay(server.display.c_str());
            if (!watch)
                _exit(99);
            guardStartupAgainstDisplayLoss(watch);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
                _exit(98);
            if (c.realFault) {
                static volatile std::uintptr_t nowhere = 0;
                *reinterpret_cast<volatile int *>(nowhere) = 1;
            } else {
                raise(SIGSEGV);
            }
            _exit(97);
        }
        close(ready[1]);
        close(go[0]);
        close(err[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        if (c.killServer)
            server.stop();
        ASSERT_EQ(write(go[1], &byte, 1), 1);
        std::string text;
        char buf[256];
        for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
            text.append(buf, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        close(ready[0]);
        close(go[1]);
        close(err[0]);
        if (c.killServer) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
            EXPECT_EQ(text, "quorvel: the connection to the X display was lost\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "status " << status;
            EXPECT_EQ(text, "");
        }
    }
}

} // namespace
