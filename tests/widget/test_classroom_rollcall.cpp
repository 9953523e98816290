// The random roll call on a real overlay, run step by step on a hand-driven clock
// with a fixed random choice.
#include "FormFixture.h"

#include "classroom/RollCall.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Steps run only when the test fires them.
struct ManualClock : RollCallClock {
    std::function<void()> pending;
    std::vector<int> delays;
    void schedule(int ms, std::function<void()> fire) override
    {
        delays.push_back(ms);
        pending = std::move(fire);
    }
    void cancel() override { pending = nullptr; }
    bool fire()
    {
        if (!pending)
            return false;
        auto f = std::move(pending);
        pending = nullptr;
        f();
        return true;
    }
};

struct FixedRandom : RandomSource {
    explicit FixedRandom(std::size_t k) : k(k) {}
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

} // namespace
