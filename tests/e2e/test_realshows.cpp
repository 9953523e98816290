// Page keys on the overlay turn the slide-show programs teachers use: LibreOffice
// Impress (its GTK 3 back-end) and Evince's presentation mode, each on a server of its
// own, under a window manager and on a bare server whose focus was PointerRoot.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    const auto start = Clock::now();
    while (!pred()) {
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        sleepMs(50);
    }
    return true;
}

bool installed(const char *program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Each slide one plain colour, none of them near the pen's blue.
const QRgb kSlides[] = {0xC86432, 0x32A050, 0xA0A028, 0x8C3C8C, 0x3C8C8C};
constexpr int kSlideCount = int(sizeof kSlides / sizeof kSlides[0]);
const QRgb kInk = 0x0000FF;

// A presentation in LibreOffice's flat XML format: one page per colour, the colour as
// the page's background, 16:9.
QByteArray deck()
{
    QByteArray styles, pages;
    for (int i = 0; i < kSlideCount; ++i) {
        const QByteArray colour = "#" + QByteArray::number(uint(kSlides[i]), 16).rightJustified(6, '0');
        styles += "<style:style style:name=\"dp" + QByteArray::number(i) +
                  "\" style:family=\"drawing-page\"><style:drawing-page-properties draw:background-size=\"full\" "
                  "draw:fill=\"solid\" draw:fill-color=\"" +
                  colour + "\"/></style:style>";
        pages += "<draw:page draw:name=\"p" + QByteArray::number(i + 1) + "\" draw:style-name=\"dp" +
                 QByteArray::number(i) + "\" draw:master-page-name=\"M\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:automatic-styles><style:page-layout style:name=\"PM\"><style:page-layout-properties "
           "fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" "
           "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\" style:print-orientation=\"landscape\"/>"
           "</style:page-layout>" +
           styles +
           "</office:automatic-styles><office:master-styles><style:master-page style:name=\"M\" "
           "style:page-layout-name=\"PM\"/></office:master-styles><office:body><office:presentation>" +
           pages + "</office:presentation></office:body></office:document>\n";
}

enum class Program { Impress, Evince };
struct ShowCase {
    const char *name;
    Program program;
    bool windowManager; // xfwm4; otherwise a bare server with the focus PointerRoot
};

const ShowCase kCases[] = {
    {"impress_xfwm4", Program::Impress, true},
    {"evince_xfwm4", Program::Evince, true},
    {"impress_bare_server", Program::Impress, false},
    {"evince_bare_server", Program::Evince, false},
};

// Runs `argv` in a process group of its own with `env` added, output to `log`.
pid_t spawnGroup(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &log)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        for (const std::string &e : env) {
            const auto eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void stopGroup(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 150 && waitpid(pid, nullptr, WNOHANG) != pid; ++i)
        sleepMs(20);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
    pid = -1;
}

// Windows come and go while they are looked at; a request about one that has gone is
// no reason to end the test.
bool g_accessRefused = false;
int ignoreXErrors(Display *, XErrorEvent *e)
{
    if (e->error_code == BadAccess)
        g_accessRefused = true;
    return 0;
}

class RealShows : public E2E, public ::testing::WithParamInterface<ShowCase> {
protected:
    void SetUp() override
    {
        XSetErrorHandler(ignoreXErrors);
        const ShowCase &c = GetParam();
        const char *program = c.program == Program::Impress ? "soffice" : "evince";
        for (const char *needed : {"soffice", program, c.windowManager ? "xfwm4" : "Xvfb"})
            if (!installed(needed))
                GTEST_SKIP() << needed << " is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(m_tmp.isValid());
        m_home = m_tmp.path().toStdString();
        QDir().mkpath(m_tmp.filePath(QStringLiteral("run")));
        chmod((m_home + "/run").c_str(), 0700);
        if (const char *old = std::getenv("DISPLAY"))
            m_oldDisplay = old;
        startServer();
        ASSERT_FALSE(m_display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", m_display.c_str(), 1);
        E2E::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (c.windowManager) {
            m_wm = spawnGroup({"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"},
                              sessionEnv(), m_home + "/wm.log");
            ASSERT_TRUE(waitUntil([&] { return wmRunning(); }, 45000)) << "xfwm4 did not start: " << log("wm.log");
        } else {
            // What a bare server starts with, set again in case anything changed it.
            XSetInputFocus(m_dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(m_dpy, False);
        }
        startShow();
        if (HasFatalFailure())
            return;
        // The pointer rests on the slide, away from the ink, as a teacher's would.
        moveTo(kProbe.x(), kProbe.y());
        start();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return overlayReady(); }, 20000)) << "the overlay did not take the keyboard";
    }

    void TearDown() override
    {
        E2E::TearDown();
        stopGroup(m_show);
        stopGroup(m_wm);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        if (m_oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
    }

    // A key as a person or a presenter's clicker strikes it: down, held, up.
    void strike(const char *keysym, int holdMs)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, XStringToKeysym(keysym));
        XTestFakeKeyEvent(m_dpy, code, True, 0);
        XSync(m_dpy, False);
        sleepMs(holdMs);
        XTestFakeKeyEvent(m_dpy, code, False, 0);
        XSync(m_dpy, False);
    }

    int slideShown()
    {
        const QRgb p = screen().pixel(kProbe);
        for (int i = 0; i < kSlideCount; ++i)
            if (near(p, kSlides[i], 12))
                return i + 1;
        return 0;
    }
    int inkAlong(const QImage &s) { return countNear(s, QRect(100, kInkY - 3, 400, 7), kInk, 40); }

    // Whether `w` is `top` or inside it.
    bool within(Window w, Window top)
    {
        for (int depth = 0; w > PointerRoot && depth < 16; ++depth) {
            if (w == top)
                return true;
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(m_dpy, w, &root, &parent, &kids, &n))
                return false;
            if (kids)
                XFree(kids);
            w = parent;
        }
        return false;
    }

    // The overlay is on the screen, on top under the pointer, and has the keyboard.
    bool overlayReady()
    {
        const Window o = overlayWindow();
        if (!o)
            return false;
        Window f = 0;
        int revert = 0;
        XGetInputFocus(m_dpy, &f, &revert);
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(m_dpy, DefaultRootWindow(m_dpy), &root, &child, &rx, &ry, &wx, &wy, &mask))
            return false;
        // Under a window manager the top-level window under the pointer is the frame.
        return within(f, o) && (child == o || within(o, child));
    }

    // The turn is over: the overlay is back, with the keyboard, over `slide`.
    bool backOn(int slide, int timeoutMs = 30000)
    {
        return waitUntil([&] { return overlayReady() && slideShown() == slide; }, timeoutMs);
    }

    // The return button: a small window of ours at the screen's right edge; 0 while it
    // is not shown.
    Window returnButton()
    {
        Window rootRet = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &rootRet, &parent, &kids, &n)) {
            for (unsigned k = 0; k < n && !found; ++k) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_dpy, kids[k], &a) && a.map_state == IsViewable && a.width == 48 &&
                    a.height == 48 && a.x + a.width == m_width)
                    found = kids[k];
            }
            if (kids)
                XFree(kids);
        }
        return found;
    }
    QRect geometryOf(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(m_dpy, w, &a) ? QRect(a.x, a.y, a.width, a.height) : QRect();
    }
    // The button's dark face in a picture, anywhere along the right edge.
    int buttonPixels(const QImage &img) { return countNear(img, QRect(m_width - 48, 0, 48, m_height), 0x282828, 6); }

    // Whether another program could take the key now (it is not grabbed by ours).
    bool keyFree(const char *keysym)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, XStringToKeysym(keysym));
        g_accessRefused = false;
        XGrabKey(m_dpy, code, 0, DefaultRootWindow(m_dpy), True, GrabModeAsync, GrabModeAsync);
        XSync(m_dpy, False);
        const bool free = !g_accessRefused;
        XUngrabKey(m_dpy, code, 0, DefaultRootWindow(m_dpy));
        XSync(m_dpy, False);
        return free;
    }

    std::string log(const char *name) const
    {
        QFile f(QString::fromStdString(m_home + "/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().right(2000).toStdString() : std::string();
    }

    // The probe point and the ink's row lie on the slide in both programs, also in
    // Evince's window on a bare server, where nobody makes it full screen.
    static constexpr QPoint kProbe{300, 300};
    static constexpr int kInkY = 450;

private:
    std::vector<std::string> sessionEnv() const
    {
        return {"HOME=" + m_home, "XDG_CONFIG_HOME=" + m_home + "/config", "XDG_CACHE_HOME=" + m_home + "/cache",
                "XDG_DATA_HOME=" + m_home + "/data", "XDG_RUNTIME_DIR=" + m_home + "/run", "DISPLAY=" + m_display};
    }

    bool wmRunning()
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        const bool ok = XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy),
                                           XInternAtom(m_dpy, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                        data && count == 1;
        if (data)
            XFree(data);
        return ok;
    }

    void startServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   "-noreset", "+extension", "XTEST", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        FILE *f = fdopen(fds[0], "r");
        if (f && std::fgets(buf, sizeof buf, f))
            m_display = ":" + std::string(buf, std::strcspn(buf, "\n"));
        if (f)
            std::fclose(f);
    }

    void startShow()
    {
        const std::string fodp = m_home + "/deck.fodp";
        {
            QFile f(QString::fromStdString(fodp));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(deck());
        }
        std::vector<std::string> env = sessionEnv();
        // The back-end GNOME and Xfce sessions get; a private profile, so no earlier run
        // (or a running LibreOffice of the user's) has a say.
        env.push_back("SAL_USE_VCLPLUGIN=gtk3");
        const std::string profile = "-env:UserInstallation=file://" + m_home + "/lo-profile";
        std::vector<std::string> argv;
        if (GetParam().program == Program::Impress) {
            argv = {"soffice", profile, "--nologo", "--norestore", "--nolockcheck", "--show", fodp};
        } else {
            pid_t convert = spawnGroup({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", m_home,
                                        fodp},
                                       env, m_home + "/convert.log");
            int status = -1;
            const bool ended = waitUntil([&] { return waitpid(convert, &status, WNOHANG) == convert; }, 120000);
            if (!ended)
                stopGroup(convert);
            ASSERT_TRUE(ended && QFile::exists(QString::fromStdString(m_home + "/deck.pdf")))
                << "LibreOffice did not make the PDF: " << log("convert.log");
            argv = {"evince", "--presentation", m_home + "/deck.pdf"};
        }
        m_show = spawnGroup(argv, env, m_home + "/show.log");
        ASSERT_TRUE(waitUntil([&] { return slideShown() == 1 && showOnTop(1); }, 90000))
            << "the slide show did not show its first slide: " << log("show.log");
        // Impress drops keys for a moment after its first slide is up: the show is ready
        // once a key struck straight onto it turns it, and one back returns.
        moveTo(kProbe.x(), kProbe.y());
        for (const auto &[keysym, slide] : {std::pair<const char *, int>{"Next", 2}, {"Prior", 1}})
            ASSERT_TRUE(waitUntil(
                [&, keysym = keysym, slide = slide] {
                    if (slideShown() == slide)
                        return true;
                    strike(keysym, 30);
                    return waitUntil([&] { return slideShown() == slide; }, 2000);
                },
                60000))
                << "the slide show does not take " << keysym;
    }

    // Impress's editing window shows the slide too; its full-screen show covers the
    // screen's far corner as well (Evince's window on a bare server does not).
    bool showOnTop(int slide)
    {
        if (GetParam().program != Program::Impress)
            return true;
        return near(screen().pixel(1200, 700), kSlides[slide - 1], 12);
    }

    std::string m_home, m_oldDisplay, m_display;
    pid_t m_server = -1, m_wm = -1, m_show = -1;

