// The classroom timer: what the digits say at each moment, the last ten seconds in red,
// one ring at the end, and a timer that goes on counting while the overlay is away and
// never shows in a saved picture.
#include "FormFixture.h"

#include "../support/ManualClock.h"
#include "classroom/ClassTimer.h"
#include "platform/KeySender.h"
#include "platform/Screen.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// One row of the countdown table. `at` counts from the start, so the test adds its start time of
// 5000 before asking the model.
struct Moment {
    long long at;     // ms after the start
    const char *text; // what the digits say
    bool warning;
    bool finished;
};

} // namespace

TEST(CountdownModelTest, ThreeMinutesSecondBySecond)
{
    // Rows sit on both sides of each change. The remaining time is rounded up: 1 ms in, 179999 ms
    // are left and still read 03:00, and 02:59 comes only at 1000. The warning begins with exactly
    // 10000 ms left and goes off again once the countdown is finished.
    const Moment moments[] = {
        {0, "03:00", false, false},       {1, "03:00", false, false},      {999, "03:00", false, false},
        {1000, "02:59", false, false},    {169999, "00:11", false, false}, {170000, "00:10", true, false},
        {179001, "00:01", true, false},   {179999, "00:01", true, false},  {180000, "00:00", false, true},
        {500000, "00:00", false, true},
    };
    CountdownModel m;
    // Starting at 5000 rather than 0 catches a model that takes the current time for the time
    // elapsed.
    m.startDown(5000, 180000);
    for (const Moment &mo : moments) {
        SCOPED_TRACE(mo.at);
        EXPECT_EQ(m.text(5000 + mo.at), QString::fromLatin1(mo.text));
        EXPECT_EQ(m.warning(5000 + mo.at), mo.warning);
        EXPECT_EQ(m.finished(5000 + mo.at), mo.finished);
    }
}

TEST(CountdownModelTest, NextChangeIsWhenTheDigitsChange)
{
    CountdownModel m;
    m.startDown(0, 61000);
    // The moments cover a start, the last millisecond before a change, a change itself and the
    // final second. From 60500, with 500 ms left, the next change is the end at 61000.
    for (long long t : {0LL, 1LL, 400LL, 999LL, 1000LL, 59999LL, 60500LL}) {
        const long long next = m.nextChange(t);
        ASSERT_GT(next, t);
        EXPECT_EQ(m.text(next - 1), m.text(t)) << t;
        EXPECT_NE(m.text(next), m.text(t)) << t;
    }
    // Once finished the digits no longer change, which -1 tells the caller.
    EXPECT_EQ(m.nextChange(61000), -1);
}

TEST(CountdownModelTest, PauseHoldsAndStopwatchCountsUpPastAnHour)
{
    CountdownModel m;
    m.startDown(0, 60000);
    // Ten seconds are used up here, so 50 s stay on the digits until the resume at 40000; five
    // seconds after that they read 00:45.
    m.pause(10000);
    EXPECT_EQ(m.text(40000), QStringLiteral("00:50"));
    EXPECT_EQ(m.nextChange(40000), -1);
    m.resume(40000);
    EXPECT_EQ(m.text(45000), QStringLiteral("00:45"));
    // Sixty seconds of counting, thirty of them paused: the end comes at 90 s.
    EXPECT_FALSE(m.finished(89999));
    EXPECT_TRUE(m.finished(90000));

    m.startUp(0);
    // Counting up rounds down, unlike the countdown: 999 ms is still 00:00. Hours appear without a
    // leading zero, as 3723 s gives 1:02:03.
    EXPECT_EQ(m.text(999), QStringLiteral("00:00"));
    EXPECT_EQ(m.text(61000), QStringLiteral("01:01"));
    EXPECT_EQ(m.text(3723000), QStringLiteral("1:02:03"));
    EXPECT_FALSE(m.warning(3723000));
    EXPECT_FALSE(m.finished(3723000));
}

// Runs the timer inside a real form on a clock that moves only when a test advances it, and counts
// the rings instead of sounding them.
class ClassTimerTest : public FormTest {
protected:
    void SetUp() override
    {
        TForm1::Options o = options(QString(), true);
        o.touchClock = &clock;
        o.timerRing = [this] { ++rings; };
        makeForm(o);
    }
    // Looked up afresh on each call, because closing the timer destroys it; the result is null
    // while none is open.
    ClassTimer *timer() const { return form->findChild<ClassTimer *>(QString(), Qt::FindDirectChildrenOnly); }
    // The preset buttons share one object name and are told apart by their "minutes" property. A
    // number without a button leaves the chooser open, and the last assertion reports it.
    void startMinutes(int minutes)
    {
        form->menuAction("Timer")->trigger();
        ASSERT_NE(timer(), nullptr);
        ASSERT_TRUE(timer()->showingChooser());
        for (auto *b : timer()->findChildren<QPushButton *>(QStringLiteral("TimerPreset")))
            if (b->property("minutes").toInt() == minutes)
                b->click();
        ASSERT_FALSE(timer()->showingChooser());
    }
    // Refreshes by hand after moving the clock, so the digits can be checked at once without
    // running the event loop. A timer must be open.
    void advance(long long ms)
    {
        clock.advance(ms);
        timer()->refresh();
    }
    // Looks for the literal colour in the style sheet, so a new warning colour in the timer must
    // be changed here too.
    bool digitsRed() const { return timer()->digitsLabel()->styleSheet().contains(QStringLiteral("#d01010")); }

