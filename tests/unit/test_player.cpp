// The player's page layout on the recording canvas: row positions, numbers, colours,
// page breaks and how an interrupted line continues.
#include "classroom/Player.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Plays short texts onto a RecordingCanvas and compares its log of drawing calls, entry by entry,
// with the expected layout. text and row write entries in the canvas's own format; Play runs
// Player::PlayLines with scripted answers and puts a mark for each prompt into the same log, so
// the order of drawing, asking and clearing can be checked as well. With the default step of 38 a
// page holds 19 rows, and many of the numbers below follow from that. BeginPage and VisiblePart
// are called directly.
const FontChoice kStartFont{QStringLiteral("黑体"), 28, clRed, 0};

// Has to match the canvas's format to the letter, since logs are compared as strings. The colour
// is padded to six hex digits, so 0x00FF00 prints as 00FF00; with the terminator that takes 7 of
// the 8 chars.
std::string text(int x, int y, const std::string &s, TColor c)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", unsigned(c));
    return "TextOut(" + std::to_string(x) + "," + std::to_string(y) + ",\"" + s + "\"," + colour + ")";
}

// One row as the recording canvas logs it: the number in blue, the item in red.
std::vector<std::string> row(int y, int number, const std::string &item, int step = 38)
{
    // The number stands at x 5 and the item three steps in: 114 for a step of 38. The item is red
    // here, so a test with another colour builds its entries with text.
    return {text(5, y, std::to_string(number), clBlue), text(3 * step, y, item, clRed)};
}

const std::string kWhitePage = "FillRect(0,0,1920,1080,FFFFFF)";
const std::string kPrompt = "<prompt>";

// One play and what it left behind. Set answers before run. The log is not cleared by run, so each
// case takes a fresh Play.
struct Play {
    RecordingCanvas canvas;
    std::vector<bool> answers; // page prompt answers, OK when they run out
    bool finished = false;

    Play &run(const QString &text, int step = 38, TColor itemColor = clRed)
    {
        // Starts at 0 in each run, so the answers are read from the front again.
        std::size_t asked = 0;
        finished = Player::PlayLines(canvas, ListFile::Lines(text), step, itemColor, [&] {
            // The prompt draws nothing here, so this mark is what shows its place among the
            // drawing calls.
            canvas.log.push_back(kPrompt);
            return asked < answers.size() ? bool(answers[asked++]) : true;
        });
        return *this;
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test. Fills and
    // prompts drop out, leaving two entries for each row drawn, the number and then the item.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const std::string &l : canvas.log)
            if (l.rfind("TextOut", 0) == 0)
                out.push_back(l);
        return out;
    }
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Starting at 1 makes the number in each item equal to its line number. The last line end adds no
// line, so the text has exactly n lines.
QString oneItemLines(int n, int from = 1)
{
    QString s;
    for (int i = from; i < from + n; ++i)
        s += QStringLiteral("item%1\n").arg(i);
    return s;
}

TEST(PlayerPage, BeginsWithAWhitePageInThePresentationFont)
{
    RecordingCanvas canvas;
    // The canvas starts with settings unlike those a page needs, so the checks below cannot pass
    // on leftovers. Italic is the exception: it must survive, although the font passed in asks for
    // bold.
    canvas.Brush.SetStyle(bsClear);
    canvas.Pen.Color = clBlue;
    canvas.Font.Style = fsItalic;
    const FontChoice font{QStringLiteral("楷体"), 20, 0x00FF00, fsBold};
    // The result is the step between rows, the font size plus 10; size 28 gives the 38 used
    // elsewhere.
    EXPECT_EQ(Player::BeginPage(canvas, font), 30);
    EXPECT_EQ(canvas.log, std::vector<std::string>{kWhitePage});
    EXPECT_EQ(canvas.Brush.Style(), bsSolid);
    EXPECT_EQ(canvas.Brush.Color(), clWhite);
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Font.Name, QStringLiteral("楷体"));
    EXPECT_EQ(canvas.Font.Size, 20);
    EXPECT_EQ(canvas.Font.Color, TColor(0x00FF00));
    EXPECT_EQ(canvas.Font.Charset, GB2312_CHARSET);
    EXPECT_EQ(canvas.Font.Style, fsItalic); // the canvas keeps its own style
}