protected:
    QTemporaryDir m_tmp;
};

} // namespace

TEST_P(RealShows, PageKeysTurnTheShowAndEachSlideKeepsItsInk)
{
    drag(100, kInkY, 500, kInkY);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; })) << "the pen drew nothing";

    // A clicker's quick press: one slide on, the new slide clean.
    strike("Next", 30);
    ASSERT_TRUE(backOn(2)) << "a quick PageDown did not turn to slide 2 (slide shown: " << slideShown() << ")";
    EXPECT_EQ(inkAlong(screen()), 0) << "slide 1's ink shows on slide 2";

    // A person's press, held well under the keyboard's repeat delay: one slide on.
    strike("Next", 150);
    ASSERT_TRUE(backOn(3)) << "a held PageDown did not turn to slide 3 (slide shown: " << slideShown() << ")";
    EXPECT_EQ(inkAlong(screen()), 0);

    // Back twice: slide 1 with its ink. Each press waits for the last turn to end:
    // struck twice within a few milliseconds straight onto it, with no overlay, Impress
    // itself turns only once.
    strike("Prior", 30);
    ASSERT_TRUE(backOn(2)) << "PageUp did not turn back to slide 2 (slide shown: " << slideShown() << ")";
    EXPECT_EQ(inkAlong(screen()), 0);
    strike("Prior", 30);
    ASSERT_TRUE(backOn(1)) << "PageUp did not turn back to slide 1 (slide shown: " << slideShown() << ")";
    EXPECT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; })) << "slide 1's ink did not come back";
    // Nothing more is on its way: the slide stays.
    settle(800);
    EXPECT_EQ(slideShown(), 1);
    EXPECT_TRUE(running());
}

