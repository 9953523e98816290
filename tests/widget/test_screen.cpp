// The whole-screen commands on a real overlay: clear, the boards, saving the screen
// (including the failures that must never damage an earlier file) and About.
#include "FormFixture.h"

#include "app/ScreenCommands.h"
#include "resources/Icons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the whole-screen menu commands on a real form and checks what they leave behind: canvas
// pixels, tool and pen state, text boxes, files on disk and the dialogs shown. A test queues its
// answers (colours, file names) in the scripted dialogs, triggers a menu item by name, then reads
// the form's public state. Saves that must hit a file size limit run in a forked child, which
// reports its error boxes through a pipe. The About layout is first compared with hand-computed
// coordinates on a recording canvas, then looked for as pixels on the overlay.
class ScreenTest : public FormTest {
protected:
    void choose(const char *item) { form->menuAction(item)->trigger(); }

    // True when every pixel of the rectangle has the colour.
    bool allOf(const QImage &img, const QRect &r, QRgb colour) const
    {
        // QRect's bottom() and right() are inclusive, hence <=: a rectangle at y 0 with height 90
        // covers rows 0 to 89. An empty rectangle yields true, because the loops never run.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixel(x, y) != colour)
                    return false;
        return true;
    }

    QRect everything() const { return QRect(QPoint(0, 0), screenSize()); }

    // The names in a folder, sorted and comma-separated, hidden ones included.
    std::string filesIn(const QString &dir) const
    {
        // Hidden entries and folders are listed too, so a leftover temporary file with a dot name
        // would show up in the comparisons.
        return QDir(dir)
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
            .join(QLatin1Char(','))
            .toStdString();
    }

    // Googletest builds a new fixture for each test, so this folder starts empty and an exact
    // listing can be expected; it is removed with the fixture.
    QTemporaryDir tmp;
};

// ---- clear ----

TEST_F(ScreenTest, ClearBeforeAnyTextBoxRestoresThePictureAndResetsTheTools)
{
    // The case under test is clear with no text box ever placed, so the pointer must still be null
    // here.
    ASSERT_EQ(form->EditBox, nullptr);
    form->Tool = ToolRect;
    form->ShapeToolChosen = true;
    drag(50, 50, 400, 300); // a rectangle
    form->Tool = ToolPen;
    drag(60, 400, 500, 420); // and a stroke
    // Without this check, drags that drew nothing would let a clear that does nothing pass the
    // final comparison.
    ASSERT_NE(form->canvasImage(), form->Background);
    // The stroke left the pen selected; switching away from it makes the ToolPen check below prove
    // a reset.
    form->Tool = ToolArrow;

    choose("N4");
    EXPECT_FALSE(form->BoardMode);
    EXPECT_FALSE(form->ShapeToolChosen);
    EXPECT_EQ(form->Tool, ToolPen);
    // The dialog's colour, black until one is confirmed; the start-up blue is not restored.
    EXPECT_EQ(form->canvas().Pen.Color, clBlack);
    EXPECT_EQ(form->EditBox, nullptr);
    EXPECT_EQ(form->canvasImage(), form->Background);
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
}

TEST_F(ScreenTest, ClearEmptiesAndHidesEveryTextBoxAndUndoBringsThemBack)
{
    // A child widget counts as visible only when its parents are shown, so the isVisible() checks
    // after the undo need the form on screen.
    form->show();
    // The text tool is armed for each box, because one arming places one box. The QPointer turns
    // null if the widget is deleted, which lets the test tell a hidden box from a destroyed one.
    const auto place = [this](int x, int y, const QString &text) {
        form->N19Click();
        drag(x, y, x + 120, y + 30);
        form->EditBox->setText(text);
        return QPointer<QLineEdit>(form->EditBox);
    };
    const QPointer<QLineEdit> first = place(100, 100, QStringLiteral("作业"));
    // One box stays empty, so that undo has to give each box its own text and not the same text to
    // both.
    const QPointer<QLineEdit> second = place(100, 300, QString());
    ASSERT_TRUE(first && second);

    choose("N4");
    for (const QPointer<QLineEdit> &box : {first, second}) {
        // Clear must hide the box and keep the widget alive, because undo shows the same object
        // again.
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isHidden());
        EXPECT_EQ(box->text(), QString());
    }
    EXPECT_EQ(form->Shapes->Count(), 0);

    // The clear is one step: undo brings both boxes back, each with its own text.
    choose("Delete");
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->text(), QStringLiteral("作业"));
    EXPECT_EQ(second->text(), QString());
    EXPECT_EQ(form->Shapes->Count(), 2);
}