    ManualClock clock;
    int rings = 0;
};

TEST_F(ClassTimerTest, OneMinuteTurnsRedThenRingsOnceAndStays)
{
    // Taken before the timer opens, to compare with the composed picture while it is showing.
    const QImage saved = form->composedScreen();
    startMinutes(1);
    EXPECT_EQ(timer()->digits(), QStringLiteral("01:00"));
    EXPECT_FALSE(digitsRed());
    // Readable from the back of the room.
    EXPECT_GE(QFontInfo(timer()->digitsLabel()->font()).pixelSize(), form->height() / 8);
    EXPECT_TRUE(form->rect().contains(timer()->geometry()));
    // Never in the saved or copied picture.
    EXPECT_EQ(form->composedScreen(), saved);

    // Leaves 10001 ms, which rounds up to 00:11; one millisecond more reaches the warning limit.
    advance(49999);
    EXPECT_EQ(timer()->digits(), QStringLiteral("00:11"));
    EXPECT_FALSE(digitsRed());
    advance(1);
    EXPECT_EQ(timer()->digits(), QStringLiteral("00:10"));
    EXPECT_TRUE(digitsRed());
    EXPECT_EQ(rings, 0);
    advance(10000);
    EXPECT_EQ(timer()->digits(), QStringLiteral("00:00"));
    EXPECT_EQ(rings, 1);
    const bool flash = timer()->flashing();
    advance(500);
    EXPECT_NE(timer()->flashing(), flash);
    advance(60000);
    EXPECT_EQ(rings, 1);
    // It stays until it is closed.
    ASSERT_NE(timer(), nullptr);
    timer()->findChild<QPushButton *>(QStringLiteral("TimerCloseRunning"))->click();
    // Deferred deletion needs its event delivered by hand here, otherwise the lookup below would
    // still find the closed timer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timer(), nullptr);
}

TEST_F(ClassTimerTest, GoesOnCountingInDesktopModeAndAcrossAPageTurn)
{
    setScreenGrabOverride([] { return testBackground(screenSize()); });
    setKeySenderOverride([](int, Qt::KeyboardModifiers) { return true; }, true);
    startMinutes(3);
    form->DesktopModeClick();
    // Moves the clock alone, without a refresh, while the overlay is away. The digits must catch
    // up afterwards from the clock: 180 s less 30 s is 02:30.
    clock.advance(30000);
    form->comeBack();
    ASSERT_NE(timer(), nullptr);
    timer()->refresh();
    EXPECT_EQ(timer()->digits(), QStringLiteral("02:30"));

    form->turnPage(Qt::Key_PageDown);
    clock.advance(60000);
    // Real time, separate from the manual clock: it only bounds the wait for the page turn, which
    // needs events to finish.
    QElapsedTimer t;
    t.start();
    while (form->turningPage() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(form->turningPage());
    ASSERT_NE(timer(), nullptr);
    timer()->refresh();
    EXPECT_EQ(timer()->digits(), QStringLiteral("01:30"));
    setScreenGrabOverride({});
    setKeySenderOverride({}, true);
}

TEST_F(ClassTimerTest, MinutesAndSecondsFromTheLargeButtonsAndCountingUp)
{
    form->menuAction("Timer")->trigger();
    ASSERT_NE(timer(), nullptr);
    auto click = [this](const char *name, int times) {
        auto *b = timer()->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        for (int i = 0; i < times; ++i)
            b->click();
    };
    // Two minutes to start with: down to one, then 45 seconds.
    click("TimerMinutesDown", 1);
    // Each click adds five seconds, so nine make 45.
    click("TimerSecondsUp", 9);
    click("TimerStart", 1);
    EXPECT_EQ(timer()->digits(), QStringLiteral("01:45"));
    // The same command again brings the chooser back; counting up starts at zero.
    form->menuAction("Timer")->trigger();
    EXPECT_TRUE(timer()->showingChooser());
    click("TimerCountUp", 1);
    EXPECT_EQ(timer()->digits(), QStringLiteral("00:00"));
    advance(61500);
    EXPECT_EQ(timer()->digits(), QStringLiteral("01:01"));
    EXPECT_FALSE(digitsRed());
    EXPECT_EQ(rings, 0);
}

TEST_F(ClassTimerTest, DragsAnywhereOnTheOverlayButNotOffIt)
{
    startMinutes(5);
    ClassTimer *t = timer();
    const QPoint start = t->pos();
    const QPoint grab(10, 10);
    // Half way to the left edge and 200 down. The assertion below makes sure the timer did not
    // start at that edge, where there would be no sideways move to test.
    const QPoint by(-start.x() / 2, 200);
    ASSERT_LT(by.x(), 0);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand so that it carries the held left button and a global position that matches the
    // local one.
    QMouseEvent moveTo(QEvent::MouseMove, QPointF(grab + by), t->mapToGlobal(QPointF(grab + by)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t, &moveTo);
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, grab + by);
    EXPECT_EQ(t->pos(), start + by);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, grab);
    // Far beyond the top left corner, so the timer must stop at (0, 0) instead of following the
    // pointer.
    QMouseEvent far(QEvent::MouseMove, QPointF(-5000, -5000), t->mapToGlobal(QPointF(-5000, -5000)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t, &far);
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, QPoint(-5000, -5000));
    EXPECT_EQ(t->pos(), QPoint(0, 0));
}
