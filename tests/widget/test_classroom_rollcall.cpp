// The random roll call on a real overlay, run step by step on a hand-driven clock
// with a fixed random choice.
#include "FormFixture.h"

#include "app/NoticeLine.h"
#include "classroom/RollCall.h"
#include "tests/support/ManualClock.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <set>
#include <QMenu>
#include <QTemporaryDir>

namespace {

struct FixedRandom : RandomSource {
    explicit FixedRandom(std::size_t value) : k(value) {}
    std::size_t k;
    std::vector<std::size_t> asked;
    std::size_t below(std::size_t n) override
    {
        asked.push_back(n);
        return k % n;
    }
};

// Line 0 is a header; line 3 is empty; line 5 holds only blanks.
const char kClassList[] = "学号,姓名\n1,张三\n2 李四 \"欧阳 修远\"\n\n3,王五\n   \n";
const std::vector<std::vector<QString>> kFlashed = {
    {"1", "张三"},
    {"1", "张三", "2", "李四", "欧阳 修远"},
    {"1", "张三", "2", "李四", "欧阳 修远", "3", "王五"},
};
const std::size_t kCalledLines[] = {1, 2, 4};

class RollCallTest : public FormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata")));
        fresh();
    }

    void writeList(const QByteArray &bytes)
    {
        QFile f(data.filePath(QStringLiteral("classdata/kq.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A new window with a roll call on a manual clock that will call the k-th callable
    // line of those not called yet; `keepRound` keeps what earlier windows saved.
    void fresh(std::size_t k = 0, bool keepRound = false)
    {
        if (!keepRound) {
            QDir(data.filePath(QStringLiteral("rollcall"))).removeRecursively();
            QFile::remove(data.filePath(QStringLiteral("classdata/history.csv")));
        }
        makeForm(data.path() + QLatin1Char('/'));
        auto c = std::make_unique<ManualClock>();
        auto r = std::make_unique<FixedRandom>(k);
        clock = c.get();
        random = r.get();
        auto roll = std::make_unique<RollCall>(std::move(c), std::move(r));
        notices.clear();
        roll->setNotice([this](const QString &text) { notices << text; });
        roll->setNow([this] { return now; });
        form->setRollCall(std::move(roll));
    }

    // Runs a whole roll call from the menu; returns the line called, or NoLine when
    // nobody was.
    std::size_t callOnce()
    {
        const std::size_t asked = random->asked.size();
        form->menuAction("N28")->trigger();
        while (clock->fire()) {
        }
        return random->asked.size() == asked ? RollCall::NoLine : roll().calledLine();
    }

    RollCall &roll() { return *form->rollCall(); }

    // The canvas as it should look with only this name in the corner over the
    // pixels from before the roll call.
    QImage withName(const QImage &before, const QString &name) const
    {
        QImage img = before.copy();
        RasterCanvas c(&img);
        c.Brush = form->canvas().Brush;
        c.Font = form->canvas().Font;
        c.TextOut(0, 0, name);
        return img;
    }

    QTemporaryDir data;
    ManualClock *clock = nullptr;
    FixedRandom *random = nullptr;
    QStringList notices;
    QDateTime now{QDate(2026, 3, 2), QTime(9, 0)};
};

// Each callable line can be called; the names up to it flash one at a time, each
// replacing the one before, and the called line's last item stays.
TEST_F(RollCallTest, FlashesUpToTheCalledLineOneNameAtATime)
{
    writeList(kClassList);
    for (TBrushStyle brush : {bsSolid, bsClear}) {
        for (std::size_t k = 0; k < 3; ++k) {
            fresh(k);
            form->canvas().Brush.SetStyle(brush);
            const QImage before = form->canvasImage().copy();
            form->N28Click();
            EXPECT_EQ(random->asked, std::vector<std::size_t>{3});
            EXPECT_EQ(roll().calledLine(), kCalledLines[k]);
            const auto &names = kFlashed[k];
            for (std::size_t i = 0; i < names.size(); ++i) {
                ASSERT_EQ(form->canvasImage(), withName(before, names[i]))
                    << "brush " << brush << " k " << k << " name " << i;
                EXPECT_EQ(roll().running(), i + 1 < names.size());
                EXPECT_EQ(clock->fire(), i + 1 < names.size());
            }
            EXPECT_EQ(clock->delays, std::vector<int>(names.size() - 1, FlashInterval(names.size())));
        }
    }
}

TEST_F(RollCallTest, SetsTheRollCallFontFirst)
{
    writeList(kClassList);
    form->canvas().Font = TFont{};
    form->N28Click();
    const TFont &f = form->canvas().Font;
    EXPECT_EQ(f.Name, QStringLiteral("黑体"));
    EXPECT_EQ(f.Size, 40);
    EXPECT_EQ(f.Color, clRed);
    EXPECT_EQ(f.Charset, GB2312_CHARSET);
}

// On a screen of 1080 rows and more the called name stands at least a tenth of the
// screen tall, so the back of the room can read it; "显示大小" makes it larger still.
TEST_F(RollCallTest, TheNameIsATenthOfATallScreen)
{
    writeList("学号,姓名\n1,张国强\n");
    const auto inkHeight = [this](const QImage &before) {
        const QImage &after = form->canvasImage();
        int top = -1, bottom = -1;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    int usual = 0;
    for (const char *size : {"DisplaySize10", "DisplaySize20"}) {
        SCOPED_TRACE(size);
        fresh();
        form->ScreenRect = {0, 0, 1920, 1080};
        form->menuAction(size)->trigger();
        form->canvas().Brush.SetStyle(bsClear); // only the letters change the canvas
        const QImage before = form->canvasImage().copy();
        ASSERT_EQ(callOnce(), 1u);
        const int ink = inkHeight(before);
        if (!usual) {
            usual = ink;
            EXPECT_GE(ink, 1080 / 10);
        } else {
            EXPECT_NEAR(ink, 2 * usual, usual / 20);
        }
    }
}

TEST_F(RollCallTest, NothingIsShownWithoutACallableLine)
{
    const QByteArray lists[] = {"学号,姓名", "学号,姓名\r\n\r\n  \t\r\n", "", "\xEF\xBB\xBF"};
    for (const QByteArray &list : lists) {
        writeList(list);
        fresh();
        form->N28Click();
        EXPECT_EQ(form->canvasImage(), form->Background) << list.toStdString();
        EXPECT_FALSE(roll().running());
        EXPECT_TRUE(random->asked.empty());
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_EQ(roll().calledLine(), RollCall::NoLine);
    }
}

TEST_F(RollCallTest, MissingListGivesTheMessageAfterSettingTheFont)
{
    form->N28Click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("考勤数据还未建立！")});
    EXPECT_EQ(form->canvasImage(), form->Background);
    const TFont &f = form->canvas().Font;
    EXPECT_EQ(f.Name, QStringLiteral("黑体"));
    EXPECT_EQ(f.Size, 40);
    EXPECT_EQ(f.Color, clRed);
    EXPECT_EQ(f.Charset, GB2312_CHARSET);
    EXPECT_FALSE(roll().running());
}

TEST_F(RollCallTest, UnreadableListIsReportedByName)
{
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("classdata/kq.txt")));
    form->N28Click();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1);
    EXPECT_TRUE(dialogs.errorBoxes[0].contains(QStringLiteral("classdata/kq.txt")));
    EXPECT_EQ(form->canvasImage(), form->Background);
}

