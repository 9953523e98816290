// The classroom commands on a real overlay: the presentation font, the key-point
// stamp, and both players with their messages, dialogs and failures.
#include "FormFixture.h"

#include "classroom/Classroom.h"
#include "classroom/ListFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Drives the classroom menu commands on an overlay form and checks the result by its pixels and by
// what the scripted dialogs recorded. SetUp builds the form over a temporary folder with an empty
// classdata directory, so a test writes its lesson file and queues its dialog answers before it
// triggers the command. The helpers then count exact colours in the bands where numbered rows are
// expected, or compare the whole canvas with a reference image.
class ClassroomTest : public FormTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata")));
        makeForm(data.path() + QLatin1Char('/'));
    }

    // The QFile closes as it goes out of scope, so the bytes are on disk before a caller hands the
    // path to the form. The open is checked with EXPECT because ASSERT only works in functions
    // returning void.
    QString writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = data.filePath(relative);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // GB18030 extends GBK, so ordinary Chinese text gets the same bytes in both.
    static QByteArray gbk(const QString &text) { return QStringEncoder("GB18030").encode(text); }

    // Counts the pixels of one colour in a rectangle of the canvas.
    int count(const QRect &r, TColor c) const
    {
        const QRgb want = toRgb32(c);
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // in both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += pixel(x, y) == want;
        return n;
    }
    bool allWhite(const QRect &r) const { return count(r, clWhite) == r.width() * r.height(); }

    // The band of row n at the start font (step 38): number column and item column.
    static QRect numberCell(int n, int step = 38) { return QRect(5, n * step, 3 * step - 5, step); }
    // Starts where numberCell stops: at step 38 the number column covers x 5 to 113 and the items
    // begin at 114, so no pixel is counted in both.
    static QRect itemCell(int n, int step = 38) { return QRect(3 * step, n * step, 600, step); }

    QTemporaryDir data;
};

TEST_F(ClassroomTest, FontSettingsKeepOnlyAConfirmedChoice)
{
    // Copied by value, so it still holds the old settings after the command has run.
    const FontChoice start = form->FontDialog1;
    EXPECT_EQ(start.Name, QStringLiteral("黑体"));
    EXPECT_EQ(start.Size, 28);
    EXPECT_EQ(start.Color, clRed);
    EXPECT_EQ(start.Style, 0);

    // An empty optional plays the cancelled dialog.
    dialogs.fonts.push_back(std::nullopt);
    form->N33Click();
    EXPECT_EQ(form->FontDialog1.Name, start.Name);
    EXPECT_EQ(form->FontDialog1.Size, start.Size);

    dialogs.fonts.push_back(FontChoice{QStringLiteral("宋体"), 16, clBlue, fsBold});
    form->N33Click();
    EXPECT_EQ(form->FontDialog1.Name, QStringLiteral("宋体"));
    EXPECT_EQ(form->FontDialog1.Size, 16);
    EXPECT_EQ(form->FontDialog1.Color, clBlue);
    EXPECT_EQ(form->FontDialog1.Style, fsBold);
}