TEST_F(ScreenTest, ClearAfterABoardBringsThePictureBackWithTheDialogColour)
{
    // The dialog is answered once, and both rounds below rely on that colour: it must survive the
    // board's own ink as well as the first clear.
    dialogs.colors = {0x00AA00};
    choose("N5");
    for (const char *board : {"N15", "N20"}) {
        SCOPED_TRACE(board);
        choose(board);
        drag(100, 100, 300, 100);
        ASSERT_TRUE(form->BoardMode);
        choose("N4");
        EXPECT_FALSE(form->BoardMode);
        EXPECT_EQ(form->canvas().Pen.Color, 0x00AA00u);
        EXPECT_EQ(form->canvasImage(), form->Background);
    }
}

// ---- boards ----

TEST_F(ScreenTest, BoardsCoverTheWholeScreenAndSetThePen)
{
    struct Case {
        const char *item;
        TColor surface;
        TColor pen;
    };
    for (const Case c : {Case{"N15", clWhite, clBlack}, Case{"N20", clBlack, clWhite}}) {
        for (bool shapeChosen : {false, true}) {
            SCOPED_TRACE(std::string(c.item) + (shapeChosen ? " after a shape tool" : ""));
            // A new form for each case keeps the board, pen and brush of the previous one from
            // satisfying the checks.
            makeForm();
            drag(10, 10, 200, 200); // a stroke the board must cover
            // A clear brush paints no fill, so the board command has to set the solid style itself
            // before it can cover the stroke.
            form->canvas().Brush.SetStyle(bsClear);
            form->Tool = ToolEllipse;
            form->ShapeToolChosen = shapeChosen;

            choose(c.item);
            EXPECT_TRUE(form->BoardMode);
            EXPECT_EQ(form->Tool, ToolPen);
            // Unlike clear, a board leaves this flag as it was; running with both values shows
            // that it is kept and not set to a fixed one.
            EXPECT_EQ(form->ShapeToolChosen, shapeChosen);
            EXPECT_EQ(form->canvas().Pen.Color, c.pen);
            EXPECT_EQ(form->canvas().Brush.Color(), c.surface);
            EXPECT_EQ(form->canvas().Brush.Style(), bsSolid);
            EXPECT_TRUE(allOf(form->canvasImage(), everything(), toRgb32(c.surface)));

            // The next stroke shows in the board's ink.
            drag(300, 300, 400, 300);
            EXPECT_EQ(pixel(350, 300), toRgb32(c.pen));
            EXPECT_EQ(pixel(350, 310), toRgb32(c.surface));
        }
    }
}

TEST_F(ScreenTest, ALineOnTheWhiteboardLeavesTheBoardInPlace)
{
    choose("N15");
    drag(20, 500, 200, 500); // a freehand mark that a restore would wipe out
    choose("Line");
    drag(100, 100, 400, 100);
    ASSERT_FALSE(form->Pressed);
    EXPECT_TRUE(form->BoardMode);
    const QRgb white = toRgb32(clWhite), black = toRgb32(clBlack);
    EXPECT_EQ(pixel(250, 100), black);
    EXPECT_EQ(pixel(110, 500), black);
    // Nowhere is the start-up picture back.
    EXPECT_TRUE(allOf(form->canvasImage(), QRect(0, 0, screenSize().width(), 90), white));
    // With the check above, this covers rows 0 to 89 and 110 to 489 at full width. The gaps leave
    // room for the thickness of the line at y 100 and of the mark at y 500.
    EXPECT_TRUE(allOf(form->canvasImage(), QRect(0, 110, screenSize().width(), 380), white));
}

// ---- save ----

TEST_F(ScreenTest, SavingABoardWritesWhatTheScreenShows)
{
    choose("N15");
    drag(100, 100, 300, 250);
    // Black and white look the same with red and blue swapped; a red stroke makes a wrong channel
    // order in the file visible.
    form->canvas().Pen.Color = clRed;
    drag(50, 400, 450, 380);
    const QString name = tmp.filePath(QStringLiteral("board.bmp"));
    dialogs.saveNames = {name};

    choose("N12");
    // The recorded entry is the filter followed by the default extension. Comparing the joined
    // list also proves that the dialog was asked exactly once.
    EXPECT_EQ(dialogs.filters.join(QLatin1Char('\n')).toStdString(), "Bitmap images|*.bmp|PNG images|*.png|bmp");
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    QImage saved(name, "BMP");
    ASSERT_FALSE(saved.isNull());
    const QImage &canvas = form->canvasImage();
    ASSERT_EQ(saved.size(), canvas.size());
    // QImage equality takes the pixel format into account, so both sides are brought to RGB32 and
    // only the colours decide.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), canvas.convertToFormat(QImage::Format_RGB32));
    // Only the picture itself: no temporary file is left beside it.
    EXPECT_EQ(filesIn(tmp.path()), "board.bmp");
}

