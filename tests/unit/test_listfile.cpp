// List files: the comma-text split, decoding of UTF-8 and GBK files, line ends, and
// loading with its failures and size limit.
#include "classroom/ListFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <random>

namespace {

// Feeds ListFile fixed inputs stage by stage and compares what comes out: decode turns bytes into
// text, Lines cuts the text into lines, and splitItems or forEachItem cuts a line into items. The
// helpers below turn those results into plain string lists or one joined string, so that tables of
// expected values stay short. The ListLoad tests take the same path from real files in a temporary
// folder, and also check which paths load refuses and that a refusal leaves the caller's lines
// alone.
QStringList items(const QString &line)
{
    return ListFile::splitItems(line);
}

// Copies each line into a QString of its own, so that a whole file can be compared with a list
// literal in one step.
QStringList linesOf(const ListFile::Lines &lines)
{
    QStringList out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out << lines[i].toString();
    return out;
}

// GB18030 is a superset of GBK, so its encoder gives the GBK bytes for the characters used here.
// isValid is false when Qt has no converter of that name, and the test is then marked as failed.
QByteArray gbk(const QString &text)
{
    QStringEncoder enc("GB18030");
    EXPECT_TRUE(enc.isValid());
    return enc.encode(text);
}

// The bars make an empty item between two others visible: the items of "a,,b" come out as [a||b].
QString show(const QStringList &l)
{
    return QLatin1Char('[') + l.join(QStringLiteral("|")) + QLatin1Char(']');
}

TEST(CommaText, SplitsByTheRule)
{
    struct Case { QString line; QStringList expected; };
    // Two kinds of separator are pinned here. A comma closes an item even if that item is empty,
    // so "," gives two empty items; a run of blanks only parts text, so blanks alone give none.
    // Blanks beside a comma add nothing: "a , b" is a and b.
    const Case cases[] = {
        {QStringLiteral("a,b c"), {"a", "b", "c"}},
        {QStringLiteral("a,,b"), {"a", "", "b"}},
        {QStringLiteral("a,b,"), {"a", "b", ""}},
        {QStringLiteral("\"x, y\",z"), {"x, y", "z"}},
        {QString(), {}},
        {QStringLiteral("   \t "), {}},
        {QStringLiteral("\t\x01\x1f a"), {"a"}},                          // leading controls
        {QStringLiteral("\"say \"\"hi\"\"\""), {"say \"hi\""}},           // doubled quotes
        {QStringLiteral("\"\"\"\""), {"\""}},
        {QStringLiteral("\"open, to the end"), {"open, to the end"}},     // unterminated quote
        {QStringLiteral("\"\""), {""}},
        {QStringLiteral("a , b"), {"a", "b"}},                            // blanks around a comma
        {QStringLiteral("a ,"), {"a", ""}},
        {QStringLiteral(",a"), {"", "a"}},
        {QStringLiteral(","), {"", ""}},
        {QStringLiteral("a, ,b"), {"a", "", "b"}},
        {QStringLiteral("a,\t"), {"a"}},                                  // a blank after the last comma: no empty item
        {QStringLiteral("\"a\"b"), {"a", "b"}},                           // text after a closing quote is an item
        {QStringLiteral("a\"b\""), {"a\"b\""}},                           // quotes inside an item stay
        {QStringLiteral("张三 李四,王五"), {"张三", "李四", "王五"}},
        {QStringLiteral("1,\"欧阳 修远\""), {"1", "欧阳 修远"}},
        {QStringLiteral("a\u3000b"), {"a\u3000b"}},                       // an ideographic space is text
    };
    // The rows have no names, so the input line itself tells which one failed.
    for (const Case &c : cases)
        EXPECT_EQ(show(items(c.line)), show(c.expected)) << c.line.toStdString();
}

TEST(CommaText, NulIsTextNotASeparator)
{
    // The length is given because the text holds a NUL: a, NUL, b, space and c are 5 characters,
    // and a search for the terminator would stop after the a.
    const QString line(QStringLiteral("a\0b c").data(), 5);
    const QStringList got = items(line);
    // An ASSERT, since the next lines index both items.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], QString(QStringLiteral("a\0b").data(), 3));
    EXPECT_EQ(got[1], QStringLiteral("c"));
}

TEST(CommaText, HasItemsAgreesWithTheSplit)
{
    // One line from each border: nothing, only blanks and controls, text after a blank, a comma
    // that gives empty items, an empty quoted item, a NUL and an ideographic space. hasItems has
    // to be true exactly where the split gives at least one item.
    for (const QString &line : {QString(), QStringLiteral(" \t\x01"), QStringLiteral(" a"), QStringLiteral(","),
                                QStringLiteral("\"\""), QString(QChar(0)), QStringLiteral("\u3000")})
        EXPECT_EQ(ListFile::hasItems(line), !items(line).isEmpty()) << line.toStdString();
}

TEST(ListDecode, GbkAndUtf8GiveTheSameItems)
{
    // The three line ends take turns: \r\n after the header, \n after row 1 and \r after row 2.
    // Row 2 also closes with a comma and so with an empty item, and the curly quotes of row 3 are
    // plain text that stays in the item.
    const QString text = QStringLiteral("学号,姓名\r\n1,张小明 \"欧阳,修远\"\n2,李华,\r3,“引号”");
    // The third form begins with the UTF-8 byte-order mark. Were it left in the text, the first
    // item would start with U+FEFF and no longer equal 学号.
    const QByteArray forms[] = {gbk(text), text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()};
    std::vector<QStringList> results;
    for (const QByteArray &bytes : forms) {
        const ListFile::Lines lines(ListFile::decode(bytes));
        QStringList all;
        // Each line becomes one joined string. The bars keep the comma inside 欧阳,修远 apart from the
        // commas that separated items.
        for (std::size_t i = 0; i < lines.size(); ++i)
            all << show(ListFile::splitItems(lines[i]));
        results.push_back(all);
    }
    const QStringList expected = {"[学号|姓名]", "[1|张小明|欧阳,修远]", "[2|李华|]", "[3|“引号”]"};
    for (const QStringList &r : results)
        EXPECT_EQ(r, expected);
}

TEST(ListDecode, ChoosesTheEncodingAndReplacesWhatCannotBeRead)
{
    const QString fffd(QChar(0xFFFD));
    struct Case { const char *what; QByteArray bytes; QString expected; };
    // E5 BC begins a three-byte UTF-8 sequence that never ends, so it is not valid UTF-8, but as a
    // GBK pair it is the one character 寮. A lone D5 is a GBK lead byte without its second half and
    // becomes one U+FFFD. The literal with FF is broken before the b because a hex escape would
    // take that b as another digit.
    const Case cases[] = {
        {"ascii", QByteArray("a,b"), QStringLiteral("a,b")},
        {"utf-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF\xE5\xBC\xA0"), QStringLiteral("张")},
        {"gbk", QByteArray("\xD5\xC5\xC8\xFD"), QStringLiteral("张三")},
        {"gbk lead byte cut off at the end", QByteArray("\xD5\xC5\xD5"), QStringLiteral("张") + fffd},
        {"byte that is never valid", QByteArray("a\xFF" "b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"utf-8 cut off at the end is read as gbk", QByteArray("\xE5\xBC"), QStringLiteral("寮")},
        {"nul bytes are kept", QByteArray("a\0b", 3), QString(QStringLiteral("a\0b").data(), 3)},
        {"empty", QByteArray(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListFile::decode(c.bytes), c.expected) << c.what;
}

TEST(ListLines, EndAtCrLfLfOrCr)
{
    struct Case { QString text; QStringList expected; };
    // A line end closes a line and does not open another, so "a\n" is one line and "\n" is one
    // empty line. \r followed directly by \n counts once: "\r\r\n" is a lone \r and then a pair,
    // two empty lines. In the order \n\r they are two ends, which puts an empty line between a and
    // b.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {"a"}},
        {QStringLiteral("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {QStringLiteral("a\n"), {"a"}},
        {QStringLiteral("a\r\n"), {"a"}},
        {QStringLiteral("\n"), {""}},
        {QStringLiteral("a\n\nb"), {"a", "", "b"}},
        {QStringLiteral("\r\r\n"), {"", ""}},
        {QStringLiteral("a\n\rb"), {"a", "", "b"}},
        {QStringLiteral("\r\n\r\n"), {"", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(ListFile::Lines(c.text)), c.expected) << c.text.toStdString();
}

// Any bytes at all give lines and items without crashing; nothing read is lost
// silently either, since every byte ends up as a character or a replacement.
TEST(ListDecode, ArbitraryBytesAlwaysGiveText)
{
    // The seed is fixed, so a round that fails can be run again with the same bytes.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(int(rng() % 400), '\0');
        // Odd rounds draw from 0x5E = 94 values starting at A1, which is A1 to FE, so neighbouring
        // bytes tend to form GBK pairs. Even rounds take any byte. Lengths run from 0 to 399, so
        // an empty input is possible too.
        const bool textLike = round % 2;
        for (char &b : bytes)
            b = textLike ? char(0xA1 + rng() % 0x5E) : char(rng());
        if (textLike && !bytes.isEmpty())
            bytes[int(rng() % bytes.size())] = char(rng()); // one stray byte in GBK-like text
        const QString text = ListFile::decode(bytes);
        // Text may be empty only for empty input; a decoder that gave up on bad bytes and returned
        // nothing would fail here.
        EXPECT_EQ(text.isEmpty(), bytes.isEmpty());
        const ListFile::Lines lines(text);
        // Nothing is expected of the count. What is tested is that the walk over each line gets to
        // its end.
        std::size_t count = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
            ListFile::forEachItem(lines[i], [&count](const QString &) { ++count; });
        (void)count;
    }
}

TEST(ListDecode, OneVeryLongLineIsSplitQuickly)
{
    // 4 MB without a line end, and half a million items on one line. Splitting is
    // linear, so this finishes in a moment; a quadratic split would take minutes.
    QByteArray bytes;
    // 4 << 20 is 4,194,304 bytes. The loop adds four at a time, which divides that evenly, so the
    // text ends on a whole character.
    bytes.reserve(4 << 20);
    while (bytes.size() < (4 << 20))
        bytes += "\xD5\xC5\xC8\xFD";
    const ListFile::Lines lines(ListFile::decode(bytes));
    ASSERT_EQ(lines.size(), 1u);
    // Two characters for every four bytes make 2,097,152 of them, with no comma or blank among
    // them, hence a single item.
    EXPECT_EQ(ListFile::splitItems(lines[0]).size(), 1);
    // 1 << 19 is 524,288 repeats. The text ends in a blank, and a blank at the end adds no empty
    // item, so the count is exact.
    QByteArray spaced = QByteArray("ab ").repeated(1 << 19);
    const ListFile::Lines spacedLines(ListFile::decode(spaced));
    EXPECT_EQ(ListFile::splitItems(spacedLines[0]).size(), 1 << 19);
}

// gtest builds a new fixture for each test, so each has a folder of its own, which QTemporaryDir
// removes with its contents afterwards.
class ListLoad : public ::testing::Test {
protected:
    // Returns the full path, ready for load. The open is checked with EXPECT because ASSERT works
    // only in functions that return void. Leaving the function destroys f, which flushes and
    // closes the file before the caller reads it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ListLoad, ReadsAFile)
{
    const QString path = write(QStringLiteral("list.txt"), gbk(QStringLiteral("一,二\r\n三")));
    ListFile::Lines lines;
    QString message;
    ASSERT_EQ(ListFile::load(path, lines, message), ListFile::LoadResult::Ok);
    // load stops at lines: the comma is still inside the first one, and items are cut only by a
    // later split.
    EXPECT_EQ(linesOf(lines), (QStringList{"一,二", "三"}));
}

TEST_F(ListLoad, FailuresNameTheFile)
{
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    // The folder has the name of a text file and does exist, so looking for the path alone would
    // not turn it away.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = write(QStringLiteral("huge.txt"), QByteArray(ListFile::MaxBytes + 1, 'a'));
    // A named pipe nobody writes to would block the reader for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    // mkfifo gives 0 on success. encodeName turns the path into the bytes the file system uses.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case { QString path; ListFile::LoadResult expected; };
    const Case cases[] = {
        {missing, ListFile::LoadResult::Unreadable},
        {folder, ListFile::LoadResult::Unreadable},
        {pipe, ListFile::LoadResult::Unreadable},
        {huge, ListFile::LoadResult::TooLarge},
    };
    for (const Case &c : cases) {
        // Starts with one line of text, so that a load which cleared the lines before failing
        // would show as a count other than 1.
        ListFile::Lines lines(QStringLiteral("left alone"));
        QString message;
        EXPECT_EQ(ListFile::load(c.path, lines, message), c.expected) << c.path.toStdString();
        EXPECT_TRUE(message.contains(c.path)) << message.toStdString();
        EXPECT_EQ(lines.size(), 1u); // untouched on failure
    }
}

TEST_F(ListLoad, ExactlyTheLimitIsLoaded)
{
    // Line ends at index 99, 199 and so on make lines of 99 letters plus their end.
    QByteArray bytes(ListFile::MaxBytes, 'a');
    for (qsizetype i = 99; i < bytes.size(); i += 100)
        bytes[i] = '\n';
    const QString path = write(QStringLiteral("limit.txt"), bytes);
    ListFile::Lines lines;
    QString message;
    ASSERT_EQ(ListFile::load(path, lines, message), ListFile::LoadResult::Ok);
    // Each full hundred bytes closes one line, and the bytes left over form a last line without an
    // end; 250 bytes would give 2 + 1 = 3. The sum holds as long as MaxBytes is not a multiple of
    // 100.
    EXPECT_EQ(lines.size(), std::size_t(ListFile::MaxBytes / 100 + 1));
    EXPECT_EQ(lines[0].size(), 99);
}

// A device is refused as it is opened, before a byte is read: one that never ends
// would cost 16 MB of reading, a terminal would wait for its other end.
TEST_F(ListLoad, ADeviceIsRefusedWithoutReadingIt)
{
    if (!QFile::exists(QStringLiteral("/dev/zero")))
        GTEST_SKIP() << "no /dev/zero";
    ListFile::Lines lines;
    QString message;
    EXPECT_EQ(ListFile::load(QStringLiteral("/dev/zero"), lines, message), ListFile::LoadResult::Unreadable);
    EXPECT_TRUE(message.contains(QStringLiteral("/dev/zero"))) << message.toStdString();
}

// A file that reports no size but has bytes (as many under /proc do) is read whole.
TEST_F(ListLoad, AFileWithoutASizeIsReadWhole)
{
    // The file holds this program's arguments with a NUL after each, and decode keeps NULs, so the
    // program's path stands in the first line. The check below needs that path to contain
    // unit_tests; a renamed test program would fail it.
    const QString path = QStringLiteral("/proc/self/cmdline");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no /proc";
    ListFile::Lines lines;
    QString message;
    ASSERT_EQ(ListFile::load(path, lines, message), ListFile::LoadResult::Ok) << message.toStdString();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("unit_tests"))) << lines[0].toString().toStdString();
}

} // namespace
