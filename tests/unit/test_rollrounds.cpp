// Rounds of the roll call without a window: picking, absence, fairness, and the
// state and history files under restarts, edits, damage and a full disk.
#include "classroom/RollRounds.h"
#include "classroom/RollSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A seeded source that also records how many students each call chose among.
struct Recording : RandomSource {
    explicit Recording(std::uint64_t seed) : inner(seed) {}
    SeededRandom inner;
    std::vector<std::size_t> asked;
    // Notes n and leaves the draw to inner, so recording does not change who is picked.
    // asked.back() is the number of students the latest pick chose among.
    std::size_t below(std::size_t n) override
    {
        asked.push_back(n);
        return inner.below(n);
    }
};

// Makes lines of one item each, 学生1 to 学生n, all different. Calling it twice with the same n gives
// equal keys, which lets a state saved from one book be restored into another.
std::vector<StudentKey> students(int n, const QString &prefix = QStringLiteral("学生"))
{
    std::vector<QStringList> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back({prefix + QString::number(i + 1)});
    return StudentKeys(lines);
}

// The book is handed the day with each call, so a test can move past midnight by passing another
// date.
const QDate kToday(2026, 3, 2);

TEST(RollBook, FortyStudentsAreCalledOnceEachThenANewRoundBegins)
{
    RollBook book(students(40));
    Recording random(11);
    std::set<std::size_t> called;
    std::size_t last = RollBook::NoStudent;
    for (int i = 0; i < 40; ++i) {
        last = book.pick(random, kToday);
        called.insert(last);
        // i students are already called, so the first pick chooses among 40 and the last has only
        // one left.
        EXPECT_EQ(random.asked.back(), std::size_t(40 - i)) << "chosen among those not yet called";
    }
    EXPECT_EQ(called.size(), 40u);
    EXPECT_EQ(book.round(), 1);
    // Pick 41 opens round 2. The student called last is left out of that one draw, so it chooses
    // among 39, and the new round then counts one call.
    EXPECT_NE(book.pick(random, kToday), last);
    EXPECT_EQ(random.asked.back(), 39u);
    EXPECT_EQ(book.round(), 2);
    EXPECT_EQ(book.calledCount(), 1u);
}

TEST(RollBook, TheStudentCalledLastNeverOpensTheNextRound)
{
    // Two students are the tightest case: only one may open each later round, so the order of the
    // first round repeats.
    for (int n : {2, 3, 40}) {
        RollBook book(students(n));
        Recording random(n);
        // Lives outside the round loop, so at i == 0 it still holds the last student of the round
        // before. In round 1 it is NoStudent, which a pick with students present does not give.
        std::size_t previous = RollBook::NoStudent;
        for (int round = 1; round <= 50; ++round) {
            std::set<std::size_t> called;
            for (int i = 0; i < n; ++i) {
                const std::size_t k = book.pick(random, kToday);
                if (i == 0) {
                    EXPECT_NE(k, previous) << n << " students, round " << round;
                }
                called.insert(k);
                previous = k;
            }
            // The count goes up with the first pick of a new round, not with the last pick of the
            // old one, so after n picks it still names this round.
            EXPECT_EQ(book.round(), round);
            EXPECT_EQ(called.size(), std::size_t(n)) << "round " << round;
        }
    }
    // Alone in the class, the one student is called every time.
    RollBook one(students(1));
    // Leaving out the student called last would leave nobody, so the rule gives way here, and
    // three calls make three rounds.
    Recording random(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one.pick(random, kToday), 0u);
    EXPECT_EQ(one.round(), 3);
}