TEST_F(ScreenTest, SavedBitmapOpensInAnotherDecoder)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/identify")))
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    choose("N20");
    drag(100, 100, 300, 250);
    const QString name = tmp.filePath(QStringLiteral("shot.bmp"));
    dialogs.saveNames = {name};
    choose("N12");

    QProcess identify;
    identify.start(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), name});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().toStdString();
    // ImageMagick calls the classic Windows bitmap "BMP3".
    const QString info = QString::fromLatin1(identify.readAllStandardOutput()).trimmed();
    // The leading space joins the size to the format name, giving for example "BMP3 1024 768" on a
    // screen of that size, which is the shape of "%m %w %h".
    const QString size = QStringLiteral(" %1 %2").arg(screenSize().width()).arg(screenSize().height());
    EXPECT_TRUE(info == QStringLiteral("BMP") + size || info == QStringLiteral("BMP3") + size) << info.toStdString();

    // Its pixels as the other decoder reads them: a white stroke on black.
    QProcess convert;
    // Crops the single pixel (200, 175), the midpoint of the stroke from (100, 100) to (300, 250),
    // and prints it as text.
    convert.start(QStringLiteral("/usr/bin/convert"),
                  {name, QStringLiteral("-crop"), QStringLiteral("1x1+200+175"), QStringLiteral("txt:-")});
    // The pixel check applies only where convert runs and succeeds; the identify checks above do
    // not depend on it.
    if (convert.waitForFinished(30000) && convert.exitCode() == 0) {
        const QString txt = QString::fromLatin1(convert.readAllStandardOutput());
        EXPECT_TRUE(txt.contains(QStringLiteral("#FFFFFF"))) << txt.toStdString();
    }
}

TEST_F(ScreenTest, SavedPictureIncludesTextBoxes)
{
    form->show();
    // The box is created directly as a child of the form, which owns and deletes it; the text tool
    // is not involved.
    auto *box = new QLineEdit(QStringLiteral("WWWWWW"), form.get());
    box->setGeometry(200, 200, 160, 30);
    box->show();
    const QString name = tmp.filePath(QStringLiteral("with-text.bmp"));
    dialogs.saveNames = {name};
    choose("N12");
    const QImage saved = QImage(name, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved, form->composedScreen().convertToFormat(QImage::Format_RGB32));
    // Shows that the box really changes these pixels; otherwise the equality above would also hold
    // for a save that ignored text boxes.
    EXPECT_NE(saved.copy(200, 200, 160, 30), form->canvasImage().copy(200, 200, 160, 30));
}

TEST_F(ScreenTest, CancellingTheSaveDialogWritesAndShowsNothing)
{
    dialogs.saveNames = {QString()};
    choose("N12");
    // One recorded filter proves that the dialog was asked, so the missing file is due to the
    // cancel and not to a command that never ran.
    EXPECT_EQ(dialogs.filters.size(), 1);
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(filesIn(tmp.path()), "");
}