TEST_P(RealShows, TheReturnButtonAndTheHotKeyBringTheOverlayBackOverTheShow)
{
    drag(100, kInkY, 500, kInkY);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; })) << "the pen drew nothing";
    EXPECT_TRUE(keyFree("F9")) << "the hot key is held while the overlay is shown";

    const std::vector<std::pair<const char *, std::function<void(Window)>>> ways = {
        {"a click on the return button",
         [&](Window button) {
             const QRect g = geometryOf(button);
             click(g.center().x(), g.center().y());
         }},
        {"the hot key F9", [&](Window) { strike("F9", 30); }},
    };
    for (const auto &[way, bringBack] : ways) {
        SCOPED_TRACE(way);
        key("d", {"Control_L"});
        ASSERT_TRUE(waitUntil([&] { return overlayWindow() == 0; }, 10000)) << "Ctrl+D did not hide the overlay";
        Window button = 0;
        ASSERT_TRUE(waitUntil([&] { return (button = returnButton()) != 0; }, 10000)) << "no return button";
        // On top of the full-screen show, and without the keyboard.
        const QRect g = geometryOf(button);
        moveTo(g.center().x(), g.center().y());
        EXPECT_TRUE(waitUntil(
            [&] {
                Window root = 0, child = 0;
                int rx, ry, wx, wy;
                unsigned mask;
                return XQueryPointer(m_dpy, DefaultRootWindow(m_dpy), &root, &child, &rx, &ry, &wx, &wy, &mask) &&
                       child == button;
            },
            5000))
            << "the button is not on top";
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_dpy, &focus, &revert);
        EXPECT_FALSE(within(focus, button)) << "the button took the keyboard";
        EXPECT_FALSE(keyFree("F9")) << "the hot key is not grabbed while the overlay is hidden";
        EXPECT_EQ(inkAlong(screen()), 0);

        bringBack(button);
        ASSERT_TRUE(waitUntil([&] { return overlayReady() && slideShown() == 1; }, 15000)) << "not back";
        ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; })) << "the ink did not come back";
        EXPECT_EQ(returnButton(), 0u);
        EXPECT_EQ(buttonPixels(screen()), 0) << "the button is in the overlay's snapshot";
        EXPECT_TRUE(keyFree("F9")) << "the hot key stays grabbed with the overlay back";
    }
    // What is saved is the slide with its ink, no button in it.
    // A name the harness can type: lower case, digits and slashes only.
    const QString folder = QStringLiteral("/tmp/quorvelslides%1").arg(getpid());
    const QImage saved = saveThroughDialog(600, 600, folder + QStringLiteral("/slide.bmp"));
    QDir(folder).removeRecursively();
    ASSERT_FALSE(saved.isNull()) << "nothing was saved";
    EXPECT_GT(inkAlong(saved.convertToFormat(QImage::Format_RGB32)), 300);
    EXPECT_EQ(buttonPixels(saved.convertToFormat(QImage::Format_RGB32)), 0) << "the button is in the saved picture";
    EXPECT_TRUE(running());
}