// Who opens a round is uniform: over 2,000 rounds of ten students each is first
// about 200 times. The bound is the chi-square value for 9 degrees of freedom that
// a fair draw exceeds one time in a thousand.
TEST(RollBook, WhoIsCalledFirstInARoundIsUniform)
{
    constexpr int kStudents = 10, kRounds = 2000;
    RollBook book(students(kStudents));
    SeededRandom random(20261215);
    std::vector<int> first(kStudents, 0);
    for (int round = 0; round < kRounds; ++round) {
        // Only the opening pick is counted. The loop after it plays out the other nine, without
        // which the next pick would not open a round.
        ++first[book.pick(random, kToday)];
        for (int i = 1; i < kStudents; ++i)
            book.pick(random, kToday);
    }
    const double expected = double(kRounds) / kStudents;
    double chi2 = 0;
    // Each student adds the squared distance from 200, divided by 200: being first 220 times adds
    // 20 * 20 / 200 = 2.
    for (int count : first)
        chi2 += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chi2, 27.88);
    EXPECT_EQ(book.round(), kRounds);
}

TEST(RollBook, AbsentStudentsAreLeftOutUntilMidnight)
{
    RollBook book(students(8));
    // Marks go by the student's index in the book, counted from 0.
    std::vector<bool> marks(8, false);
    marks[2] = marks[5] = true;
    book.setAbsent(marks, kToday);
    EXPECT_EQ(book.presentCount(kToday), 6u);
    SeededRandom random(3);
    // Absent students do not hold a round open. It ends when the six others have been called, so
    // 600 picks are exactly 100 rounds.
    for (int i = 0; i < 600; ++i) {
        const std::size_t k = book.pick(random, kToday);
        ASSERT_NE(k, 2u);
        ASSERT_NE(k, 5u);
    }
    EXPECT_EQ(book.round(), 100); // rounds of the six present
    // The next day the marks are gone and both are called again.
    const QDate tomorrow = kToday.addDays(1);
    EXPECT_EQ(book.absentMarks(tomorrow), std::vector<bool>(8, false));
    std::set<std::size_t> called;
    // Sixteen picks are enough however the open round stood: at most eight finish it, and the next
    // eight are a full round with everyone in it.
    for (int i = 0; i < 16; ++i)
        called.insert(book.pick(random, tomorrow));
    EXPECT_TRUE(called.count(2) && called.count(5));

    // With everyone absent nobody is called and the round is left alone.
    book.setAbsent(std::vector<bool>(8, true), tomorrow);
    const RollState before = book.state();
    EXPECT_EQ(book.pick(random, tomorrow), RollBook::NoStudent);
    EXPECT_EQ(book.state().called.size(), before.called.size());
    EXPECT_EQ(book.round(), before.round);
}

TEST(RollBook, EqualLinesAreDifferentStudents)
{
    // occurrence numbers equal lines from the top, so the three lines 张三 get 0, 1 and 2. The line
    // with 1 and 张三 differs as a whole and starts at 0 again. Without this number the equal lines
    // would share one key, and a call to one would count for all.
    const std::vector<StudentKey> keys =
        StudentKeys({{"张三"}, {"李四"}, {"张三"}, {"1", "张三"}, {"张三"}});
    EXPECT_EQ(keys[0].occurrence, 0);
    EXPECT_EQ(keys[2].occurrence, 1);
    EXPECT_EQ(keys[4].occurrence, 2);
    EXPECT_EQ(keys[3].occurrence, 0);
    RollBook book(keys);
    SeededRandom random(5);
    std::set<std::size_t> called;
    for (int i = 0; i < 5; ++i)
        called.insert(book.pick(random, kToday));
    EXPECT_EQ(called.size(), 5u);
    EXPECT_EQ(book.round(), 1);
}