TEST(PlayerLayout, RowsNumbersAndColours)
{
    struct Case { const char *what; QString text; std::vector<std::string> expected; };
    // A line without items takes a number but no row. In "a\n\nb" the b therefore stands directly
    // under a, at y 38, with number 3. An empty item between commas does take a row, with its
    // number and an empty text.
    const Case cases[] = {
        {"two items then one", QStringLiteral("甲,乙\n丙"),
         concat({row(0, 1, "甲"), row(38, 1, "乙"), row(76, 2, "丙")})},
        {"an empty line uses up its number", QStringLiteral("a\n\nb"),
         concat({row(0, 1, "a"), row(38, 3, "b")})},
        {"a line of blanks too", QStringLiteral("a\r\n  \t\r\nb"),
         concat({row(0, 1, "a"), row(38, 3, "b")})},
        {"empty items get rows", QStringLiteral("a,,b,"),
         concat({row(0, 1, "a"), row(38, 1, ""), row(76, 1, "b"), row(114, 1, "")})},
        {"nothing to play", QString(), {}},
    };
    for (const Case &c : cases) {
        Play p;
        p.run(c.text);
        EXPECT_EQ(p.texts(), c.expected) << c.what;
        EXPECT_TRUE(p.finished) << c.what;
    }
}

TEST(PlayerLayout, ItemsUseTheItemColourAndStep)
{
    // Three steps of 22 put the item at x 66. The number keeps its place and its blue whatever the
    // item's colour.
    Play p;
    p.run(QStringLiteral("x"), 22, clWhite);
    EXPECT_EQ(p.texts(), (std::vector<std::string>{text(5, 0, "1", clBlue), text(66, 0, "x", clWhite)}));
}

// How many rows a page holds before the prompt: rows while y < 700.
TEST(PlayerLayout, PageHoldsRowsWhileYIsBelow700)
{
    struct Case { int size; int rows; };
    // Rows stand at 0, step, 2 * step and so on. Size 28 gives step 38: row 19 is at 18 * 38 =
    // 684, row 20 would be at 722, so 19 fit. Size 680 gives 690, still below 700, so 2 fit; size
    // 700 gives 710 and only the first row fits.
    const Case cases[] = {{28, 19}, {12, 32}, {8, 39}, {60, 10}, {680, 2}, {700, 1}};
    for (const Case &c : cases) {
        const int step = c.size + 10;
        // A page that is exactly full must not ask; the prompt waits for a row that has no room.
        Play full;
        full.run(oneItemLines(c.rows), step);
        EXPECT_EQ(full.canvas.log.size(), std::size_t(2 * c.rows)) << c.size;
        EXPECT_EQ(std::count(full.canvas.log.begin(), full.canvas.log.end(), kPrompt), 0) << c.size;

        Play over;
        over.run(oneItemLines(c.rows + 1), step);
        const std::vector<std::string> &log = over.canvas.log;
        // The four extra entries are the prompt, the white page, and the number and item of the
        // one row on the new page.
        ASSERT_EQ(log.size(), std::size_t(2 * c.rows + 4)) << c.size;
        EXPECT_EQ(log[2 * c.rows], kPrompt);
        EXPECT_EQ(log[2 * c.rows + 1], kWhitePage);
        EXPECT_EQ(log[2 * c.rows + 2], text(5, 0, std::to_string(c.rows + 1), clBlue));
    }
}

TEST(PlayerLayout, EmptyLinesAtTheEndOfAFullPageBringNoPrompt)
{
    Play p;
    // Nineteen rows fill the page. The three lines after them take numbers but need no row, so no
    // page has to be turned for them.
    p.run(oneItemLines(19) + QStringLiteral("\n\n  \n"));
    EXPECT_EQ(std::count(p.canvas.log.begin(), p.canvas.log.end(), kPrompt), 0);
}