// Up to 84 names each get their share of 2.5 s; a longer list flashes an even
// selection of 84 that ends on the called name, so no flash lasts over 3 s.
TEST_F(RollCallTest, EachNameStaysForItsShareWithinLimits)
{
    struct Case { int names; int shown; int ms; };
    const Case cases[] = {{2, 2, 300}, {10, 10, 250}, {50, 50, 50}, {84, 84, 30}, {120, 84, 30}, {10000, 84, 30}};
    for (const Case &c : cases) {
        QByteArray list = "header\n";
        for (int i = 0; i < c.names; ++i)
            list += "name" + QByteArray::number(i) + "\n";
        writeList(list);
        fresh(std::size_t(c.names - 1)); // the last line: the whole list is flashed through
        const QImage before = form->canvasImage().copy();
        form->N28Click();
        int steps = 0;
        while (clock->fire())
            ++steps;
        EXPECT_EQ(steps, c.shown - 1) << c.names;
        EXPECT_EQ(clock->delays, std::vector<int>(std::size_t(c.shown - 1), c.ms)) << c.names;
        int total = 0;
        for (int d : clock->delays)
            total += d;
        EXPECT_LE(total, 3000) << c.names;
        EXPECT_EQ(form->canvasImage(), withName(before, QStringLiteral("name%1").arg(c.names - 1))) << c.names;
    }
}

