// The lesson kept across runs: ink drawn on two slides and a board page comes back after
// the program is killed and after a normal exit, each slide's when that slide is seen.
#include "E2E.h"
#include "lesson/LessonFile.h"
#include "lesson/LessonShelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QRgb kInk = 0x0000FF;   // the pen's starting colour
const QRgb kBoardInk = 0x000000; // the pen on the white board

class LessonE2EBase : public E2E {
protected:
    // A second start hands over to the running copy, which comes back over a new
    // snapshot of the desktop; the second one ends.
    void startAgain()
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = open("/dev/null", O_WRONLY);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            const std::string dir = dataDir().toStdString();
            execl(QUORVEL_BINARY, QUORVEL_BINARY, "--data-dir", dir.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = -1;
        for (int waited = 0; waited < 10000 && waitpid(pid, &status, WNOHANG) != pid; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The desktop shows `picture` again, and the overlay comes back over it.
    void showSlide(const QImage &picture)
    {
        key("d", {"Control_L"});
        // Desktop mode is on once the overlay's window is gone.
        for (int waited = 0; waited < 8000 && overlayWindow() != 0; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(overlayWindow(), 0ul) << "Ctrl+D did not hide the overlay";
        setDesktop(picture);
        startAgain();
        for (int waited = 0; waited < 8000 && overlayWindow() == 0; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(overlayWindow(), 0ul) << "the overlay did not come back";
        ASSERT_TRUE(waitFor([&](const QImage &s) { return near(s.pixel(700, 600), picture.pixel(700, 600), 2); }));
    }

    int inkAlong(const QImage &s, int y, QRgb colour = kInk)
    {
        return countNear(s, QRect(100, y - 3, 200, 7), colour, 40);
    }

    // How many items the lesson being written holds, read from a copy of its files as
    // a crash would leave them.
    int itemsKept()
    {
        // The newest lesson, by the program's own rule (a second start in one minute is "-2").
        const QString from = LessonShelf::last(dataDir() + QStringLiteral("/lessons"), QString());
        if (from.isEmpty())
            return 0;
        QTemporaryDir copy;
        const QString to = copy.filePath(QStringLiteral("c.qvlesson"));
        QFile::copy(from, to);
        QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
        Lesson lesson;
        QString error;
        return LessonFile::read(to, lesson, error) == LessonFile::ReadResult::Ok ? int(lesson.items.size()) : 0;
    }

    // The offer line: a dark box at the top of the screen, under the notice line.
    bool offerShown(const QImage &s)
    {
        return countNear(s, QRect(width() / 2 - 60, 66, 120, 20), qRgb(40, 40, 40), 12) > 200;
    }
};

class LessonE2E : public LessonE2EBase, public ::testing::WithParamInterface<bool> {};
using LessonKillE2E = LessonE2EBase;
using BoardPagesE2E = LessonE2EBase;
using ExportE2E = LessonE2EBase;

} // namespace

TEST_P(LessonE2E, InkOnTwoSlidesAndABoardComesBack)
{
    const bool killed = GetParam();
    const QImage slideA = desktopPicture(width(), height());
    const QImage slideB = slideA.mirrored(true, true);
    start();
    drag(100, 200, 300, 200);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200) > 100; }));

    showSlide(slideB);
    EXPECT_EQ(inkAlong(screen(), 200), 0) << "slide A's ink shows on slide B";
    drag(100, 300, 300, 300);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 300) > 100; }));

    chooseFromMenu(700, 500, std::vector<const char *>{"白板"});
    ASSERT_TRUE(waitFor([](const QImage &s) { return s.pixel(700, 600) == qRgb(255, 255, 255); }));
    drag(100, 400, 300, 400);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 400, kBoardInk) > 100; }));

    // Each step is on disk within a second of being drawn, while the program runs.
    for (int waited = 0; waited < 5000 && itemsKept() < 3; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(itemsKept(), 3) << "the lesson file does not hold the three strokes";

    if (killed) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    } else {
        key("x", {"Control_L"});
        ASSERT_EQ(waitExit(), 0) << "Ctrl+X did not end the program";
    }

    setDesktop(slideA);
    start();
    ASSERT_TRUE(waitFor([&](const QImage &s) { return offerShown(s); }, 10000))
        << "no offer to bring the last lesson back: " << stderrText().toStdString();
    EXPECT_EQ(inkAlong(screen(), 200), 0) << "ink came back before it was asked for";
    key("r", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200) > 100 && !offerShown(s); }))
        << "slide A's ink did not come back";
    EXPECT_EQ(inkAlong(screen(), 300), 0) << "slide B's ink shows on slide A";

    showSlide(slideB);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 300) > 100; })) << "slide B's ink did not come back";
    EXPECT_EQ(inkAlong(screen(), 200), 0);

    chooseFromMenu(700, 500, std::vector<const char *>{"白板"});
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 400, kBoardInk) > 100; }))
        << "the board page's ink did not come back";
    EXPECT_TRUE(running());
}

