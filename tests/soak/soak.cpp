// A long classroom session on a 1920x1080 offscreen overlay: many lessons' worth of
// strokes, shapes drawn, moved and cancelled, captures auto-saved into a folder that
// is emptied as it goes, plays of list files and roll calls on a hand-driven clock.
// Counters of live shapes, ring nodes, text boxes and picture panels are checked
// after every lesson, the heap in use is compared between lessons that end in the
// same state, and the leak checker of the sanitizer build watches the whole run.
// Handlers are timed by kind and the slowest are printed, never asserted on.
//
// QUORVEL_SOAK_SCALE sets the length: 1 is the full session (100 lessons), the
// default 0.1 the short one the test command runs.
#include "../widget/FormFixture.h"

#include "capture/PicturePanel.h"
#include "classroom/RollCall.h"
#include "tests/support/ManualClock.h"
#include "platform/Application.h"
#include "shapes/Unit.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QUORVEL_SOAK_ASAN)
#define QUORVEL_SOAK_ASAN 1
#endif
#ifdef QUORVEL_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

double soakScale()
{
    bool ok = false;
    const double s = qEnvironmentVariable("QUORVEL_SOAK_SCALE").toDouble(&ok);
    return ok && s > 0 ? s : 0.1;
}

// Bytes the program holds on the heap right now.
std::size_t heapInUse()
{
#ifdef QUORVEL_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

struct Timing {
    long count = 0;
    double totalUs = 0;
    double maxUs = 0;
};

class Soak {
public:
    explicit Soak(double scale)
        : lessons(std::max(1, int(std::lround(100 * scale)))), rng(20240611)
    {
    }

    const int lessons;
    static constexpr int ShapesPerLesson = 100;
    static constexpr int CapturesPerLesson = 5;
    static constexpr int StrokesPerCall = 2;

    void run();

private:
    using Clock = std::chrono::steady_clock;

    template <typename F>
    void timed(const std::string &kind, F f)
    {
        const auto t0 = Clock::now();
        f();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        Timing &t = timings[kind];
        ++t.count;
        t.totalUs += us;
        t.maxUs = std::max(t.maxUs, us);
    }

    static const char *toolName(int tool)
    {
        switch (tool) {
        case ToolMove: return "move";
        case ToolLine: return "line";
        case ToolRect: return "rect";
        case ToolPen: return "pen";
        case ToolEllipse: return "ellipse";
        case ToolText: return "text";
        case ToolChain: return "chain";
        case ToolArrow: return "arrow";
        case ToolCapture: return "capture";
        default: return "other";
        }
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y, QWidget *target = nullptr)
    {
        QWidget *w = target ? target : form.get();
        const QPointF local(x, y);
        QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
        const char *what = type == QEvent::MouseButtonPress     ? "press "
                           : type == QEvent::MouseButtonRelease ? "release "
                           : type == QEvent::MouseButtonDblClick ? "double-click "
                                                                  : "move ";
        const std::string kind = target ? std::string("panel ") + what : std::string(what) + toolName(form->Tool);
        timed(kind, [&] { QApplication::sendEvent(w, &e); });
        ++pointerEvents;
    }

    void drag(int x1, int y1, int x2, int y2, int steps)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x1, y1);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x2, y2);
    }

    void choose(const char *item)
    {
        QAction *a = form->menuAction(item);
        ASSERT_NE(a, nullptr) << item;
        timed(std::string("menu ") + item, [a] { a->trigger(); });
    }

    void paint()
    {
        timed("paint", [] { QCoreApplication::processEvents(); });
    }

    int rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    int textShapesInRing() const
    {
        int n = 0;
        if (const sUnit *p = form->Shapes->Head) {
            do {
                n += dynamic_cast<UnitText *>(p->Shape) != nullptr;
                p = p->Next;
            } while (p != form->Shapes->Head);
        }
        return n;
    }
    int textBoxes() const { return int(form->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly).size()); }
    int visibleTextBoxes() const
    {
        int n = 0;
        for (const QLineEdit *box : form->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
            n += !box->isHidden();
        return n;
    }
    int panelWidgets() const { return int(form->findChildren<PicturePanel *>(Qt::FindDirectChildrenOnly).size()); }

    // After every lesson: nothing exists that the ring, the text shapes and the
    // captures do not account for.
    void checkCounts(int lesson)
    {
        SCOPED_TRACE("lesson " + std::to_string(lesson));
        // Items live in the ring on screen, in other pages' rings, or in the undo and
        // redo history; nodes only in rings; every text box belongs to a live text shape
        // and shows exactly while its shape is on screen.
        const int ring = form->Shapes->Count();
        const Scene &scene = form->scene();
        EXPECT_EQ(Unit::Live, ring + scene.heldItems() + scene.itemsOnOtherPages());
        EXPECT_EQ(sUnit::Live, ring + scene.itemsOnOtherPages());
        EXPECT_EQ(visibleTextBoxes(), textShapesInRing());
        EXPECT_EQ(textBoxes(), UnitText::LiveTexts);
        // A panel whose capture was undone and then forgotten is gone; the rest stay.
        int panels = 0;
        for (const auto &p : form->Panels)
            panels += p != nullptr;
        EXPECT_EQ(panelWidgets(), panels);
        EXPECT_LE(panels, captures);
        EXPECT_EQ(QDir(captureDir.path()).entryList(QDir::Files).size(), 0);
        peakShapes = std::max(peakShapes, Unit::Live.load());
        peakNodes = std::max(peakNodes, sUnit::Live);
        peakTextBoxes = std::max(peakTextBoxes, textBoxes());
    }

    void addShape(int n);
    bool cancelNewest();
    void strokes();
    void captureOnce();
    void play(int lesson);
    void rollCall();
    void board(int lesson);

    std::unique_ptr<TForm1> form;
    ScriptedDialogs dialogs;
    ManualClock *clock = nullptr;
    QTemporaryDir data;
    QTemporaryDir captureDir;
    QString listFile;
    std::mt19937 rng;
    std::map<std::string, Timing> timings;

public:
    long pointerEvents = 0;
    int shapesAdded = 0;
    int shapesCancelled = 0;
    int peakRing = 0;
    int captures = 0;
    int plays = 0;
    int rollCalls = 0;
    int rollCallSteps = 0;
    int peakShapes = 0;
    int peakNodes = 0;
    int peakTextBoxes = 0;
};