TEST_F(RollCallTest, AnyCommandEndsItWhereItIs)
{
    writeList(kClassList);
    fresh(2);
    form->menuAction("N28")->trigger();
    clock->fire();
    clock->fire(); // "张三" is showing now, "2" is next
    ASSERT_TRUE(roll().running());
    const QImage showing = form->canvasImage().copy();
    form->menuAction("N16")->trigger(); // "曲线"
    EXPECT_FALSE(roll().running());
    EXPECT_FALSE(clock->fire());
    EXPECT_EQ(form->canvasImage(), showing);
}

TEST_F(RollCallTest, ASecondRollCallMeanwhileIsIgnored)
{
    writeList(kClassList);
    fresh(1);
    form->menuAction("N28")->trigger();
    clock->fire();
    form->menuAction("N28")->trigger();
    EXPECT_TRUE(roll().running());
    EXPECT_EQ(random->asked.size(), 1u);
    int steps = 0;
    while (clock->fire())
        ++steps;
    EXPECT_EQ(steps, 3); // the first roll call went on to its end: 5 names in all
    // Once it is over a new one may start.
    form->menuAction("N28")->trigger();
    EXPECT_EQ(random->asked.size(), 2u);
}

TEST_F(RollCallTest, ClosingTheWindowDuringARollCallIsSafe)
{
    writeList(kClassList);
    // The program's own timer and random source.
    form->setRollCall(std::make_unique<RollCall>());
    form->menuAction("N28")->trigger();
    form->close();
    EXPECT_FALSE(form->rollCall()->running());
    form.reset();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    SUCCEED();
}

TEST_F(RollCallTest, TheProgramsTimerRunsItToTheEnd)
{
    writeList("h\na\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt\nu\nv\nw\nx\ny\nz\n");
    auto own = std::make_unique<RollCall>(std::make_unique<TimerClock>(), std::make_unique<FixedRandom>(25));
    form->setRollCall(std::move(own));
    form->N28Click();
    EXPECT_TRUE(roll().running()); // the names come one per tick, not all at once
    QElapsedTimer t;
    t.start();
    while (roll().running() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(roll().running());
    EXPECT_EQ(roll().calledLine(), 26u);
    EXPECT_EQ(form->canvasImage(), withName(form->Background, QStringLiteral("z")));
}

const char kFive[] = "姓名\n甲\n乙\n丙\n丁\n戊\n";

TEST_F(RollCallTest, EveryoneIsCalledOnceBeforeAnyoneAgain)
{
    writeList(kFive);
    fresh(0); // always the first of those still waiting
    std::vector<std::size_t> lines;
    for (int i = 0; i < 5; ++i)
        lines.push_back(callOnce());
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(random->asked, (std::vector<std::size_t>{5, 4, 3, 2, 1}));
    ASSERT_EQ(notices.size(), 5);
    EXPECT_EQ(notices[0], QStringLiteral("随机提问：kq.txt，第 1 轮"));
    // A new round, opened by anyone but the student called last.
    EXPECT_EQ(callOnce(), 1u);
    EXPECT_EQ(random->asked.back(), 4u);
    EXPECT_EQ(notices.back(), QStringLiteral("随机提问：kq.txt，第 2 轮"));
    // A new window goes on with the same round.
    fresh(0, true);
    EXPECT_EQ(callOnce(), 2u);
    EXPECT_EQ(random->asked, std::vector<std::size_t>{4});
}

TEST_F(RollCallTest, AChosenClassIsUsedAndRememberedAcrossRuns)
{
    writeList(kFive);
    const QString other = data.filePath(QStringLiteral("别处/三班.csv"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A spreadsheet's export: GBK, a header, number and name per line.
        QStringEncoder gbk("GB18030");
        f.write(gbk(QStringLiteral("学号,姓名\r\n1,赵六\r\n2,钱七\r\n")));
    }
    fresh(0);
    dialogs.openNames.push_back(other);
    form->menuAction("ChooseClass")->trigger();
    EXPECT_EQ(dialogs.filters.last(), QStringLiteral("班级名单|*.txt;*.csv|所有文件|*|"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("班级：三班.csv，2 名学生")});
    const QImage before = form->canvasImage().copy();
    EXPECT_EQ(callOnce(), 1u);
    EXPECT_EQ(form->canvasImage(), withName(before, QStringLiteral("赵六")));
    EXPECT_EQ(notices.last(), QStringLiteral("随机提问：三班.csv，第 1 轮"));

    // The next run still uses it, and its round.
    fresh(0, true);
    EXPECT_EQ(callOnce(), 2u);
    EXPECT_EQ(form->canvasImage(), withName(form->Background, QStringLiteral("钱七")));
    QFile ini(data.filePath(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("三班.csv")));
    // Nothing is ever written beside a list.
    EXPECT_EQ(QDir(QFileInfo(other).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("三班.csv")});
}

TEST_F(RollCallTest, AListThatCannotBeReadIsNeverChosen)
{
    writeList(kFive);
    const QString big = data.filePath(QStringLiteral("big.txt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(ListFile::MaxBytes + 1));
    }
    const QString folder = data.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : {big, folder, QString()}) {
        fresh(0);
        dialogs.errorBoxes.clear();
        dialogs.openNames.push_back(path); // empty: the dialog is cancelled
        form->menuAction("ChooseClass")->trigger();
        EXPECT_EQ(dialogs.errorBoxes.size(), path.isEmpty() ? 0 : 1) << path.toStdString();
        if (!path.isEmpty()) {
            ASSERT_EQ(dialogs.errorBoxes.size(), 1);
            EXPECT_TRUE(dialogs.errorBoxes[0].contains(path)) << dialogs.errorBoxes[0].toStdString();
        }
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("quorvel.ini"))));
        EXPECT_EQ(callOnce(), 1u); // still the default list
    }
}