// Killed at a random moment while strokes are drawn and written: the lesson left reads
// back whole, holds every stroke that was on disk before, and comes back.
TEST_F(LessonKillE2E, AKillWhileWritingLeavesALessonThatReadsBack)
{
    std::mt19937 random(std::random_device{}());
    const unsigned seed = random();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 moments(seed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        start();
        drag(100, 200, 300, 200);
        for (int waited = 0; waited < 5000 && itemsKept() < 1; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(itemsKept(), 1) << "the first stroke was not kept";
        // More strokes, and the kill somewhere among them.
        const int killAfter = int(moments() % 6);
        for (int k = 0; k < 6; ++k) {
            if (k == killAfter) {
                std::this_thread::sleep_for(std::chrono::milliseconds(moments() % 40));
                kill(m_pid, SIGKILL);
                break;
            }
            drag(100, 250 + 20 * k, 300, 250 + 20 * k, 4);
        }
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        // The files as the kill left them, copied so the reading leaves them as they are.
        const QString from = LessonShelf::last(dataDir() + QStringLiteral("/lessons"), QString());
        ASSERT_FALSE(from.isEmpty());
        QTemporaryDir copy;
        const QString to = copy.filePath(QStringLiteral("c.qvlesson"));
        QFile::copy(from, to);
        QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
        Lesson lesson;
        QString error;
        ASSERT_EQ(LessonFile::read(to, lesson, error), LessonFile::ReadResult::Ok) << error.toStdString();
        EXPECT_GE(lesson.items.size(), 1u);
        EXPECT_LE(int(lesson.items.size()), 1 + killAfter);
    }
    // The next start offers the last one, and its first stroke comes back.
    start();
    ASSERT_TRUE(waitFor([&](const QImage &s) { return offerShown(s); }, 10000));
    key("r", {"Control_L"});
    EXPECT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200) > 100; }));
}

// The board's own page keys, struck on the overlay: Ctrl+N, [ and ]; none of them goes
// to the slide show, and each page shows its own ink.
TEST_F(BoardPagesE2E, TheBoardsPageKeysGoBetweenItsPages)
{
    start();
    chooseFromMenu(700, 500, std::vector<const char *>{"白板"});
    ASSERT_TRUE(waitFor([](const QImage &s) { return s.pixel(700, 600) == qRgb(255, 255, 255); }));
    drag(100, 200, 300, 200);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200, kBoardInk) > 100; }));
    key("n", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200, kBoardInk) == 0; })) << "Ctrl+N made no new page";
    drag(100, 300, 300, 300);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 300, kBoardInk) > 100; }));
    key("bracketleft");
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return inkAlong(s, 200, kBoardInk) > 100 && inkAlong(s, 300, kBoardInk) == 0;
    })) << "[ did not go back to the first board page";
    key("bracketright");
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return inkAlong(s, 300, kBoardInk) > 100 && inkAlong(s, 200, kBoardInk) == 0;
    })) << "] did not go on to the second board page";
    EXPECT_NE(overlayWindow(), 0ul) << "a board page key stepped the overlay aside";
}

// Ctrl+E opens the real save dialog in ~/文档 with the lesson's date as the name; taking
// it as proposed writes the PDF there, and the pictures beside it.
TEST_F(ExportE2E, CtrlEProposesTheDocumentsFolderAndWritesThePdfThere)
{
    const QString home = dataDir() + QStringLiteral("/../home");
    const QString documents = home + QStringLiteral("/文档");
    QDir().mkpath(documents);
    extraEnv.push_back("HOME=" + QDir(home).absolutePath().toStdString());
    start();
    drag(100, 200, 300, 200);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 200) > 100; }));
    const QImage before = screen();
    key("e", {"Control_L"});
    // The dialog covers the middle of the screen.
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return countNear(s, QRect(width() / 2 - 50, height() / 2 - 50, 100, 100), before.pixel(width() / 2, height() / 2),
                         30) < 5000;
    })) << "no save dialog";
    // Its name field holds the proposed name with the keyboard: Return takes it.
    QStringList written;
    for (int tries = 0; tries < 5 && written.isEmpty(); ++tries) {
        key("Return");
        for (int waited = 0; waited < 4000 && written.isEmpty(); waited += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            written = QDir(documents).entryList({QStringLiteral("* 课堂.pdf")}, QDir::Files);
        }
    }
    ASSERT_EQ(written.size(), 1) << "no PDF in ~/文档: " << QDir(documents).entryList().join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d{4} 课堂\\.pdf$")).match(written.front()).hasMatch())
        << written.front().toStdString();
    const QString pictures = documents + QLatin1Char('/') + QFileInfo(written.front()).completeBaseName();
    for (int waited = 0; waited < 10000 && !QFileInfo::exists(pictures + QStringLiteral("/01.png")); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const QImage page(pictures + QStringLiteral("/01.png"));
    ASSERT_FALSE(page.isNull()) << "no picture of the page";
    EXPECT_GT(countNear(page, QRect(100, 197, 200, 7), kInk, 40), 100) << "the picture lacks the stroke";
    EXPECT_TRUE(running());
}

INSTANTIATE_TEST_SUITE_P(AfterEnding, LessonE2E, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? std::string("KilledHard") : std::string("CtrlX");
                         });