// The state names students by their lines, so an edited list keeps the rest of the
// round: a removed student is forgotten, an added or renamed one is still to come,
// and nobody already called comes again before the round ends.
TEST(RollBook, AnEditedListKeepsTheRestOfTheRound)
{
    std::vector<QStringList> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back({QStringLiteral("学生%1").arg(i + 1)});
    RollBook book(StudentKeys(lines));
    SeededRandom random(8);
    std::set<QString> called;
    for (int i = 0; i < 20; ++i)
        called.insert(lines[book.pick(random, kToday)].first());
    const QByteArray saved = book.state().toJson(QStringLiteral("/classes/kq.txt"));

    // One called student removed, one renamed, and a newcomer.
    auto it = called.begin();
    // called is a sorted set, so its first two names are two different students, both already
    // called in this round.
    const QString removed = *it++;
    const QString renamed = *it;
    std::vector<QStringList> edited;
    for (const QStringList &l : lines) {
        if (l.first() == removed)
            continue;
        edited.push_back(l.first() == renamed ? QStringList{QStringLiteral("新名字")} : l);
    }
    // Going in at index 7 shifts everyone behind it. A state kept by position would now point at
    // the wrong students.
    edited.insert(edited.begin() + 7, QStringList{QStringLiteral("新同学")});

    RollState state;
    ASSERT_TRUE(RollState::fromJson(saved, QStringLiteral("/classes/kq.txt"), state));
    RollBook after(StudentKeys(edited));
    after.restore(state);
    // Of the 20 called, the removed and the renamed student no longer match a line, which leaves
    // 18. The list has 40 - 1 - 1 + 1 + 1 = 40 students, so 22 are still to come.
    EXPECT_EQ(after.calledCount(), 18u);
    std::set<QString> rest;
    for (int i = 0; i < 22; ++i) {
        const QString name = edited[after.pick(random, kToday)].first();
        EXPECT_FALSE(called.count(name) && name != renamed) << name.toStdString() << " was called twice";
        rest.insert(name);
    }
    EXPECT_EQ(rest.size(), 22u);
    EXPECT_TRUE(rest.count(QStringLiteral("新同学")) && rest.count(QStringLiteral("新名字")));
    EXPECT_EQ(after.round(), 1);
    // The pick after those 22 finds nobody left and opens round 2.
    after.pick(random, kToday);
    EXPECT_EQ(after.round(), 2);
}

TEST(RollState, ReadsWhatItCanAndRefusesAnotherList)
{
    RollBook book(students(5));
    SeededRandom random(2);
    book.pick(random, kToday);
    book.pick(random, kToday);
    book.setAbsent({false, false, false, true, false}, kToday);
    const QString list = QStringLiteral("/home/t/班级/三班.txt");
    const QByteArray json = book.state().toJson(list);

    RollState back;
    ASSERT_TRUE(RollState::fromJson(json, list, back));
    // A second book with equal keys stands for the program after a restart; what it knows comes
    // only from the JSON.
    RollBook again(students(5));
    again.restore(back);
    EXPECT_EQ(again.calledCount(), 2u);
    EXPECT_EQ(again.absentMarks(kToday), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(again.round(), 1);

    // The state carries the path of its list, and another path is refused. back still held two
    // called students from the read above, so the next line shows that a refusal also empties it.
    EXPECT_FALSE(RollState::fromJson(json, QStringLiteral("/home/t/班级/四班.txt"), back));
    EXPECT_TRUE(back.called.empty());
    // Each of these is refused as a whole: nothing, bytes that are not JSON, JSON cut in half, an
    // array instead of an object, and an object with another format. The state comes back at round
    // 1.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\x00\xFF\x13", 3), json.left(json.size() / 2),
                                  QByteArray("[1,2]"), QByteArray("{\"format\":\"other\"}")}) {
        EXPECT_FALSE(RollState::fromJson(bad, list, back));
        EXPECT_EQ(back.round, 1);
    }
    // A damaged entry costs only itself.
    QByteArray damaged = json;
    // The inner search finds the called list, so the outer one cannot hit an entry that stands
    // before it. The pattern is 6 bytes long, blank included, and depends on how toJson spaces its
    // output. A string in place of the number spoils one entry: called falls from 2 to 1, while
    // the last student and the absence mark stay.
    const auto at = damaged.indexOf("\"n\": 0", damaged.indexOf("\"called\"")); // the first called student
    ASSERT_GE(at, 0);
    damaged.replace(at, 6, "\"n\": \"x\"");
    ASSERT_TRUE(RollState::fromJson(damaged, list, back));
    EXPECT_EQ(back.called.size(), 1u);
    EXPECT_TRUE(back.hasLast);
    EXPECT_EQ(back.absent.size(), 1u);
}