// Runs the save command in a child process whose files may grow to `limit` bytes
// (0: no limit) and returns the error boxes it showed, one per line; "crashed" if the
// child did not finish normally.
QString saveInChild(TForm1 &form, ScriptedDialogs &dialogs, rlim_t limit)
{
    // After the fork the child works on its own copy of memory, so the error boxes it collects can
    // reach the parent only through this pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Growing a file past the limit must fail the write, not kill the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are set, and in the child alone, so the test process
        // keeps its own. The limit concerns regular files; the report written to the pipe is not
        // affected.
        if (limit) {
            const rlimit rl{limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        form.N12Click();
        const QByteArray out = dialogs.errorBoxes.join(QLatin1Char('\n')).toUtf8();
        ssize_t done = 0;
        // write() may accept fewer bytes than offered, so the loop continues from where the last
        // call stopped.
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // Leaves without running exit handlers or static destructors, which belong to the test
        // process this child was copied from.
        _exit(0);
    }
    // The parent has to drop its write end before reading: while any write end is open, read()
    // never reports the end and the loop below would block.
    close(fds[1]);
    QByteArray got;
    char buf[512];
    ssize_t n;
    // The pipe is drained before waitpid(); waiting first could hang both sides if the child
    // filled the pipe.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, int(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("crashed");
    return QString::fromUtf8(got);
}

TEST_F(ScreenTest, FailedSavesShowTheErrorAndLoseNothing)
{
    // An earlier picture the teacher wants to keep.
    QByteArray earlier(200 * 1024, '\0');
    // Random bytes make a truncated, zero-filled or partly overwritten file differ from the
    // original.
    for (char &b : earlier)
        b = char(QRandomGenerator::global()->generate());

    struct Case {
        const char *what;
        const char *target;   // relative to the temporary folder
        bool existingFile;    // the target holds the earlier picture
        rlim_t fileSizeLimit; // 0: none
    };
    // The full disk is imitated by a 64 KiB file size limit, well below the 200 KiB of the earlier
    // picture; the other cases fail because of the path itself.
    const Case cases[] = {
        {"folder is a regular file", "notes.txt/shot.bmp", false, 0},
        {"folder under a regular file", "notes.txt/sub/shot.bmp", false, 0},
        {"disk full, new file", "new.bmp", false, 64 * 1024},
        {"disk full, earlier file", "earlier.bmp", true, 64 * 1024},
        {"target is a folder", "folder.bmp", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            // The inner block closes the file, so its contents are written out before the save
            // command meets it.
            QFile notes(dir.filePath(QStringLiteral("notes.txt")));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            notes.write("a regular file");
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
        const QString target = dir.filePath(QString::fromLatin1(c.target));
        if (c.existingFile) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(earlier), earlier.size());
        }
        // Taken after the set-up and before the save, so any name added or lost later comes from
        // the save.
        const std::string before = filesIn(dir.path());

        // The list grows from case to case, and a forked child would inherit and report the old
        // entries as well.
        dialogs.errorBoxes.clear();
        dialogs.saveNames = {target};
        QString shown;
        if (c.fileSizeLimit) {
            shown = saveInChild(*form, dialogs, c.fileSizeLimit);
            // The child used up the name only in its own copy; here it is still queued.
            dialogs.saveNames.clear();
        } else {
            choose("N12");
            shown = dialogs.errorBoxes.join(QLatin1Char('\n'));
        }
        // The message, and under it the system's reason.
        EXPECT_EQ(shown.section(QLatin1Char('\n'), 0, 0).toStdString(),
                  (QStringLiteral("Error: Error saving ") + target).toStdString());
        // Everything after the first line is the reason. Its wording depends on the system, so it
        // only has to be present.
        EXPECT_FALSE(shown.section(QLatin1Char('\n'), 1).trimmed().isEmpty()) << shown.toStdString();

        // Nothing new beside the target, and the earlier picture byte for byte.
        EXPECT_EQ(filesIn(dir.path()), before);
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.bmp"))).isDir());
        if (c.existingFile) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == earlier);
        } else {
            // Tests for a regular file and not for existence, because in the last case the target
            // name is taken by a folder.
            EXPECT_FALSE(QFileInfo(target).isFile());
        }
    }
}