void Soak::addShape(int n)
{
    static const char *const items[] = {"Line", "Rectt", "N18", "N24", "N19", "N23"};
    const char *item = items[n % 6];
    choose(item);
    const int x = rand(20, 1600), y = rand(20, 800);
    const int w = rand(10, 300), h = rand(10, 250);
    drag(x, y, x + w, y + h, 8);
    ++shapesAdded;
    if (n % 10 == 3) {
        // Move the shape just drawn by its starting point, which lies on its outline
        // for lines, arrows and boxes.
        choose("N14");
        const int mx = x, my = y;
        drag(mx, my, mx + rand(-200, 200), my + rand(-150, 150), 6);
    }
    if (n % 25 == 5) {
        // A double-click ends a closed line or chooses the move tool.
        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }
}

bool Soak::cancelNewest()
{
    if (!form->scene().canUndo())
        return false;
    const int before = form->Shapes->Count();
    choose("Delete");
    shapesCancelled += before - form->Shapes->Count();
    return true;
}

void Soak::strokes()
{
    choose("N16");
    for (int s = 0; s < StrokesPerCall; ++s) {
        int x = rand(0, 1919), y = rand(0, 1079);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
        for (int i = 0; i < 40; ++i) {
            x = std::clamp(x + rand(-25, 25), 0, 1919);
            y = std::clamp(y + rand(-25, 25), 0, 1079);
            mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x, y);
        }
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
        // The pointer passing over without a button.
        for (int i = 0; i < 10; ++i)
            mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, rand(0, 1919), rand(0, 1079));
    }
    paint();
}