TEST_P(RealShows, AHotKeyAnotherProgramHoldsIsSaidOnceAndTheButtonStillWorks)
{
    // Another program has F9 (this test's own connection grabs it).
    const KeyCode f9 = XKeysymToKeycode(m_dpy, XStringToKeysym("F9"));
    XGrabKey(m_dpy, f9, 0, DefaultRootWindow(m_dpy), True, GrabModeAsync, GrabModeAsync);
    XSync(m_dpy, False);
    drag(100, kInkY, 500, kInkY);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; }));
    // Where the notice line appears: the top middle of the screen.
    const QRect noticeArea(m_width / 4, 0, m_width / 2, 60);
    const QImage quiet = screen().copy(noticeArea);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key("d", {"Control_L"});
        Window button = 0;
        ASSERT_TRUE(waitUntil([&] { return (button = returnButton()) != 0; }, 10000)) << "no return button";
        const QRect g = geometryOf(button);
        click(g.center().x(), g.center().y());
        ASSERT_TRUE(waitUntil([&] { return overlayReady() && slideShown() == 1; }, 15000)) << "not back";
        ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s) > 300; }));
        if (round == 0)
            EXPECT_TRUE(waitFor([&](const QImage &s) { return s.copy(noticeArea) != quiet; }))
                << "nothing was said about the key";
        else
            EXPECT_EQ(screen().copy(noticeArea), quiet) << "the notice came a second time";
        // The notice is gone before the next round.
        ASSERT_TRUE(waitFor([&](const QImage &s) { return s.copy(noticeArea) == quiet; }, 15000));
    }
    XUngrabKey(m_dpy, f9, 0, DefaultRootWindow(m_dpy));
    XSync(m_dpy, False);
}

INSTANTIATE_TEST_SUITE_P(Programs, RealShows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShowCase> &p) { return std::string(p.param.name); });
