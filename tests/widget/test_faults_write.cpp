// Faults met while the program writes its files: a disk that fills up under a saved
// screen or the roll call, a data folder that turns read-only, a settings file or
// history that is a named pipe, a settings file that is a link to the teacher's own
// notes, and two copies of the program sharing one data folder. Whatever happens, what
// was there before stays whole, the teacher is told once, and nothing waits for ever.
// The tests run as root, where permission bits stop nothing: a full or read-only disk
// is a small memory file system of the test's own, and the rows that need one are
// skipped, saying why, where mounting is not allowed.
#include "FormFixture.h"

#include "app/NoticeLine.h"
#include "capture/PicturePanel.h"
#include "classroom/RollCall.h"
#include "classroom/RollSession.h"
#include "tests/support/ManualClock.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

// A memory file system of the test's own, mounted on a temporary folder and gone
// again at the end, that can be filled up or made read-only.
class SmallDisk {
public:
    explicit SmallDisk(const char *size = "size=8m")
    {
        if (!m_dir.isValid()) {
            m_why = "no temporary folder";
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, size) != 0) {
            m_why = std::string("cannot mount a file system here (") + std::strerror(errno) + ")";
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const std::string &why() const { return m_why; }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

    // Takes every byte that is left, as another program filling the disk would.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(path() + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(4096, 'f');
        for (;;) {
            if (::write(fd, chunk.constData(), std::size_t(chunk.size())) > 0)
                continue;
            if (::write(fd, chunk.constData(), 1) <= 0) // the last part of a page
                break;
        }
        ::close(fd);
    }
    void unfill() { QFile::remove(path() + kFiller); }
    // Mounted again read-only, as a share or a failing stick turns read-only.
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    // Everything in the folder but the filler.
    QStringList files() const
    {
        QStringList all = filesIn(path());
        all.removeAll(kFiller);
        return all;
    }

    static constexpr const char *kFiller = "filler";

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};

struct FixedRandom : RandomSource {
    explicit FixedRandom(std::size_t value) : k(value) {}
    std::size_t k;
    std::size_t below(std::size_t n) override { return k % n; }
};

QByteArray classList(int students)
{
    QByteArray bytes = "姓名\n";
    for (int i = 1; i <= students; ++i)
        bytes += "学生" + QByteArray::number(i) + "\n";
    return bytes;
}

class WriteFaultTest : public FormTest {
protected:
    void SetUp() override {}

    // A window on `dataDir` with a roll call that runs to its end at once.
    void window(const QString &dataDir)
    {
        makeForm(dataDir);
        form->noticeLine()->setDuration(60 * 1000);
        auto c = std::make_unique<ManualClock>();
        clock = c.get();
        form->setRollCall(std::make_unique<RollCall>(std::move(c), std::make_unique<FixedRandom>(0)));
    }
    // One whole roll call from the menu; returns the line called.
    std::size_t callOnce()
    {
        form->menuAction("N28")->trigger();
        while (clock->fire()) {
        }
        return form->rollCall()->calledLine();
    }
    QString notice() const { return form->noticeLine()->isHidden() ? QString() : form->noticeLine()->text(); }

    ManualClock *clock = nullptr;
};

// ---- a full disk ----