// ---- the files ----

class RollFilesTest : public ::testing::Test {
protected:
    // The data folder's path ends in a slash because the paths below are made by plain joining.
    // ASSERT stops a test whose folders could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dataDir = dir.path() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(dataDir + QStringLiteral("classdata")));
        // The name matters: this is the list ClassList falls back to when no other has been
        // chosen.
        listPath = dataDir + QStringLiteral("classdata/kq.txt");
    }

    void writeList(const QStringList &names, const QString &path = QString())
    {
        QFile f(path.isEmpty() ? listPath : path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("姓名\r\n").toUtf8());
        for (const QString &n : names)
            f.write((n + QStringLiteral("\r\n")).toUtf8());
    }

    ListFile::Lines load(const QString &path = QString())
    {
        ListFile::Lines lines;
        QString message;
        EXPECT_EQ(ListFile::load(path.isEmpty() ? listPath : path, lines, message), ListFile::LoadResult::Ok);
        return lines;
    }

    // Each call builds a session with nothing in memory on the same data folder, which is how the
    // tests play a restart. The clock lambda reads now each time it is asked, so a test moves time
    // by setting that field. The random source is passed by reference and has to live as long as
    // the session.
    RollSession session(RandomSource &random)
    {
        return RollSession(dataDir, random, [this] { return now; }, [this](const QString &w) { warnings << w; });
    }

    static QStringList names(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("学生%1").arg(i + 1);
        return out;
    }

    QString stateFile() const { return RollFiles::StatePath(dataDir, listPath); }
    // Gives an empty array when the file cannot be opened, so the time before the first call needs
    // no special case.
    QByteArray history() const
    {
        QFile f(RollFiles::HistoryPath(dataDir));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString dataDir;
    QString listPath;
    QDateTime now{QDate(2026, 3, 2), QTime(8, 30, 5)};
    QStringList warnings;
};

TEST_F(RollFilesTest, ARestartInTheMiddleOfARoundContinuesIt)
{
    writeList(names(40));
    const ListFile::Lines lines = load();
    std::set<std::size_t> called;
    {
        // The block ends the first session before the next is made, so only what was written to
        // disk can pass between them.
        SeededRandom random(1);
        RollSession s = session(random);
        for (int i = 0; i < 15; ++i)
            called.insert(s.call(listPath, lines));
    }
    SeededRandom random(1); // the same numbers again: only the saved round keeps them apart
    RollSession s = session(random);
    // Asked before any call of the new session, so the 15 must come from the saved state.
    EXPECT_EQ(s.calledCount(listPath, lines), 15u);
    for (int i = 0; i < 25; ++i)
        called.insert(s.call(listPath, lines));
    EXPECT_EQ(called.size(), 40u);
    EXPECT_EQ(s.round(), 1);
    s.call(listPath, lines);
    EXPECT_EQ(s.round(), 2);
    EXPECT_TRUE(warnings.isEmpty());
    // Kept in the data folder, never beside the list.
    EXPECT_TRUE(QFileInfo(stateFile()).isFile());
    EXPECT_TRUE(stateFile().startsWith(dataDir + QStringLiteral("rollcall/")));
    // The history has its place in classdata, where the default list also is, so two files are
    // expected there and no state file. entryList sorts by name.
    EXPECT_EQ(QDir(dataDir + QStringLiteral("classdata")).entryList(QDir::Files),
              (QStringList{QStringLiteral("history.csv"), QStringLiteral("kq.txt")}));
}

