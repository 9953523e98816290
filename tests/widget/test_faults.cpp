// Faults a classroom meets: a disk that fills while a capture is saved, a list file
// that changes between choosing it and loading it, a screen that cannot be grabbed at
// start-up, an exception escaping a command, and hostile lists and media (UTF-16 text,
// blank-looking names, a terminal as a list, a share that never answers, a dangling
// link where a capture goes). Each must give the teacher a clear message (a notice on
// the overlay and a line on stderr for auto-save), lose nothing and leave the program
// working.
// The tests run as root, where permission bits stop nothing, so faults are made with
// paths through regular files and symbolic links, and with a small file size limit.
#include "FormFixture.h"

#include "app/NoticeLine.h"
#include "capture/PicturePanel.h"
#include "classroom/ListReader.h"
#include "classroom/RollCall.h"
#include "platform/Application.h"
#include "platform/Screen.h"
#include "scene/UnitLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QStringEncoder>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <stdexcept>
#include <cstdlib>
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
    TForm1::Options o = options(dataDir());
    o.dialogs = &changing;
    makeForm(o);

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
        TForm1::Options o = options(dataDir());
        o.background = QImage(); // the snapshot comes from the grab
        testing::internal::CaptureStderr();
        makeForm(o);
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
        TForm1::Options o = options(dataDir());
        o.dialogs = &throwing;
        makeForm(o);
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

// ---- faults found by feeding the program hostile files and media ----

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QByteArray encoded(const QString &text, QStringConverter::Encoding e)
{
    QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
    return enc.encode(text);
}