// Saving the screen over an earlier picture on a disk with no room left: the teacher
// gets the error box, the earlier picture stays byte for byte and no temporary file is
// left behind. With room again the same save writes the whole picture. A plain screen
// makes a PNG small enough to be written only when the file is closed.
TEST_F(WriteFaultTest, SavingTheScreenOnAFullDiskKeepsTheEarlierPicture)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    struct Case {
        const char *name;
        const char *format;
        bool plain;
    };
    const Case cases[] = {
        {"plain.png", "PNG", true}, {"lesson.png", "PNG", false}, {"lesson.bmp", "BMP", false}, {"LESSON.PNG", "PNG", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm1::Options o = options();
        if (c.plain)
            o.background.fill(Qt::white);
        makeForm(o);
        const QString target = disk.path() + QString::fromLatin1(c.name);
        const QByteArray earlier = QByteArray("an earlier lesson's picture ") + QByteArray(600, 'e');
        writeFile(target, earlier);
        disk.fill();
        dialogs.errorBoxes.clear();
        dialogs.saveNames = {target};
        form->menuAction("N12")->trigger();
        EXPECT_EQ(dialogs.errorBoxes, QStringList{QStringLiteral("Error: Error saving ") + target + QStringLiteral("\n磁盘已满")});
        EXPECT_EQ(readAll(target), earlier);
        EXPECT_EQ(disk.files(), QStringList{QString::fromLatin1(c.name)});

        disk.unfill();
        dialogs.errorBoxes.clear();
        dialogs.saveNames = {target};
        form->menuAction("N12")->trigger();
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty()) << dialogs.errorBoxes.join(QLatin1Char('\n')).toStdString();
        QImage saved;
        EXPECT_TRUE(saved.load(target, c.format));
        EXPECT_EQ(saved.size(), form->composedScreen().size());
        EXPECT_EQ(disk.files(), QStringList{QString::fromLatin1(c.name)});
        QFile::remove(target);
    }
}

// An auto-saved capture on a disk with no room left: the panel is shown, the notice
// gives the reason, nothing of the picture stays (not even a temporary file), the
// earlier capture is untouched, and with room again the next one is saved.
TEST_F(WriteFaultTest, AnAutoSavedCaptureOnAFullDiskLeavesNothingBehind)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString d = disk.path();
    const QByteArray earlier = QByteArray("an earlier capture ") + QByteArray(3000, 'e');
    writeFile(d + "0001.bmp", earlier);
    window(d);
    form->N35Click();
    disk.fill();
    testing::internal::CaptureStderr();
    form->Tool = ToolCapture;
    drag(100, 100, 301, 251);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(form->Panels.size(), 1u);
    EXPECT_TRUE(notice().contains(QStringLiteral("磁盘已满"))) << notice().toStdString();
    EXPECT_EQ(err.rfind("quorvel: capture not saved to " + (d + "0002.bmp").toStdString(), 0), 0u) << err;
    EXPECT_EQ(disk.files(), QStringList{"0001.bmp"});
    EXPECT_EQ(readAll(d + "0001.bmp"), earlier);

    disk.unfill();
    form->Tool = ToolCapture;
    drag(10, 10, 41, 41);
    EXPECT_EQ(disk.files(), (QStringList{"0001.bmp", "0003.bmp"}));
    EXPECT_EQ(QImage(d + "0003.bmp").size(), QSize(30, 30));
}