TEST_F(RollFilesTest, AListEditedBetweenRunsKeepsTheRestOfTheRound)
{
    QStringList list = names(30);
    writeList(list);
    std::set<QString> called;
    {
        SeededRandom random(4);
        RollSession s = session(random);
        const ListFile::Lines lines = load();
        for (int i = 0; i < 10; ++i)
            called.insert(list[int(s.call(listPath, lines)) - 1]);
    }
    // Remove one called student, rename another, add a newcomer at the top.
    auto it = called.begin();
    const QString removed = *it++;
    const QString renamed = *it;
    list.removeOne(removed);
    list[list.indexOf(renamed)] = QStringLiteral("改名后");
    // A newcomer at the top moves the others down by one line, so line numbers from the first run
    // no longer fit. The saved round has to be matched by the text of the lines.
    list.prepend(QStringLiteral("插班生"));
    writeList(list);

    SeededRandom random(4);
    RollSession s = session(random);
    const ListFile::Lines lines = load();
    std::set<QString> rest;
    // Ten of 30 were called; without the removed and the renamed one, 8 still count. The edited
    // list again has 30 students, so 22 are left for this round.
    for (int i = 0; i < 22; ++i) {
        const QString name = list[int(s.call(listPath, lines)) - 1];
        EXPECT_FALSE(called.count(name)) << name.toStdString() << " came twice in one round";
        rest.insert(name);
    }
    EXPECT_EQ(rest.size(), 22u);
    EXPECT_TRUE(rest.count(QStringLiteral("插班生")) && rest.count(QStringLiteral("改名后")));
    EXPECT_EQ(s.round(), 1);
}