void Soak::captureOnce()
{
    choose("N34");
    const int w = rand(2, 301), h = rand(2, 301);
    const int x = rand(0, 1919 - w), y = rand(0, 1079 - h);
    const std::size_t before = form->Panels.size();
    drag(x, y, x + w, y + h, 6);
    ++captures;
    ASSERT_LE(form->Panels.size(), before + 1);
    ASSERT_TRUE(form->Panels.back()->isVisible());
    PicturePanel *panel = form->Panels.back().data();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(w - 1, h - 1));
    // Exactly one new file, the panel's picture; then the folder is emptied.
    const QStringList files = QDir(captureDir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(captureDir.path() + QLatin1Char('/') + files[0], form->CaptureFileName);
    EXPECT_EQ(QImage(form->CaptureFileName).size(), QSize(w - 1, h - 1));
    QFile::remove(form->CaptureFileName);

    // Drag the panel from its middle to somewhere on the screen.
    const QPoint local(panel->width() / 2, panel->height() / 2);
    const QPoint start = panel->pos() + local;
    const QPoint delta(rand(0, 1500), rand(0, 700));
    const auto toPanel = [&](QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, QPoint screen) {
        mouse(type, b, held, screen.x() - panel->x(), screen.y() - panel->y(), panel);
    };
    toPanel(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, start);
    toPanel(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    for (int i = 1; i <= 5; ++i)
        toPanel(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + delta * i / 5);
    toPanel(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start + delta);
    paint();
}

void Soak::play(int lesson)
{
    dialogs.messages.clear();
    if (lesson % 2 == 0) {
        dialogs.openNames = {listFile};
        dialogs.pageAnswers = {true, lesson % 4 == 0};
        choose("N31");
    } else {
        choose("N30");
    }
    ++plays;
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    paint();
    choose("N4");
}

void Soak::rollCall()
{
    choose("N28");
    ++rollCalls;
    int steps = 0;
    while (clock->pending && steps < 1000) {
        auto f = std::move(clock->pending);
        clock->pending = nullptr;
        timed("roll call step", f);
        ++steps;
    }
    rollCallSteps += steps;
    EXPECT_FALSE(form->rollCall()->running());
    EXPECT_NE(form->rollCall()->calledLine(), RollCall::NoLine);
    paint();
    choose("N4");
}

void Soak::board(int lesson)
{
    choose(lesson % 2 ? "N15" : "N20");
    for (int i = 0; i < 3; ++i) {
        choose("Line");
        const int x = rand(100, 1500), y = rand(100, 800);
        drag(x, y, x + 200, y + 100, 8);
        ++shapesAdded;
    }
    choose("N14");
    cancelNewest();
    cancelNewest();
    cancelNewest();
    choose("N4");
    paint();
}

void Soak::run()
{
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(captureDir.isValid());
    // A class of forty, a lesson list and a file long enough for two pages.
    QByteArray kq = "学号,姓名\n";
    for (int i = 1; i <= 40; ++i)
        kq += QByteArray::number(i) + ",学生" + QByteArray::number(i) + "\n";
    QByteArray keyPoints;
    for (int i = 1; i <= 12; ++i)
        keyPoints += "要点" + QByteArray::number(i) + ",例题,\"练习 " + QByteArray::number(i) + "\"\n";
    QByteArray longList;
    for (int i = 1; i <= 45; ++i)
        longList += "第" + QByteArray::number(i) + "行\n";
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The class lists live in the data folder, beside the auto-saved captures.
    ASSERT_TRUE(QDir(captureDir.path()).mkpath(QStringLiteral("classdata")));
    write(captureDir.filePath(QStringLiteral("classdata/kq.txt")), kq);
    write(captureDir.filePath(QStringLiteral("classdata/import.txt")), keyPoints);
    listFile = data.filePath(QStringLiteral("list.txt"));
    write(listFile, longList);

    TForm1::Options o;
    o.background = testBackground(QSize(1920, 1080));
    o.exeDir = captureDir.path() + QLatin1Char('/');
    o.dialogs = &dialogs;
    o.show = true;
    form = std::make_unique<TForm1>(o);
    ASSERT_EQ(form->size(), QSize(1920, 1080));
    auto c = std::make_unique<ManualClock>();
    clock = c.get();
    form->setRollCall(std::make_unique<RollCall>(std::move(c), std::make_unique<SeededRandom>(7)));
    paint();
    form->N35Click();
    ASSERT_TRUE(form->captureStorageChecked());

    // The ring climbs to 1,000 shapes and back down to none every 20 lessons (a
    // fifth as many in a short run), so it never holds much more than that.
    const int period = std::min(20, std::max(2, lessons / 2));
    const auto cap = [period](int which) {
        const int p = (which + 1) % period;
        return ShapesPerLesson * std::min(p, period - p);
    };
    std::size_t baseline = 0;
    std::vector<std::pair<int, long long>> growth;
    for (int lesson = 0; lesson < lessons; ++lesson) {
        for (int n = 0; n < ShapesPerLesson; ++n) {
            addShape(n);
            if (n % 10 == 0)
                strokes();
            while (form->Shapes->Count() > cap(lesson) + 50)
                cancelNewest();
            peakRing = std::max(peakRing, form->Shapes->Count());
            if (n % 20 == 10)
                paint();
            if (n % 20 == 19)
                captureOnce();
            if (testing::Test::HasFatalFailure())
                return;
        }
        while (form->Shapes->Count() > cap(lesson) && cancelNewest()) {
        }
        board(lesson);
        play(lesson);
        rollCall();
        choose("N4");
        paint();
        checkCounts(lesson);
        if (testing::Test::HasFailure())
            return;
        // Lessons that end with an empty ring end in the same state apart from the
        // pictures of the new panels; the heap may grow by those and little else.
        if (cap(lesson) == 0) {
            std::size_t pictures = 0;
            for (const auto &p : form->Panels)
                if (p)
                    pictures += std::size_t(p->picture().sizeInBytes());
            const std::size_t heap = heapInUse();
            const long long net = (long long)heap - (long long)pictures;
            if (!baseline)
                baseline = std::size_t(std::max(0LL, net));
            growth.emplace_back(lesson, net - (long long)baseline);
        }
    }
    checkCounts(lessons);

    // ---- report ----
    std::printf("\nSOAK lessons %d: %ld pointer events, %d shapes added, %d cancelled, ring at most %d,\n"
                "     %d captures (%d panels), %d plays, %d roll calls (%d steps)\n",
                lessons, pointerEvents, shapesAdded, shapesCancelled, peakRing, captures, int(form->Panels.size()),
                plays, rollCalls, rollCallSteps);
    std::printf("SOAK peak live: shapes %d, nodes %d, text boxes %d, panels %d\n", peakShapes, peakNodes,
                peakTextBoxes, int(form->Panels.size()));
    for (const auto &[lessonNo, bytes] : growth)
        std::printf("SOAK heap after lesson %3d (empty ring), less panel pictures: %+lld bytes from the first\n",
                    lessonNo, bytes);
    std::vector<std::pair<std::string, Timing>> byMax(timings.begin(), timings.end());
    std::sort(byMax.begin(), byMax.end(), [](const auto &a, const auto &b) { return a.second.maxUs > b.second.maxUs; });
    std::printf("SOAK handler times (slowest first):\n");
    std::printf("     %-22s %9s %12s %12s\n", "kind", "count", "mean us", "max us");
    for (const auto &[kind, t] : byMax)
        std::printf("     %-22s %9ld %12.1f %12.1f\n", kind.c_str(), t.count, t.totalUs / double(t.count), t.maxUs);

    // Enough work was done for the length asked for.
    EXPECT_GE(pointerEvents, long(100000.0 * lessons / 100));
    EXPECT_GT(shapesCancelled, 0);
    EXPECT_EQ(captures, CapturesPerLesson * lessons);
    EXPECT_EQ(plays, lessons);
    EXPECT_EQ(rollCalls, lessons);
    EXPECT_LE(peakRing, 1100);
    // Nothing piles up per cancelled shape or finished play: between lessons that end
    // alike the heap stays within a few megabytes (caches filling early, allocator slack).
    for (const auto &[lessonNo, bytes] : growth)
        EXPECT_LT(bytes, 8LL << 20) << "lesson " << lessonNo;

    // The window takes every item, page and history with it.
    form.reset();
    EXPECT_EQ(Unit::Live, 0);
    EXPECT_EQ(sUnit::Live, 0);
    EXPECT_EQ(UnitText::LiveTexts, 0);
}

TEST(Soak, ALongClassroomSessionLeavesNothingBehind)
{
    Soak soak(soakScale());
    soak.run();
}

} // namespace

// Writes a one-screen configuration of the given size for Qt's offscreen platform and
// points the platform at it; call before the application object is made.
static QString offscreenScreen(const QString &dir, int width, int height)
{
    const QString path = dir + QStringLiteral("/screen.json");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"soak\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    return path;
}

int main(int argc, char **argv)
{
    QTemporaryDir config;
    const QString path = offscreenScreen(config.path(), 1920, 1080);
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
