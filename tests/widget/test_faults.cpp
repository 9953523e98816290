// Faults a classroom meets: a disk that fills while a capture is saved, a list file
// that changes between choosing it and loading it, a screen that cannot be grabbed at
// start-up and an exception escaping a command. Each must give the teacher a clear
// message (a line on stderr for auto-save), lose nothing and leave the program working.
// The tests run as root, where permission bits stop nothing, so faults are made with
// paths through regular files and symbolic links, and with a small file size limit.
#include "FormFixture.h"

#include "capture/PicturePanel.h"
#include "platform/Application.h"
#include "platform/Screen.h"
#include "scene/UnitLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs `body` with this process's files limited to `limit` bytes, as on a disk that
// fills up, and returns what it wrote to stderr. A write past the limit fails with
// EFBIG instead of raising SIGXFSZ. (Not a forked child: painting uses Qt's worker
// threads, which a child does not have, so a child can wait on them for ever.)
std::string withFileSizeLimit(rlim_t limit, const std::function<void()> &body)
{
    // stderr goes to a pipe, not a file, since the limit would cut a file short too.
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    fcntl(fds[1], F_SETFL, O_NONBLOCK); // a flood of output is cut off, never waited on
    std::fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);

    body();

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    std::fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    close(savedErr);
    std::string err;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        err.append(buf, std::size_t(n));
    close(fds[0]);
    return err;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class FaultTest : public FormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata")));
        makeForm(dataDir());
    }
    QString dataDir() const { return data.path() + QLatin1Char('/'); }
    QStringList filesIn(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::Name);
    }
    // Draws a short stroke with the pen and says whether it changed the canvas.
    bool strokeDraws(int y)
    {
        form->Tool = ToolPen;
        const QImage before = form->canvasImage().copy();
        drag(100, y, 300, y + 20);
        return form->canvasImage() != before;
    }
    QTemporaryDir data;
};

// ---- disk full while a capture is auto-saved ----

// The capture is shown whatever happens to its file; a file that could not be
// written whole is taken away again, the teacher's earlier files stay byte for
// byte, stderr names the file, and once there is room again the next capture is
// saved under the next number.
TEST_F(FaultTest, AutoSaveOnAFullDiskKeepsThePanelAndEarlierFiles)
{
    const QByteArray earlier = QByteArray("an earlier lesson's capture ") + QByteArray(3000, 'e');
    struct Case {
        const char *what;
        rlim_t limit;
        bool saved;
    };
    // A 200x150 capture is a BMP of about 90 KB.
    const Case cases[] = {
        {"no byte fits", 1, false},
        {"the header fits, the pixels do not", 16 * 1024, false},
        {"the disk has room", 8 * 1024 * 1024, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path() + QLatin1Char('/');
        writeFile(d + "0001.bmp", earlier);
        makeForm(d);
        form->N35Click();
        ASSERT_TRUE(form->captureStorageChecked());

        const std::string err = withFileSizeLimit(c.limit, [this] {
            form->Tool = ToolCapture;
            drag(100, 100, 301, 251);
        });
        ASSERT_EQ(form->Panels.size(), 1u);
        EXPECT_EQ(form->Panels.back()->size(), QSize(200, 150));
        EXPECT_EQ(form->CaptureCount, 2);
        // Room again: the next capture goes on as usual.
        form->Tool = ToolCapture;
        drag(10, 10, 41, 41);
        EXPECT_EQ(form->Panels.size(), 2u);
        EXPECT_EQ(form->CaptureCount, 3);
        if (c.saved) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(filesIn(d), (QStringList{"0001.bmp", "0002.bmp", "0003.bmp"}));
            EXPECT_EQ(QImage(d + "0002.bmp").size(), QSize(200, 150));
        } else {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.rfind("quorvel: capture not saved to " + (d + "0002.bmp").toStdString(), 0), 0u) << err;
            EXPECT_EQ(filesIn(d), (QStringList{"0001.bmp", "0003.bmp"}));
        }
        EXPECT_EQ(readAll(d + "0001.bmp"), earlier);
        EXPECT_EQ(QImage(d + "0003.bmp").size(), QSize(30, 30));
    }
}

// ---- a list file that changes between the dialog and the load ----

// Hands back the chosen name, then does something to the file before the program
// gets to read it.
class ChangingDialogs : public ScriptedDialogs {
public:
    std::function<void(const QString &)> afterChoice;
    bool openFile(const QString &filter, const QString &ext, QString &name) override
    {
        const bool ok = ScriptedDialogs::openFile(filter, ext, name);
        if (ok && afterChoice)
            afterChoice(name);
        return ok;
    }
};