TEST_F(ScreenTest, ASuccessfulSaveReplacesAnEarlierFile)
{
    const QString name = tmp.filePath(QStringLiteral("again.bmp"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are no bitmap, so the decode below succeeds only if the old content was
        // really replaced.
        f.write(QByteArray(5000, 'x'));
    }
    // Within the limit the child writes it whole.
    dialogs.saveNames = {name};
    // An empty result means no error box and a normal exit. It also shows that a save in a child
    // can succeed, so the failures under 64 KiB come from the limit.
    EXPECT_EQ(saveInChild(*form, dialogs, 64 * 1024 * 1024), QString());
    const QImage saved(name, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form->canvasImage());
    EXPECT_EQ(filesIn(tmp.path()), "again.bmp");
}

// ---- About ----

TEST(AboutLayout, FollowsTheLayoutArithmetic)
{
    struct Case {
        int W, H;
    };
    const QImage picture = Icons::aboutPicture();
    // The offsets 60 and 85 in the expected positions are the picture's own size.
    ASSERT_EQ(picture.size(), QSize(60, 85));
    for (const Case c : {Case{1024, 768}, Case{1025, 767}, Case{1366, 769}, Case{101, 51}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        RecordingCanvas canvas;
        canvas.Font.Style = fsBold | fsUnderline;
        ScreenCommands::DrawAbout(canvas, c.W, c.H, picture);

        // The recording canvas measures a text as characters x pixel height:
        // 27 pixels at 20 points, 13 at 10, 11 at 8.
        const int tw1 = int(ScreenCommands::aboutTitle().size()) * 27, th1 = 27;
        const int tw2 = int(ScreenCommands::aboutCredit().size()) * 13, th2 = 13;
        const int tw3 = int(ScreenCommands::aboutContact().size()) * 11;
        const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
        const auto text = [](const QString &s) { return "\"" + s.toStdString() + "\""; };
        // An even window with an odd text width tells W/2 - tw/2 from (W - tw)/2.
        ASSERT_TRUE(tw2 % 2 || tw3 % 2);
        const int cx = c.W / 2, cy = c.H / 2;
        // With the ten-character title tw1 is 270, so at 1024x768 the centre is (512, 384), the
        // picture goes to (437, 384) and the title to (377, 469). At width 101 the title starts at
        // 50 - 135 = -85: positions are not clamped. The whole log is compared, so order and extra
        // calls count too.
        const std::vector<std::string> want = {
            "Draw(" + at(cx - tw1 / 2 + 60, cy) + ",60x85)",
            "TextOut(" + at(cx - tw1 / 2, cy + 85) + "," + text(ScreenCommands::aboutTitle()) + ",0000FF)",
            "TextOut(" + at(cx - tw2 / 2, cy + th1 + 90) + "," + text(ScreenCommands::aboutCredit()) + ",FF0000)",
            "TextOut(" + at(cx - tw3 / 2, cy + th1 + th2 + 94) + "," + text(ScreenCommands::aboutContact()) +
                ",FF0000)",
        };
        EXPECT_EQ(canvas.log, want);
        EXPECT_EQ(canvas.Font.Name, QStringLiteral("宋体"));
        EXPECT_EQ(canvas.Font.Size, 8);
        EXPECT_EQ(canvas.Font.Charset, GB2312_CHARSET);
        EXPECT_EQ(canvas.Font.Style, int(fsBold)); // underline off, the rest kept
    }
}

TEST(AboutTexts, NameTheProjectItsTrackerAndTheRelease)
{
    EXPECT_EQ(ScreenCommands::aboutTitle(), QStringLiteral("Quorvel1.0"));
    EXPECT_TRUE(ScreenCommands::aboutCredit().contains(QStringLiteral("Quorvel")));
    EXPECT_TRUE(ScreenCommands::aboutContact().contains(QStringLiteral("问题跟踪")));
    EXPECT_TRUE(ScreenCommands::aboutContact().contains(QStringLiteral("2026年12月")));
}

TEST_F(ScreenTest, AboutDrawsOnTheOverlayOverWhatIsThere)
{
    choose("N15");
    form->Tool = ToolLine;
    choose("N26");
    const int W = form->width(), H = form->height();
    ASSERT_EQ(W, screenSize().width());
    // Real font metrics vary between machines, so the title is measured here with the font, size
    // and charset the drawn title is expected to use.
    RasterCanvas probe;
    probe.Font.Charset = GB2312_CHARSET;
    probe.Font.Name = QStringLiteral("黑体");
    probe.Font.Size = 20;
    QImage dummy(1, 1, QImage::Format_RGB32);
    probe.setTarget(&dummy);
    const int tw1 = probe.TextWidth(ScreenCommands::aboutTitle());
    const int th1 = probe.TextHeight(ScreenCommands::aboutTitle());

    // The picture sits at its place, pixel for pixel.
    const QImage picture = Icons::aboutPicture();
    EXPECT_EQ(form->canvasImage().copy(W / 2 - tw1 / 2 + 60, H / 2, 60, 85), picture);
    // The title is red on the board's white brush, right under the picture's top.
    const QRect title(W / 2 - tw1 / 2, H / 2 + 85, tw1, th1);
    // Counts pixels of exactly the title's red; a threshold, not an exact number, keeps the check
    // independent of the glyph shapes.
    int red = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            red += form->canvasImage().pixel(x, y) == toRgb32(clRed);
    EXPECT_GT(red, 50);
    // Blue text below, and nothing else changed.
    int blue = 0;
    // The 40 rows start where the credit line does and also take in the start of the contact line,
    // th2 + 4 pixels lower.
    for (int y = H / 2 + th1 + 90; y < H / 2 + th1 + 130; ++y)
        for (int x = 0; x < W; ++x)
        {
            const QColor px = form->canvasImage().pixelColor(x, y);
            // The bounds accept blended glyph edges, while the board's white fails on its red and
            // green.
            blue += px.blue() > 160 && px.red() < 100 && px.green() < 100;
        }
    EXPECT_GT(blue, 50);
    EXPECT_TRUE(allOf(form->canvasImage(), QRect(0, 0, W, H / 2), toRgb32(clWhite)));
    EXPECT_EQ(form->Tool, ToolLine);
    EXPECT_TRUE(form->BoardMode);
}

} // namespace