// The stamp from the menu lands where the menu was opened, in the presentation
// font's name, colour and size but the canvas's own style.
TEST_F(ClassroomTest, StampWritesKeyPointWhereTheMenuWasOpened)
{
    struct Case { TBrushStyle brush; FontChoice font; };
    // The first font is copied here, before the loop replaces the form it came from.
    const Case cases[] = {
        {bsSolid, form->FontDialog1},
        {bsClear, FontChoice{QStringLiteral("宋体"), 14, clBlue, fsBold | fsItalic}},
    };
    for (const Case &c : cases) {
        // A new form for each case, so the previous stamp is not on the canvas being compared.
        makeForm(data.path() + QLatin1Char('/'));
        form->FontDialog1 = c.font;
        form->canvas().Brush.SetStyle(c.brush);
        move(300, 200, Qt::NoButton);
        press(300, 200, Qt::RightButton);
        release(300, 200, Qt::RightButton);
        form->menuAction("N27")->trigger();
        form->PopupMenu1->close();

        // The reference font's style is left unset, so the bold italic case matches only if the
        // stamp ignores the chosen style.
        QImage expected = form->Background.copy();
        RasterCanvas reference(&expected);
        reference.Brush.SetStyle(c.brush);
        reference.Font.Name = c.font.Name;
        reference.Font.Size = c.font.Size;
        reference.Font.Color = c.font.Color;
        reference.TextOut(300, 200, QStringLiteral("重点"));
        EXPECT_EQ(form->canvasImage(), expected) << c.font.Name.toStdString();
        EXPECT_EQ(form->canvas().Font.Style, 0);
        EXPECT_EQ(form->canvas().Font.Charset, GB2312_CHARSET);
        // The image comparison would also pass if both sides had drawn nothing; this proves that
        // ink is there.
        EXPECT_GT(count(QRect(300, 200, 2 * c.font.Size, 2 * c.font.Size), c.font.Color), 20);
        EXPECT_EQ(pixel(298, 210), bg(298, 210));
    }
}

TEST_F(ClassroomTest, KeyPointsPlayAGbkLessonFileInThePresentationColour)
{
    // The comma splits the first line into two items and the blank line gives none, so three rows
    // are expected.
    writeFile(QStringLiteral("classdata/import.txt"), gbk(QStringLiteral("第一课,光合作用\r\n\r\n叶绿体\r\n")));
    form->FontDialog1.Color = 0x008000; // green items
    form->menuAction("N30")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(',').toStdString();
    for (int row = 0; row < 3; ++row) {
        EXPECT_GT(count(numberCell(row), clBlue), 10) << row;
        EXPECT_GT(count(itemCell(row), 0x008000), 20) << row;
        // Counts can't be negative, so a zero sum means that neither colour strayed into the
        // other's column.
        EXPECT_EQ(count(itemCell(row), clBlue) + count(numberCell(row), 0x008000), 0) << row;
    }
    EXPECT_TRUE(allWhite(QRect(0, 3 * 38 + 4, 800, 300))); // glyphs may dip a pixel into the next row
    // The far corner shows that the white fill covers the whole window, not just the rows.
    EXPECT_TRUE(allWhite(QRect(form->width() - 50, form->height() - 50, 50, 50)));
}

TEST_F(ClassroomTest, KeyPointsWithoutALessonFileSayTheDataIsMissing)
{
    form->N30Click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("展播数据还未建立！")});
    EXPECT_TRUE(allWhite(QRect(0, 0, 400, 200)));
    // The font is set up even though there is nothing to play.
    EXPECT_EQ(form->canvas().Font.Size, 28);
    EXPECT_EQ(form->canvas().Font.Charset, GB2312_CHARSET);
}