TEST_F(FaultTest, AListFileThatChangesAfterTheDialogIsReportedAndNothingIsDrawn)
{
    ChangingDialogs changing;
    FormTest::form.reset();
    TForm1::Options o;
    o.background = testBackground(screenSize());
    o.exeDir = dataDir();
    o.dialogs = &changing;
    o.show = false;
    form = std::make_unique<TForm1>(o);

    const QString dir = data.filePath(QStringLiteral("lists"));
    const QString list = dir + QStringLiteral("/lesson.txt");
    const QByteArray good = QStringLiteral("第一,第二\n第三\n").toUtf8();
    const auto rm = [](const QString &p) { QFile::remove(p); };
    struct Case {
        const char *what;
        std::function<void(const QString &)> change;
    };
    const Case cases[] = {
        {"deleted", rm},
        {"replaced by a folder", [rm](const QString &p) { rm(p); QDir().mkpath(p); }},
        {"replaced by a dangling link",
         [rm](const QString &p) { rm(p); QFile::link(p + QStringLiteral(".gone"), p); }},
        {"replaced by a link to itself", [rm](const QString &p) { rm(p); QFile::link(p, p); }},
        {"its folder replaced by a regular file",
         [](const QString &p) {
             const QString folder = QFileInfo(p).path();
             QDir(folder).removeRecursively();
             QFile f(folder);
             f.open(QIODevice::WriteOnly);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir).removeRecursively();
        QFile::remove(dir);
        ASSERT_TRUE(QDir().mkpath(dir));
        writeFile(list, good);
        changing.errorBoxes.clear();
        changing.messages.clear();
        changing.pagePrompts = 0;
        changing.afterChoice = c.change;
        changing.openNames = {list};
        form->menuAction("N31")->trigger();
        ASSERT_EQ(changing.errorBoxes.size(), 1);
        EXPECT_TRUE(changing.errorBoxes[0].startsWith(QStringLiteral("错误: "))) << changing.errorBoxes[0].toStdString();
        EXPECT_TRUE(changing.errorBoxes[0].contains(list)) << changing.errorBoxes[0].toStdString();
        EXPECT_TRUE(changing.messages.isEmpty());
        EXPECT_EQ(changing.pagePrompts, 0);
        EXPECT_EQ(form->canvasImage(), form->Background);

        // The file back where it was: the same command plays it.
        changing.afterChoice = nullptr;
        QDir(dir).removeRecursively();
        QFile::remove(dir);
        ASSERT_TRUE(QDir().mkpath(dir));
        writeFile(list, good);
        changing.openNames = {list};
        form->menuAction("N31")->trigger();
        EXPECT_EQ(changing.errorBoxes.size(), 1);
        EXPECT_NE(form->canvasImage(), form->Background);
        form->menuAction("N4")->trigger();
    }
    form.reset(); // before the dialogs it points at
}

// A file that opens but whose bytes cannot be read names the file and the reason.
TEST_F(FaultTest, AReadErrorAfterOpeningIsReportedWithItsReason)
{
    const QString path = QStringLiteral("/proc/self/mem");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no /proc";
    dialogs.openNames = {path};
    form->menuAction("N31")->trigger();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1);
    EXPECT_TRUE(dialogs.errorBoxes[0].contains(path)) << dialogs.errorBoxes[0].toStdString();
    EXPECT_TRUE(dialogs.errorBoxes[0].contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << dialogs.errorBoxes[0].toStdString();
    EXPECT_EQ(form->canvasImage(), form->Background);
}

// ---- the screen grab at start-up ----

// A grab that fails leaves the overlay on black with a line on stderr; one that
// brings back less than the screen (the resolution changed under it) keeps what it
// has in the top-left corner and black elsewhere. Either way the overlay works.
TEST_F(FaultTest, AFailedScreenGrabStartsOnBlackAndSaysSo)
{
    const QSize device = screenSize();
    const QImage part = testBackground(QSize(300, 200));
    struct Case {
        const char *what;
        QImage grabbed;
        const char *stderrText;
    };
    const Case cases[] = {
        {"the grab fails", QImage(), "quorvel: the screen could not be captured; starting with a black background\n"},
        {"the grab is smaller than the screen", part, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        setScreenGrabOverride([&c] { return c.grabbed; });
        TForm1::Options o;
        o.exeDir = dataDir();
        o.dialogs = &dialogs;
        o.show = false;
        testing::internal::CaptureStderr();
        form = std::make_unique<TForm1>(o);
        const std::string err = testing::internal::GetCapturedStderr();
        setScreenGrabOverride(nullptr);
        EXPECT_EQ(err, c.stderrText);

        QImage expected(device, QImage::Format_RGB32);
        expected.fill(Qt::black);
        if (!c.grabbed.isNull())
            for (int y = 0; y < c.grabbed.height(); ++y)
                for (int x = 0; x < c.grabbed.width(); ++x)
                    expected.setPixel(x, y, c.grabbed.pixel(x, y));
        ASSERT_EQ(form->Background.size(), device);
        EXPECT_TRUE(form->Background.convertToFormat(QImage::Format_RGB32) == expected);
        EXPECT_TRUE(form->canvasImage().convertToFormat(QImage::Format_RGB32) == expected);

        EXPECT_TRUE(strokeDraws(400));
        form->menuAction("N4")->trigger();
        EXPECT_TRUE(form->canvasImage().convertToFormat(QImage::Format_RGB32) == expected);
    }
}

// ---- an exception escaping a command ----

// Throws from the named dialog instead of answering it.
class ThrowingDialogs : public ScriptedDialogs {
public:
    QString throwIn;
    void maybeThrow(const char *what)
    {
        if (throwIn == QLatin1String(what))
            throw std::runtime_error(std::string(what) + " failed");
    }
    bool chooseColor(TColor &c) override { maybeThrow("chooseColor"); return ScriptedDialogs::chooseColor(c); }
    bool chooseFont(FontChoice &f) override { maybeThrow("chooseFont"); return ScriptedDialogs::chooseFont(f); }
    bool openFile(const QString &a, const QString &b, QString &n) override
    {
        maybeThrow("openFile");
        return ScriptedDialogs::openFile(a, b, n);
    }
    bool saveFile(const QString &a, const QString &b, QString &n) override
    {
        maybeThrow("saveFile");
        return ScriptedDialogs::saveFile(a, b, n);
    }
    void showMessage(const QString &t) override
    {
        maybeThrow("showMessage");
        ScriptedDialogs::showMessage(t);
    }
    bool pagePrompt(const QString &t) override
    {
        maybeThrow("pagePrompt");
        return ScriptedDialogs::pagePrompt(t);
    }
};

// The command is run the way the event loop runs one: a queued trigger delivered
// through the application's notify. The exception ends that command only, without
// unwinding through Qt's signal delivery (the leak checker would see Qt's clean-up
// skipped); the teacher sees its message once, and the pen, the shapes and the menu
// go on working.
TEST_F(FaultTest, AnExceptionInACommandIsShownAndTheProgramGoesOn)
{
    ThrowingDialogs throwing;
    const auto rebuild = [&] {
        form.reset();
        TForm1::Options o;
        o.background = testBackground(screenSize());
        o.exeDir = dataDir();
        o.dialogs = &throwing;
        o.show = false;
        form = std::make_unique<TForm1>(o);
    };
    const auto deliver = [&](const char *item) {
        QAction *a = form->menuAction(item);
        ASSERT_NE(a, nullptr) << item;
        QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(a, QEvent::MetaCall);
    };
    QByteArray longList;
    for (int i = 1; i <= 40; ++i)
        longList += "item" + QByteArray::number(i) + "\n";
    const QString listPath = data.filePath(QStringLiteral("long.txt"));
    writeFile(listPath, longList);

    struct Case {
        const char *dialog;
        const char *item;
        bool chooseList; // the open dialog is answered with the long list
    };
    const Case cases[] = {
        {"chooseColor", "N5", false},  {"chooseFont", "N33", false}, {"openFile", "N31", false},
        {"pagePrompt", "N31", true},   {"saveFile", "N12", false},   {"showMessage", "N30", false},
        {"showMessage", "N28", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " in " + c.item);
        rebuild();
        throwing.errorBoxes.clear();
        throwing.messages.clear();
        throwing.throwIn = QString::fromLatin1(c.dialog);
        throwing.openNames.clear();
        if (c.chooseList)
            throwing.openNames = {listPath};
        const TColor pen = form->canvas().Pen.Color;
        const TColor dialogColour = form->ColorDialog1Color;
        const FontChoice font = form->FontDialog1;

        testing::internal::CaptureStderr();
        deliver(c.item);
        const std::string err = testing::internal::GetCapturedStderr();
        const QString message = QString::fromLatin1(c.dialog) + QStringLiteral(" failed");
        EXPECT_EQ(throwing.errorBoxes, QStringList{QStringLiteral("错误: ") + message});
        EXPECT_EQ(err, "quorvel: " + message.toStdString() + "\n");
        // What the throwing dialog would have set is as it was.
        if (c.item == std::string("N5")) {
            EXPECT_EQ(form->canvas().Pen.Color, pen);
        }
        EXPECT_EQ(form->ColorDialog1Color, dialogColour);
        EXPECT_EQ(form->FontDialog1.Name, font.Name);
        EXPECT_EQ(form->FontDialog1.Size, font.Size);

        // The program goes on: clear, a stroke, a rectangle that is cancelled again,
        // and the same dialog once it answers.
        throwing.throwIn.clear();
        deliver("N4");
        EXPECT_EQ(form->canvasImage(), form->Background);
        EXPECT_TRUE(strokeDraws(300));
        deliver("Rectt");
        ASSERT_EQ(form->Tool, ToolRect);
        const int before = form->Shapes->Count();
        drag(400, 400, 500, 480);
        EXPECT_EQ(form->Shapes->Count(), before + 1);
        deliver("Delete");
        EXPECT_EQ(form->Shapes->Count(), before);
        throwing.colors = {TColor(0x00FF00)};
        deliver("N5");
        EXPECT_EQ(form->ColorDialog1Color, TColor(0x00FF00));
        EXPECT_EQ(throwing.errorBoxes.size(), 1);
    }
    form.reset(); // before the dialogs it points at
}

} // namespace