TEST_F(RollCallTest, AChosenListThatWentAwayIsReportedByName)
{
    const QString other = data.filePath(QStringLiteral("四班.txt"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("h\nx\n");
    }
    dialogs.openNames.push_back(other);
    form->menuAction("ChooseClass")->trigger();
    QFile::remove(other);
    form->menuAction("N28")->trigger();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1);
    EXPECT_TRUE(dialogs.errorBoxes[0].contains(other));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->canvasImage(), form->Background);
}

TEST_F(RollCallTest, AbsentStudentsAreLeftOutForTheRestOfTheDay)
{
    writeList("学号,姓名\n1,张三\n2,李四\n3,张三\n4,王五\n");
    fresh(0);
    dialogs.absentAnswers.push_back(std::vector<bool>{true, false, true, false});
    form->menuAction("Absence")->trigger();
    ASSERT_EQ(dialogs.absentAsked.size(), 1u);
    EXPECT_EQ(dialogs.absentAsked[0], (QStringList{QStringLiteral("1 张三"), QStringLiteral("2 李四"),
                                                   QStringLiteral("3 张三"), QStringLiteral("4 王五")}));
    EXPECT_EQ(dialogs.absentShown[0], std::vector<bool>(4, false));
    EXPECT_EQ(notices.last(), QStringLiteral("今天缺席 2 人，随机提问不会叫到他们"));
    for (int i = 0; i < 6; ++i) {
        const std::size_t line = callOnce();
        EXPECT_TRUE(line == 2 || line == 4) << line;
    }
    // The marks are shown again the same day, in a new window too; cancelling keeps them.
    fresh(0, true);
    now = now.addSecs(3600);
    dialogs.absentAnswers.push_back(std::nullopt);
    form->menuAction("Absence")->trigger();
    EXPECT_EQ(dialogs.absentShown.back(), (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(callOnce(), 1u);
    // "全部出席" (every mark cleared) brings them back.
    dialogs.absentAnswers.push_back(std::vector<bool>(4, false));
    form->menuAction("Absence")->trigger();
    EXPECT_EQ(notices.last(), QStringLiteral("全部出席"));
    std::set<std::size_t> called;
    for (int i = 0; i < 8; ++i)
        called.insert(callOnce());
    EXPECT_TRUE(called.count(1) && called.count(3));

    // Marks made late in the day are gone the next morning.
    dialogs.absentAnswers.push_back(std::vector<bool>{true, true, true, false});
    form->menuAction("Absence")->trigger();
    now = QDateTime(now.date().addDays(1), QTime(0, 0, 1));
    dialogs.absentAnswers.push_back(std::nullopt);
    form->menuAction("Absence")->trigger();
    EXPECT_EQ(dialogs.absentShown.back(), std::vector<bool>(4, false));

    // With everyone absent the teacher is told why nobody is called.
    dialogs.absentAnswers.push_back(std::vector<bool>(4, true));
    form->menuAction("Absence")->trigger();
    const QImage before = form->canvasImage().copy();
    EXPECT_EQ(callOnce(), RollCall::NoLine);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("缺席")));
    EXPECT_EQ(form->canvasImage(), before);
}