// The roll call on a disk that fills up: the round state written before stays as it
// was (a new start goes on with the round), the teacher is told once on the overlay,
// and that notice is not replaced at once by the round's own; stderr gets one line.
// A data folder that turns read-only is told the same way.
TEST_F(WriteFaultTest, TheRollCallOnAFullOrReadOnlyDiskKeepsItsRoundAndSaysSoOnce)
{
    struct Case {
        const char *what;
        bool readOnly;
        const char *reason;
    };
    const Case cases[] = {{"the disk fills up", false, "磁盘已满"}, {"the folder turns read-only", true, "文件夹是只读的"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        const QString d = disk.path();
        ASSERT_TRUE(QDir().mkpath(d + "classdata"));
        writeFile(d + "classdata/kq.txt", classList(8));
        window(d);
        const std::size_t first = callOnce();
        const QString state = RollFiles::StatePath(d, d + "classdata/kq.txt");
        const QByteArray saved = readAll(state);
        const QByteArray history = readAll(RollFiles::HistoryPath(d));
        ASSERT_TRUE(QJsonDocument::fromJson(saved).isObject()) << saved.toStdString();
        ASSERT_TRUE(notice().startsWith(QStringLiteral("随机提问"))) << notice().toStdString();

        if (c.readOnly)
            ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
        else
            disk.fill();
        testing::internal::CaptureStderr();
        std::set<std::size_t> called{first};
        called.insert(callOnce());
        const QString told = notice();
        called.insert(callOnce());
        const QString next = notice();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(told.contains(QStringLiteral("点名记录没能保存"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
        EXPECT_TRUE(next.startsWith(QStringLiteral("随机提问"))) << next.toStdString();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("quorvel: roll call not saved: ", 0), 0u) << err;
        EXPECT_EQ(called.size(), 3u) << "the round went on from memory";
        EXPECT_EQ(readAll(state), saved);
        // A history line fits into the room its file already has, or is not there
        // at all: never half of one.
        const QByteArray after = readAll(RollFiles::HistoryPath(d));
        EXPECT_TRUE(after.startsWith(history) && after.endsWith("\r\n")) << after.toStdString();
        if (c.readOnly) {
            EXPECT_EQ(after, history);
        }
        if (!c.readOnly) {
            EXPECT_EQ(disk.files(), (QStringList{"classdata", "rollcall"}));
        }

        // The next start goes on with the round as it was saved.
        RollState kept;
        ASSERT_TRUE(RollState::fromJson(readAll(state), RollFiles::ListKey(d + "classdata/kq.txt"), kept));
        EXPECT_EQ(kept.round, 1);
        EXPECT_EQ(kept.called.size(), 1u);
        form.reset();
    }
}

// ---- pipes where files are expected ----

// Opens the other end of a named pipe after a while, so that a program stuck opening
// it goes on and the test fails instead of hanging. The while is long, so a loaded
// machine is never taken for a program that waits.
class PipeRescue {
public:
    explicit PipeRescue(QString path) : m_path(std::move(path))
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_m);
            if (m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
                return;
            m_rescued = true;
            // Both ends at once, never blocking: a reader and a writer for whoever waits;
            // closed at once, so a reader then sees the end and a writer an error.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeRescue() { finish(); }
    // Whether the program had to be rescued.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_m);
            m_done = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    QString m_path;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};

// quorvel.ini or history.csv as a named pipe: start-up, the roll call, the toolbar's
// settings and the choice of a class all go on at once. A pipe for settings holds
// none (defaults) and is replaced when a setting is kept; a pipe for the history is
// refused with the usual notice while the round state is still saved.
TEST_F(WriteFaultTest, SettingsOrHistoryThatArePipesNeverHoldTheWindow)
{
    struct Case {
        const char *what;
        const char *pipe;
    };
    const Case cases[] = {{"settings", "quorvel.ini"}, {"history", "classdata/history.csv"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString d = data.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(d + "classdata"));
        writeFile(d + "classdata/kq.txt", classList(3));
        writeFile(d + "other.txt", classList(2));
        const QString pipe = d + QString::fromLatin1(c.pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);

        // A writer freed by the rescue finds nobody reading: an error, not the end of
        // the test program.
        const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
        PipeRescue rescue(pipe);
        window(d);
        const std::size_t called = callOnce();
        const QString afterCall = notice();
        form->ToolbarClick();
        dialogs.openNames = {d + "other.txt"};
        form->menuAction("ChooseClass")->trigger();
        EXPECT_FALSE(rescue.finish()) << "the window waited on the pipe";
        std::signal(SIGPIPE, oldPipe);

        EXPECT_NE(called, RollCall::NoLine);
        const QFileInfo ini(d + "quorvel.ini");
        ASSERT_TRUE(ini.isFile());
        const QSettings kept(ini.filePath(), QSettings::IniFormat);
        EXPECT_EQ(kept.value(QStringLiteral("rollcall/classList")).toString(), RollFiles::ListKey(d + "other.txt"));
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty()) << dialogs.errorBoxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(readAll(RollFiles::StatePath(d, d + "classdata/kq.txt")).isEmpty());
        if (QByteArray(c.pipe) == "classdata/history.csv") {
            EXPECT_TRUE(afterCall.contains(QStringLiteral("不是普通文件"))) << afterCall.toStdString();
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the teacher's pipe is left alone";
        }
        form.reset();
    }
}

// ---- a settings file that is a link ----

// quorvel.ini as a link to the teacher's notes (or to a file elsewhere that may not be
// written): keeping a setting replaces the link by a settings file of its own, and the
// notes stay byte for byte.
TEST_F(WriteFaultTest, ASettingsFileThatIsALinkIsReplacedNotWrittenThrough)
{
    QTemporaryDir data, home;
    ASSERT_TRUE(data.isValid() && home.isValid());
    const QString d = data.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(d + "classdata"));
    writeFile(d + "classdata/kq.txt", classList(3));
    writeFile(d + "other.txt", classList(2));
    const QString notes = home.filePath(QStringLiteral("notes.txt"));
    const QByteArray text = QStringLiteral("明天的课：光合作用\n[toolbar]\nside=left\n").toUtf8();
    writeFile(notes, text);
    struct Case {
        const char *what;
        std::function<void()> keep;
        const char *key;
    };
    const Case cases[] = {
        {"the toolbar is hidden", [this] { form->ToolbarClick(); }, "toolbar/shown"},
        {"a class is chosen",
         [this, d] {
             dialogs.openNames = {d + "other.txt"};
             form->menuAction("ChooseClass")->trigger();
         },
         "rollcall/classList"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(d + "quorvel.ini");
        ASSERT_TRUE(QFile::link(notes, d + "quorvel.ini"));
        window(d);
        c.keep();
        EXPECT_EQ(readAll(notes), text);
        const QFileInfo ini(d + "quorvel.ini");
        EXPECT_FALSE(ini.isSymLink());
        ASSERT_TRUE(ini.isFile());
        const QSettings kept(ini.filePath(), QSettings::IniFormat);
        EXPECT_TRUE(kept.contains(QString::fromLatin1(c.key))) << readAll(ini.filePath()).toStdString();
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty()) << dialogs.errorBoxes.join(QLatin1Char('\n')).toStdString();
        for (const QString &f : filesIn(d))
            EXPECT_FALSE(f.startsWith(QLatin1Char('.'))) << "a temporary file was left behind: " << f.toStdString();
        form.reset();
    }
}

// ---- two copies on one data folder ----

// Two copies of the program (one user on two displays) call from the same class, by
// turns and both at once: 16 calls of 8 students make two fair rounds, each student
// once in each, and the history has every call.
TEST_F(WriteFaultTest, TwoCopiesOnOneDataFolderKeepOneFairRound)
{
    struct Call {
        int round;
        std::size_t line;
    };
    struct Case {
        const char *what;
        bool together; // each copy in a thread of its own, calling as fast as it can
    };
    const Case cases[] = {{"by turns", false}, {"at the same time", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString d = data.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(d + "classdata"));
        const QString list = d + "classdata/kq.txt";
        writeFile(list, classList(8));
        ListFile::Lines lines;
        QString message;
        ASSERT_EQ(ListFile::load(list, lines, message), ListFile::LoadResult::Ok);
        SeededRandom randomA(1), randomB(2);
        std::mutex m;
        QStringList warnings;
        std::vector<Call> calls;
        const auto now = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0)); };
        const auto warn = [&](const QString &w) {
            std::lock_guard<std::mutex> lock(m);
            warnings << w;
        };
        RollSession a(d, randomA, now, warn), b(d, randomB, now, warn);
        const auto callWith = [&](RollSession &s) {
            const std::size_t line = s.call(list, lines);
            std::lock_guard<std::mutex> lock(m);
            calls.push_back({s.round(), line});
        };
        testing::internal::CaptureStderr();
        if (c.together) {
            std::thread other([&] {
                for (int i = 0; i < 8; ++i)
                    callWith(b);
            });
            for (int i = 0; i < 8; ++i)
                callWith(a);
            other.join();
        } else {
            for (int i = 0; i < 16; ++i)
                callWith(i % 2 ? b : a);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::vector<std::set<std::size_t>> rounds(3);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call &call = calls[i];
            ASSERT_NE(call.line, RollSession::NoLine);
            ASSERT_TRUE(call.round == 1 || call.round == 2) << call.round;
            EXPECT_TRUE(rounds[std::size_t(call.round)].insert(call.line).second)
                << "line " << call.line << " called twice in round " << call.round << " (answer " << i + 1 << ")";
        }
        EXPECT_EQ(rounds[1].size(), 8u);
        EXPECT_EQ(rounds[2].size(), 8u);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readAll(RollFiles::HistoryPath(d)).count("\r\n"), 17); // the header and every call
    }
}

} // namespace