// Whatever is found where the state should be, the roll call calls someone and
// leaves a good state behind.
TEST_F(RollFilesTest, ABadStateFileNeverStopsTheRollCall)
{
    writeList(names(6));
    const ListFile::Lines lines = load();
    QByteArray good;
    {
        SeededRandom random(9);
        RollSession s = session(random);
        s.call(listPath, lines);
        s.call(listPath, lines);
        // Kept for the cases below that need a real state, either cut in half or whole but locked.
        good = RollFiles::ReadState(stateFile());
        ASSERT_FALSE(good.isEmpty());
    }
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
    };
    const Case cases[] = {
        {"empty", [](const QString &p) { QFile f(p); f.open(QIODevice::WriteOnly); }},
        {"binary", [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // The formula gives the same junk on each run; the cast keeps the low byte of each
             // value.
             for (int i = 0; i < 4096; ++i)
                 f.putChar(char((i * 7919) >> 3));
         }},
        {"truncated", [&good](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(good.left(good.size() / 2));
         }},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }},
        {"a link to itself (unreadable)", [](const QString &p) { QFile::link(p, p); }},
        {"no permissions", [&good](const QString &p) {
             // The permissions go last, after the contents are written and the file is closed. Run
             // as root the file can still be read, and the expectations hold in that case too.
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(good);
             f.close();
             f.setPermissions(QFileDevice::Permissions());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // remove takes away a file or a link and rmdir an empty folder; the one that does not fit
        // simply fails. Together they clear the place before make fills it.
        QFile::remove(stateFile());
        QDir().rmdir(stateFile());
        c.make(stateFile());
        SeededRandom random(9);
        RollSession s = session(random);
        const std::size_t line = s.call(listPath, lines);
        EXPECT_GE(line, 1u);
        EXPECT_LE(line, 6u);
        RollState state;
        // Reads back what stands there after a single call: whatever the case had put in the way,
        // a state for this very list must have replaced it. The user is not warned about any of
        // this.
        ASSERT_TRUE(RollState::fromJson(RollFiles::ReadState(stateFile()), RollFiles::ListKey(listPath), state));
        EXPECT_FALSE(state.called.empty());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(RollFilesTest, HistoryLinesAreAppendedInOrder)
{
    // The second line is one quoted item with a comma and quotes inside, and the third has a
    // number in front of the name.
    writeList({QStringLiteral("张三"), QStringLiteral("\"Li, \"\"Ann\"\"\""), QStringLiteral("1,王五")});
    const ListFile::Lines lines = load();
    const QString byLine[] = {QString(), QStringLiteral("张三"), QStringLiteral("\"Li, \"\"Ann\"\"\""),
                              QStringLiteral("王五")};
    SeededRandom random(6);
    RollSession s = session(random);
    // The byte-order mark and the column names stand once, at the top of the file; each call adds
    // one line after them.
    QByteArray expected = QByteArray("\xEF\xBB\xBF") + QStringLiteral("日期时间,班级文件,姓名,轮次\r\n").toUtf8();
    for (int i = 0; i < 5; ++i) {
        // A step of 61 seconds changes both minutes and seconds, so each line has a time of its
        // own.
        now = now.addSecs(61);
        const std::size_t line = s.call(listPath, lines);
        expected += (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(',') +
                     RollFiles::ListKey(listPath) + QLatin1Char(',') + byLine[line] + QLatin1Char(',') +
                     QString::number(s.round()) + QStringLiteral("\r\n"))
                        .toUtf8();
        EXPECT_EQ(history(), expected) << "after call " << i;
    }
    // Three students and five calls: the fourth call opened round 2.
    EXPECT_EQ(s.round(), 2);
    EXPECT_TRUE(warnings.isEmpty());
}

// A full disk, made by a file-size limit: the teacher is told once, the rounds go on
// from memory, and the history never keeps half a line.
TEST_F(RollFilesTest, AFullDiskIsReportedOnceAndTheRollCallGoesOn)
{
    writeList(names(5));
    const ListFile::Lines lines = load();
    SeededRandom random(12);
    RollSession s = session(random);
    // The first call is made while there is still room, so that a history exists to be compared
    // with later.
    std::set<std::size_t> called{s.call(listPath, lines)};
    const QByteArray before = history();
    ASSERT_FALSE(before.isEmpty());

    // Lowers the file-size limit of the whole process, the test runner included. The destructor
    // puts back the limit and the signal handler however the block is left.
    struct Limit {
        rlimit old{};
        void (*oldHandler)(int) = nullptr;
        explicit Limit(rlim_t bytes)
        {
            // By default this signal ends the process when a write passes the limit. Ignored, it
            // lets the write fail or come up short, as on a full disk.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit now = old;
            // Only the soft limit goes down. With the hard limit left as it was, the destructor
            // may raise the soft one again without special rights.
            now.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &now);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    {
        // Room for a few more bytes of history: the next line is cut off by the limit.
        Limit limit(rlim_t(before.size() + 10));
        // Four calls and the one before the limit make five, so each student must come exactly
        // once although the files cannot grow as needed.
        for (int i = 0; i < 4; ++i)
            called.insert(s.call(listPath, lines));
    }
    EXPECT_EQ(called.size(), 5u) << "someone was called twice in the round";
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("点名照常进行")));
    // Up to 10 bytes of a new line fit under the limit, so equality means that such a piece was
    // taken back out.
    EXPECT_EQ(history(), before);

    // With room again the next call is written as usual.
    s.call(listPath, lines);
    // Only one line more: the four calls made under the limit are not written later.
    EXPECT_EQ(history().count("\r\n"), before.count("\r\n") + 1);
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(RollFilesTest, AbsenceMarksLastUntilMidnightAcrossRestarts)
{
    writeList(names(4));
    const ListFile::Lines lines = load();
    now = QDateTime(QDate(2026, 3, 2), QTime(7, 50));
    {
        SeededRandom random(1);
        RollSession s = session(random);
        s.setAbsent(listPath, lines, {true, false, true, false});
    }
    // The last second of the same day, with a new session, so the marks must come from disk and
    // still count.
    now = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59));
    SeededRandom random(1);
    RollSession s = session(random);
    EXPECT_EQ(s.absentMarks(listPath, lines), (std::vector<bool>{true, false, true, false}));
    for (int i = 0; i < 10; ++i) {
        const std::size_t line = s.call(listPath, lines);
        EXPECT_TRUE(line == 2 || line == 4) << line;
    }
    // One second later, in the same session: the marks lapse by the date alone, without a restart.
    now = QDateTime(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_EQ(s.absentMarks(listPath, lines), std::vector<bool>(4, false));
    // Everyone absent: nobody is called.
    s.setAbsent(listPath, lines, std::vector<bool>(4, true));
    EXPECT_EQ(s.call(listPath, lines), RollSession::NoLine);
}

TEST_F(RollFilesTest, RestartingTheRoundMakesEveryoneCallableAgain)
{
    writeList(names(5));
    const ListFile::Lines lines = load();
    Recording random(3);
    RollSession s = session(random);
    s.call(listPath, lines);
    s.call(listPath, lines);
    // Returns the number of the round it begins.
    EXPECT_EQ(s.restartRound(listPath, lines), 2);
    s.call(listPath, lines);
    // Two of five had been called, so without the restart 3 would be left to choose among. The
    // call after it belongs to round 2 and does not open another.
    EXPECT_EQ(random.asked.back(), 4u); // all but the student called last
    EXPECT_EQ(s.round(), 2);
}

TEST_F(RollFilesTest, TheChosenClassIsRememberedInTheSettingsFile)
{
    EXPECT_EQ(RollFiles::ClassList(dataDir), listPath);
    // Nothing is created at this path; the choice is kept and returned even though no file is
    // there.
    const QString other = dir.path() + QStringLiteral("/班级/三班.csv");
    QString error;
    ASSERT_TRUE(RollFiles::RememberClassList(dataDir, other, error)) << error.toStdString();
    EXPECT_EQ(RollFiles::ChosenClassList(dataDir), QDir::cleanPath(other));
    EXPECT_EQ(RollFiles::ClassList(dataDir), QDir::cleanPath(other));
    QFile ini(dataDir + QStringLiteral("quorvel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("classList"));
    ini.close();

    // A settings file that is damaged or not a file means no choice.
    for (const QByteArray &junk : {QByteArray("\x00\x01[[[\xFF=", 8), QByteArray("[rollcall]\nclassList")}) {
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(junk);
        ini.close();
        EXPECT_EQ(RollFiles::ClassList(dataDir), listPath);
    }
    // The file has to go first, since mkpath cannot make a folder where a file has the name.
    ini.remove();
    QDir().mkpath(ini.fileName());
    EXPECT_EQ(RollFiles::ClassList(dataDir), listPath);
}

TEST(RollFiles, StateIsKeyedByTheListsAbsolutePath)
{
    const QString data = QStringLiteral("/d/");
    const QString a = RollFiles::StatePath(data, QStringLiteral("/classes/a.txt"));
    // The path is tidied before it becomes a key, so one list finds the same round however its
    // path was written.
    EXPECT_EQ(a, RollFiles::StatePath(data, QStringLiteral("/classes/x/../a.txt")));
    EXPECT_NE(a, RollFiles::StatePath(data, QStringLiteral("/classes/b.txt")));
    EXPECT_TRUE(a.startsWith(QStringLiteral("/d/rollcall/")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".json")));
    // Sixteen characters and the five of .json, whatever the length of the list's own path.
    EXPECT_EQ(QFileInfo(a).fileName().size(), 16 + 5);
    // A relative path is taken from the current folder, so it has the same key as its absolute
    // form.
    EXPECT_EQ(RollFiles::StatePath(data, QStringLiteral("rel.txt")),
              RollFiles::StatePath(data, QDir::current().absoluteFilePath(QStringLiteral("rel.txt"))));
}

TEST(RollFiles, CsvFieldsAreQuotedOnlyWhenNeeded)
{
    struct Case { const char *in; const char *out; };
    // A comma, a quote or a line end puts the field in quotes, and quotes inside are doubled. An
    // empty field stays empty.
    const Case cases[] = {{"张三", "张三"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                          {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(RollFiles::CsvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