TEST_F(RollCallTest, RestartingTheRoundMakesEveryoneCallableAtOnce)
{
    writeList(kFive);
    fresh(0);
    callOnce();
    callOnce();
    form->menuAction("RestartRound")->trigger();
    EXPECT_EQ(notices.last(), QStringLiteral("kq.txt：第 2 轮开始，每人都可能被叫到"));
    EXPECT_EQ(callOnce(), 1u);
    EXPECT_EQ(random->asked.back(), 4u); // everyone but the student called last
    EXPECT_EQ(notices.last(), QStringLiteral("随机提问：kq.txt，第 2 轮"));
}

TEST_F(RollCallTest, EachCallIsInTheHistory)
{
    writeList(kFive);
    fresh(0);
    for (int i = 0; i < 3; ++i) {
        now = now.addSecs(90);
        callOnce();
    }
    QFile f(data.filePath(QStringLiteral("classdata/history.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // spreadsheets take it for UTF-8
    const QStringList rows = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    const QString list = QDir::cleanPath(data.filePath(QStringLiteral("classdata/kq.txt")));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("日期时间,班级文件,姓名,轮次"),
                                 QStringLiteral("2026-03-02 09:01:30,%1,甲,1").arg(list),
                                 QStringLiteral("2026-03-02 09:03:00,%1,乙,1").arg(list),
                                 QStringLiteral("2026-03-02 09:04:30,%1,丙,1").arg(list), QString()}));
}

// The next roll call takes the last one's name away before it begins, so a short
// name never shows beside the tail of a long one; ink drawn over that name since
// is left alone.
TEST_F(RollCallTest, TheNextRollCallClearsTheLastName)
{
    writeList("姓名\n欧阳修远\n甲\n丁\n");
    for (TBrushStyle brush : {bsSolid, bsClear}) {
        fresh(0);
        form->canvas().Brush.SetStyle(brush);
        EXPECT_EQ(callOnce(), 1u);
        EXPECT_EQ(callOnce(), 2u);
        EXPECT_EQ(form->canvasImage(), withName(form->Background, QStringLiteral("甲"))) << "brush " << brush;

        // A stroke across the corner: the name under it stays, with the stroke.
        form->N16Click();
        drag(2, 20, 60, 24);
        const QImage inked = form->canvasImage().copy();
        EXPECT_EQ(callOnce(), 3u);
        EXPECT_NE(form->canvasImage().copy(0, 0, 80, 60), withName(form->Background, QStringLiteral("丁")).copy(0, 0, 80, 60));
        EXPECT_EQ(form->canvasImage(), withName(inked, QStringLiteral("丁")).copy()) << "brush " << brush;
    }
}

TEST_F(RollCallTest, NoticesGoToTheOverlaysNoticeLine)
{
    writeList(kFive);
    fresh(0);
    form->setRollCall(std::make_unique<RollCall>(std::make_unique<ManualClock>(), std::make_unique<FixedRandom>(0)));
    form->noticeLine()->setDuration(60 * 1000);
    form->menuAction("N28")->trigger();
    EXPECT_EQ(form->noticeLine()->text(), QStringLiteral("随机提问：kq.txt，第 1 轮"));
    form->menuAction("RestartRound")->trigger();
    EXPECT_EQ(form->noticeLine()->text(), QStringLiteral("kq.txt：第 2 轮开始，每人都可能被叫到"));
}

} // namespace