TEST_F(ClassroomTest, UnreadableLessonFileIsReportedByName)
{
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata/import.txt")));
    form->N30Click();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1);
    EXPECT_TRUE(dialogs.errorBoxes[0].contains(QStringLiteral("classdata/import.txt")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(allWhite(QRect(0, 0, 400, 200))); // reported after the white fill
}

TEST_F(ClassroomTest, PlayFileAsksForATextFileAndShowsItsItemsInRed)
{
    // The byte order mark must not become an item: the space and the line end give exactly three.
    const QString path = writeFile(QStringLiteral("list.txt"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("甲 乙\n丙").toUtf8());
    dialogs.openNames.push_back(path);
    form->N31Click();
    EXPECT_EQ(dialogs.filters, QStringList{QStringLiteral("文本文件|*.txt|txt")});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    for (int row = 0; row < 3; ++row) {
        EXPECT_GT(count(numberCell(row), clBlue), 10) << row;
        EXPECT_GT(count(itemCell(row), clRed), 20) << row;
    }
    EXPECT_TRUE(allWhite(QRect(0, 3 * 38 + 4, 800, 300)));
}

TEST_F(ClassroomTest, PlayFileLeavesTheScreenAloneWhenNothingIsPlayed)
{
    // One byte over the limit, the smallest size that is refused.
    const QString huge = writeFile(QStringLiteral("huge.txt"), QByteArray(ListFile::MaxBytes + 1, 'x'));
    const QString folder = data.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case { QString chosen; QString message; QString errorNaming; };
    const Case cases[] = {
        {QString(), QStringLiteral("没有选定展播文件！"), QString()}, // cancelled
        {huge, QString(), huge},
        {folder, QString(), folder},
        {data.filePath(QStringLiteral("gone.txt")), QString(), data.filePath(QStringLiteral("gone.txt"))},
    };
    // The cases share one form, so anything drawn by one would also fail those after it.
    for (const Case &c : cases) {
        dialogs.messages.clear();
        dialogs.errorBoxes.clear();
        dialogs.openNames.push_back(c.chosen);
        form->N31Click();
        EXPECT_EQ(form->canvasImage(), form->Background) << c.chosen.toStdString();
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.errorNaming.isEmpty()) {
            EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
        } else {
            // Must be fatal, because the next line indexes the list.
            ASSERT_EQ(dialogs.errorBoxes.size(), 1);
            EXPECT_TRUE(dialogs.errorBoxes[0].contains(c.errorNaming)) << dialogs.errorBoxes[0].toStdString();
        }
    }
}

TEST_F(ClassroomTest, EscAtNextScreenKeepsTheCurrentPage)
{
    QByteArray text;
    for (int i = 1; i <= 30; ++i)
        text += "line" + QByteArray::number(i) + "\n";
    dialogs.openNames.push_back(writeFile(QStringLiteral("long.txt"), text));
    // Answers the page prompt with Esc, so the remaining 11 of the 30 lines are never drawn.
    dialogs.pageAnswers.push_back(false);
    form->N31Click();
    EXPECT_EQ(dialogs.pagePrompts, 1);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("下一屏")});
    EXPECT_GT(count(itemCell(18), clRed), 20); // the 19th row of the first page is still there
}

TEST_F(ClassroomTest, OkAtNextScreenStartsAFreshPage)
{
    QByteArray text;
    for (int i = 1; i <= 21; ++i)
        text += "line" + QByteArray::number(i) + "\n";
    // No page answer is queued, and the player goes on as if OK was pressed. A page holds 19 rows,
    // so 21 lines need one prompt and leave two rows on the second page.
    dialogs.openNames.push_back(writeFile(QStringLiteral("long.txt"), text));
    form->N31Click();
    EXPECT_EQ(dialogs.pagePrompts, 1);
    EXPECT_GT(count(itemCell(0), clRed), 20);
    EXPECT_GT(count(itemCell(1), clRed), 20);
    EXPECT_TRUE(allWhite(QRect(0, 2 * 38 + 4, 800, 600))); // rows 20 and 21 only
}

TEST_F(ClassroomTest, BinaryAndBrokenFilesStillPlay)
{
    QByteArray junk;
    // 131 is odd, so 256 steps in a row go through every byte value, NUL and line ends included,
    // and the junk is the same on each run.
    for (int i = 0; i < 5000; ++i)
        junk += char((i * 131 + 7) % 256);
    // The explicit lengths matter: without one, the array would end at the first NUL.
    const QByteArray cases[] = {
        junk,
        QByteArray("\xD5\xC5\xD5,\xFF\xFE\x00\x00 end", 12),      // broken GBK with NULs
        QByteArray("\xE4\xB8\xAD\xE4\xB8", 5),                     // UTF-8 cut short
        QByteArray(200000, 'w'),                                   // one long line, no line end
        QByteArray(),
    };
    for (const QByteArray &bytes : cases) {
        // Opening with WriteOnly truncates, so the one file name can serve every case.
        dialogs.openNames.push_back(writeFile(QStringLiteral("odd.txt"), bytes));
        form->N31Click();
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    }
}

} // namespace