// A failed auto-save is said on the overlay, naming the folder and the reason in
// Chinese, while the panel stays; a link that leads nowhere at the next number is
// passed over like an existing file. The notice is never part of what is saved or
// captured.
TEST_F(FaultTest, AFailedAutoSaveIsSaidOnTheOverlay)
{
    struct Case {
        const char *what;
        QString folder;       // under the temporary folder; the data folder given to the window
        std::function<void(const QString &)> prepare; // gets the data folder
        rlim_t limit;         // file size limit while capturing
        const char *reason;   // in the notice; null: the capture is saved
        QStringList files;    // in the data folder afterwards (when it is a folder)
    };
    const auto earlier = [](const QString &d) { writeFile(d + "0001.bmp", "earlier"); };
    const Case cases[] = {
        {"the disk fills up", "d", earlier, 16 * 1024, "文件超过了允许的大小", {"0001.bmp"}},
        {"the folder is gone", "gone", [](const QString &d) { QDir(d).removeRecursively(); }, RLIM_INFINITY,
         "文件夹不存在", {}},
        {"the folder is a file", "plain",
         [](const QString &d) {
             QDir(d).removeRecursively();
             writeFile(d.chopped(1), "not a folder");
         },
         RLIM_INFINITY, "路径中有一项不是文件夹", {}},
        {"a dangling link at the next number", "d",
         [earlier](const QString &d) {
             earlier(d);
             QFile::link(d + "nowhere/0002.bmp", d + "0002.bmp");
         },
         RLIM_INFINITY, nullptr, {"0001.bmp", "0002.bmp", "0003.bmp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.filePath(c.folder) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(d));
        makeForm(d, true);
        form->noticeLine()->setDuration(60 * 1000);
        form->N35Click();
        c.prepare(d);
        withFileSizeLimit(c.limit, [this] {
            form->Tool = ToolCapture;
            drag(100, 100, 301, 251);
        });
        ASSERT_EQ(form->Panels.size(), 1u);
        EXPECT_TRUE(form->Panels.back()->isVisible());
        NoticeLine *notice = form->noticeLine();
        if (!c.reason) {
            EXPECT_FALSE(notice->isVisible());
            EXPECT_EQ(form->CaptureCount, 3);
            EXPECT_EQ(QImage(d + "0003.bmp").size(), QSize(200, 150));
            EXPECT_TRUE(QFileInfo(d + "0002.bmp").isSymLink());
            EXPECT_FALSE(QFileInfo::exists(d + "nowhere"));
        } else {
            ASSERT_TRUE(notice->isVisible());
            const QString folder = QDir::toNativeSeparators(QFileInfo(d + "0001.bmp").absolutePath());
            EXPECT_TRUE(notice->text().contains(QStringLiteral("“") + folder + QStringLiteral("”")))
                << notice->text().toStdString();
            EXPECT_TRUE(notice->text().contains(QString::fromUtf8(c.reason))) << notice->text().toStdString();
            // Non-modal and out of the way: no focus, no pointer, top centre.
            EXPECT_FALSE(notice->hasFocus());
            EXPECT_TRUE(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
            EXPECT_LE(std::abs(notice->x() * 2 + notice->width() - form->width()), 1);
            EXPECT_LT(notice->y(), 40);
        }
        if (QFileInfo(d).isDir()) {
            EXPECT_EQ(filesIn(d), c.files);
        }
    }
}

// The notice is on the screen only: what is saved, captured or snapshotted is the same
// with it and without it; and it goes after its time.
TEST_F(FaultTest, TheNoticeLineIsNeverInAPicture)
{
    makeForm(dataDir(), true);
    const QImage before = form->composedScreen();
    form->noticeLine()->setDuration(60 * 1000);
    form->showNotice(QStringLiteral("采集的图片没有保存到文件夹“/tmp”：磁盘已满"));
    ASSERT_TRUE(form->noticeLine()->isVisible());
    ASSERT_FALSE(form->noticeLine()->geometry().isEmpty());
    EXPECT_TRUE(form->composedScreen() == before);
    const QRect area = form->noticeLine()->geometry().adjusted(-2, -2, 2, 2);
    form->Tool = ToolCapture;
    drag(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    ASSERT_EQ(form->Panels.size(), 1u);
    EXPECT_TRUE(form->Panels.back()->picture() == form->Background.copy(area.adjusted(0, 0, -1, -1)));
    form->noticeLine()->setDuration(20);
    form->showNotice(QStringLiteral("短"));
    EXPECT_TRUE(waitUntil([this] { return !form->noticeLine()->isVisible(); }));
}

// The secondary button on a panel that covers the whole screen opens the menu at the
// pointer; without it nothing of the overlay could be reached with the mouse.
TEST_F(FaultTest, TheSecondaryButtonOnAFullScreenPanelOpensTheMenu)
{
    const QSize screen = screenSize();
    form->Tool = ToolCapture;
    drag(0, 0, screen.width(), screen.height());
    ASSERT_EQ(form->Panels.size(), 1u);
    PicturePanel *panel = form->Panels.back();
    ASSERT_EQ(panel->geometry(), QRect(QPoint(0, 0), screen - QSize(1, 1)));
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 300, 200, panel);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    EXPECT_EQ(form->PopupMenu1->pos(), panel->mapToGlobal(QPoint(300, 200)));
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 300, 200, panel);
    EXPECT_EQ(panel->geometry(), QRect(QPoint(0, 0), screen - QSize(1, 1)));
    form->PopupMenu1->hide();
}

// The name an open dialog hands back is the file played: the default extension is
// added only when the name as chosen does not exist.
TEST_F(FaultTest, TheOpenDialogsAnswerIsTheFileItNames)
{
    writeFile(dataDir() + "notes", "notes");
    writeFile(dataDir() + "notes.txt", "notes.txt");
    writeFile(dataDir() + "lesson", "lesson");
    struct Case {
        const char *chosen;
        const char *opened;
    };
    const Case cases[] = {
        {"notes", "notes"},           // an extension-less file beside a .txt one
        {"lesson", "lesson"},         // an extension-less file alone
        {"missing", "missing.txt"},   // a name typed for a file that has the extension
        {"notes.txt", "notes.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(openedFileName(dataDir() + c.chosen, QStringLiteral("txt")), dataDir() + c.opened) << c.chosen;
}

// UTF-16 lists with their byte-order mark play exactly as the same list in UTF-8.
TEST_F(FaultTest, UnicodeTextListsPlayAsTheirText)
{
    const QString text = QStringLiteral("光合作用,叶绿体\r\n\"蒸腾作用,水分\"\r\n𠀀 第三行\r\n");
    const auto play = [this](const QByteArray &bytes) {
        const QString path = dataDir() + "list.txt";
        writeFile(path, bytes);
        form->menuAction("N4")->trigger();
        dialogs.openNames = {path};
        dialogs.errorBoxes.clear();
        form->menuAction("N31")->trigger();
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
        return form->canvasImage().copy();
    };
    const QImage expected = play(text.toUtf8());
    ASSERT_NE(expected, form->Background);
    struct Case {
        const char *what;
        QStringConverter::Encoding encoding;
    };
    const Case cases[] = {{"UTF-16 LE", QStringConverter::Utf16LE}, {"UTF-16 BE", QStringConverter::Utf16BE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(play(encoded(text, c.encoding)) == expected);
    }
}

// Lines whose items are only blanks of any kind are never called: with five of them
// and one name, every roll call ends on the name.
TEST_F(FaultTest, BlankLookingLinesAreNeverCalled)
{
    struct Steps : RollCallClock {
        std::function<void()> next;
        void schedule(int, std::function<void()> fire) override { next = std::move(fire); }
        void cancel() override { next = nullptr; }
    };
    struct Fixed : RandomSource {
        explicit Fixed(std::size_t value) : k(value) {}
        std::size_t k;
        std::size_t below(std::size_t n) override { return std::min(k, n - 1); }
    };
    writeFile(dataDir() + "classdata/kq.txt",
              QStringLiteral("姓名\n　　\n\"\"\n,\n\u00a0\n\ufeff\n张三\n\u200b\n").toUtf8());
    for (std::size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        auto clock = std::make_unique<Steps>();
        Steps *steps = clock.get();
        form->setRollCall(std::make_unique<RollCall>(std::move(clock), std::make_unique<Fixed>(k)));
        form->N28Click();
        for (int i = 0; i < 100 && steps->next; ++i) {
            auto f = std::move(steps->next);
            steps->next = nullptr;
            f();
        }
        EXPECT_EQ(form->rollCall()->calledLine(), 6u);
    }
}

// A list that is a terminal (or a link to one) is refused at once, without waiting for
// its other end. If it were read, a helper ends the wait after a while, so the test
// fails instead of hanging.
TEST_F(FaultTest, AListThatIsADeviceIsRefusedAtOnce)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    const QString tty = QString::fromLocal8Bit(ptsname(master));
    const QString link = dataDir() + "list.txt";
    ASSERT_TRUE(QFile::link(tty, link));
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(3), [&] { return finished; }))
            close(master); // wakes a read on the other end
    });
    for (const QString &path : {tty, link}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.errorBoxes.clear();
        dialogs.openNames = {path};
        QElapsedTimer t;
        t.start();
        form->menuAction("N31")->trigger();
        // A read that blocked would last until the rescue at 3 s; a busy machine may
        // make a refusal slow, never that slow.
        EXPECT_LT(t.elapsed(), 2500);
        ASSERT_EQ(dialogs.errorBoxes.size(), 1);
        EXPECT_TRUE(dialogs.errorBoxes[0].contains(path)) << dialogs.errorBoxes[0].toStdString();
        EXPECT_TRUE(dialogs.errorBoxes[0].contains(QStringLiteral("不是普通文件"))) << dialogs.errorBoxes[0].toStdString();
        EXPECT_EQ(form->canvasImage(), form->Background);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    cv.notify_all();
    rescue.join();
    close(master);
}

// A read that takes long (a slow share) leaves the window working: after a moment the
// teacher is told, the same command meanwhile is ignored, after the limit the read is
// given up with a message, and its result, when it finally comes, is dropped.
TEST_F(FaultTest, ASlowListNeverFreezesTheWindow)
{
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::atomic<int> reads{0};
    };
    auto gate = std::make_shared<Gate>();
    // The read is given up only after the checks of the waiting window below have run,
    // however busy the machine: they take far less than the two seconds.
    const ListReader::Timing timing{10, 60, 2000};
    const ListReader::Load slowLoad = [gate](const QString &path, ListFile::Lines &lines, QString &message) {
        ++gate->reads;
        std::unique_lock<std::mutex> lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->open; });
        return ListFile::load(path, lines, message);
    };
    const QString path = dataDir() + "slow.txt";
    writeFile(path, "一,二\n三\n");

    struct Case {
        const char *what;
        const char *item;
    };
    const Case cases[] = {{"play file", "N31"}, {"play key points", "N30"}, {"roll call", "N28"}};
    writeFile(dataDir() + "classdata/import.txt", "一,二\n三\n");
    writeFile(dataDir() + "classdata/kq.txt", "姓名\n张三\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeForm(dataDir());
        ListReader &r = form->listReader();
        r.timing = timing;
        r.load = slowLoad;
        form->noticeLine()->setDuration(60 * 1000);
        dialogs.errorBoxes.clear();
        dialogs.filters.clear();
        dialogs.openNames = {path, path};
        gate->reads = 0;
        QElapsedTimer t;
        t.start();
        form->menuAction(c.item)->trigger();
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_TRUE(r.pending(QString::fromLatin1(c.item)));
        // The window goes on: a stroke draws while the read waits.
        EXPECT_TRUE(strokeDraws(600));
        EXPECT_TRUE(waitUntil([this] { return !form->noticeLine()->isHidden(); }));
        EXPECT_TRUE(form->noticeLine()->text().contains(QStringLiteral("正在读取")));
        // The same command again is ignored: no second dialog, no second read.
        const int asked = dialogs.filters.size();
        form->menuAction(c.item)->trigger();
        EXPECT_EQ(dialogs.filters.size(), asked);
        EXPECT_EQ(gate->reads.load(), 1);
        // Given up with a message naming the file.
        ASSERT_TRUE(waitUntil([this] { return !dialogs.errorBoxes.isEmpty(); }, 10000));
        ASSERT_EQ(dialogs.errorBoxes.size(), 1);
        EXPECT_TRUE(dialogs.errorBoxes[0].contains(QStringLiteral("已放弃"))) << dialogs.errorBoxes[0].toStdString();
        EXPECT_FALSE(r.pending(QString::fromLatin1(c.item)));
        // The late result is dropped: nothing is played or called.
        const QImage after = form->canvasImage().copy();
        {
            std::lock_guard<std::mutex> lock(gate->m);
            gate->open = true;
        }
        gate->cv.notify_all();
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(dialogs.errorBoxes.size(), 1);
        EXPECT_EQ(dialogs.pagePrompts, 0);
        EXPECT_TRUE(form->canvasImage() == after);
        if (form->rollCall()) {
            EXPECT_EQ(form->rollCall()->calledLine(), RollCall::NoLine);
        }
        std::lock_guard<std::mutex> lock(gate->m);
        gate->open = false;
    }
    // A quick read still answers at once, without the event loop.
    makeForm(dataDir());
    dialogs.openNames = {path};
    form->menuAction("N31")->trigger();
    EXPECT_NE(form->canvasImage(), form->Background);
}

// A read set going in place (as the window fuzzer does) has answered when read returns,
// and its result is delivered once: the delivery queued from the job finds nothing.
TEST_F(FaultTest, AListReadInPlaceAnswersOnce)
{
    const QString path = dataDir() + "lesson.txt";
    writeFile(path, "一,二\n三\n");
    ListReader r;
    r.start = [](std::function<void()> job) { job(); };
    int answers = 0;
    ListReader::Result got;
    ASSERT_TRUE(r.read(QStringLiteral("N31"), path, [&](ListReader::Result result) {
        ++answers;
        got = std::move(result);
    }));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(r.pending(QStringLiteral("N31")));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got.result, ListFile::LoadResult::Ok);
    EXPECT_EQ(got.lines.size(), 2u);
}

} // namespace