TEST(PlayerLayout, InterruptedLineGoesOnUnderItsOwnNumber)
{
    // Rows 1 to 18 hold lines 1 to 18; line 19 has three items, so its second item
    // meets the end of the page.
    Play p;
    p.run(oneItemLines(18) + QStringLiteral("x,y,z\nlast"));
    std::vector<std::string> expected;
    for (int i = 1; i <= 18; ++i) {
        const auto r = row(38 * (i - 1), i, "item" + std::to_string(i));
        expected.insert(expected.end(), r.begin(), r.end());
    }
    for (const std::string &s : row(684, 19, "x"))
        expected.push_back(s);
    expected.push_back(kPrompt);
    expected.push_back(kWhitePage);
    // y and z go on from the top of the new page under number 19, and the next line takes 20, so a
    // page turn uses up no number.
    for (const auto &r : {row(0, 19, "y"), row(38, 19, "z"), row(76, 20, "last")})
        expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(p.canvas.log, expected);
    EXPECT_TRUE(p.finished);
}

TEST(PlayerLayout, LongFilesTurnManyPagesAndPlayEachRowOnce)
{
    Play p;
    p.run(oneItemLines(100));
    // The breaks come after rows 19, 38, 57, 76 and 95.
    EXPECT_EQ(std::count(p.canvas.log.begin(), p.canvas.log.end(), kPrompt), 5); // 19 * 5 = 95 < 100
    const auto texts = p.texts();
    ASSERT_EQ(texts.size(), 200u);
    // Each row left two entries, so index 190 is the number of row 96, which opens the sixth page.
    // Row 100 is the fifth row there, at y 4 * 38 = 152.
    EXPECT_EQ(texts[2 * 95], text(5, 0, "96", clBlue));
    EXPECT_EQ(texts.back(), text(114, 4 * 38, "item100", clRed));
}

TEST(PlayerLayout, EscAtThePromptEndsThePlayOnTheCurrentPage)
{
    struct Case { std::vector<bool> answers; int prompts; int rowsDrawn; };
    // Fifty rows break after 19 and after 38. A first answer of false stops the play at 19 rows
    // and a second one at 38; of three OKs the last is not asked for.
    const Case cases[] = {
        {{false}, 1, 19},
        {{true, false}, 2, 38},
        {{true, true, true}, 2, 50}, // OK to the end
    };
    for (const Case &c : cases) {
        Play p;
        p.answers = c.answers;
        p.run(oneItemLines(50));
        const auto &log = p.canvas.log;
        EXPECT_EQ(std::count(log.begin(), log.end(), kPrompt), c.prompts);
        EXPECT_EQ(p.texts().size(), std::size_t(2 * c.rowsDrawn));
        EXPECT_EQ(p.finished, c.rowsDrawn == 50);
        if (!p.finished) {
            EXPECT_EQ(log.back(), kPrompt); // nothing cleared or drawn after the Esc
        }
    }
}

TEST(PlayerLayout, OnlyTheVisiblePartOfAHugeItemIsDrawn)
{
    RecordingCanvas canvas; // 1920 wide
    const QString huge(1 << 20, QChar(u'好'));
    // As many UTF-16 units are kept as the canvas is pixels wide, here 1920 out of 1,048,576.
    EXPECT_EQ(Player::VisiblePart(huge, canvas).size(), 1920);
    EXPECT_EQ(Player::VisiblePart(QStringLiteral("short"), canvas), QStringLiteral("short"));
    // A character outside the basic plane is never cut in half.
    QString pairs;
    // U+2000B takes two UTF-16 units, so the string has 4000 and must be cut. An even length that
    // does not end in a high surrogate means the cut fell between two pairs.
    for (int i = 0; i < 2000; ++i)
        pairs += QString::fromUcs4(U"\U0002000B", 1);
    const QString cut = Player::VisiblePart(pairs, canvas);
    EXPECT_EQ(cut.size() % 2, 0);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    canvas.clip = {0, 0, 10, 10};
    EXPECT_EQ(Player::VisiblePart(huge, canvas).size(), 256); // small canvases still get a useful run
}

} // namespace
