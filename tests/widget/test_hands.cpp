// Hands on the touch screen: a palm rubs out, and with "多人书写" every finger writes its
// own stroke. Touches with a contact size go in through Qt's platform interface, the
// way a panel's driver delivers them; the others through QTest's touch sequences.
#include "FormFixture.h"

#include "app/Toolbar.h"
#include "platform/SettingsFile.h"
#include "shapes/Unit.h"
#include "tests/support/ManualClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>
#include <vector>

#ifdef QUORVEL_TOUCH_CONTACT
#include <qpa/qwindowsysteminterface.h>
#endif

namespace {

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// One touch point of an event: where it is on the overlay and how wide its contact.
struct Contact {
    int id;
    QPoint pos;
    QEventPoint::State state;
    double width = 0; // 0: the panel reports no size
};

class Hands : public FormTest {
protected:
    void SetUp() override { start(QString()); }
    void start(const QString &dataDir)
    {
        TForm1::Options o = options(dataDir, true);
        o.touchClock = &clock;
        o.touchScreen = false;
        makeForm(o);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (form && form->PopupMenu1)
            form->PopupMenu1->hide();
        FormTest::TearDown();
    }

    // Sends one touch event with every point down listed, as a driver does.
    bool send(const std::vector<Contact> &contacts)
    {
#ifdef QUORVEL_TOUCH_CONTACT
        QList<QWindowSystemInterface::TouchPoint> points;
        const QRectF screen = form->screen()->geometry();
        for (const Contact &c : contacts) {
            QWindowSystemInterface::TouchPoint p;
            p.id = c.id;
            p.state = c.state;
            p.pressure = c.state == QEventPoint::State::Released ? 0 : 1;
            const QPointF global = form->mapToGlobal(QPointF(c.pos));
            p.area = QRectF(0, 0, c.width, c.width);
            p.area.moveCenter(global);
            p.normalPosition = QPointF(global.x() / screen.width(), global.y() / screen.height());
            points.append(p);
        }
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
            form->windowHandle(), touchScreen(), points);
        QApplication::processEvents();
        return true;
#else
        (void)contacts;
        return false;
#endif
    }
    bool untouched(const QRect &area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (pixel(x, y) != bg(x, y))
                    return false;
        return true;
    }
    bool inkAt(int x, int y) { return pixel(x, y) != bg(x, y); }
    QTest::QTouchEventWidgetSequence touch() { return QTest::touchEvent(form.get(), touchScreen()); }

    ManualClock clock;
};

#define NEEDS_CONTACT_SIZE()                                                                                        \
    if (!send({}))                                                                                                  \
    GTEST_SKIP() << "built without Qt's platform interface headers (qt6-base-private-dev): no touch with a size"

using S = QEventPoint::State;
constexpr double kPalm = 300; // wider than 3 cm on any screen up to 250 dots per inch
constexpr double kFinger = 12;

TEST_F(Hands, APalmRubsOutUnderADiscOfItsWidthAsOneStep)
{
    NEEDS_CONTACT_SIZE();
    drag(100, 150, 700, 150);
    drag(100, 500, 700, 500);
    ASSERT_EQ(form->Shapes->Count(), 2);
    ASSERT_TRUE(inkAt(400, 150));
    // The palm lands on the first line's middle and slides along it; the second line,
    // 330 px away, is out of its reach.
    send({{1, {400, 150}, S::Pressed, kPalm}});
    EXPECT_FALSE(inkAt(400, 150)) << "the palm's landing rubs out under it";
    EXPECT_FALSE(inkAt(520, 150)) << "the disc is as wide as the palm, not the pen's eraser";
    send({{1, {450, 160}, S::Updated, kPalm}});
    send({{1, {500, 170}, S::Updated, kPalm}});
    send({{1, {500, 170}, S::Released, kPalm}});
    EXPECT_TRUE(untouched(QRect(260, 140, 380, 20))) << "ink left in the palm's way";
    EXPECT_TRUE(inkAt(150, 150)) << "the line's ends beyond the palm stay";
    EXPECT_TRUE(inkAt(680, 150));
    EXPECT_TRUE(inkAt(400, 500)) << "the other line was out of reach";
    // The whole rub is one step: undo brings the line back whole.
    form->DeleteClick();
    EXPECT_TRUE(inkAt(400, 150));
    EXPECT_TRUE(inkAt(500, 150));
    EXPECT_EQ(form->Shapes->Count(), 2);
    form->DeleteClick();
    EXPECT_EQ(form->Shapes->Count(), 1) << "the palm's rub was more than one step";
}

TEST_F(Hands, APalmRestingDuringAnotherFingersStrokeKeepsThatStroke)
{
    NEEDS_CONTACT_SIZE();
    struct Case {
        const char *what;
        int palmAfter; // ms after the finger landed
    };
    // Within the time a second finger makes a two-finger gesture, and later.
    for (const Case &c : {Case{"the palm lands with the finger", 40}, Case{"the palm lands later", 400}}) {
        SCOPED_TRACE(c.what);
        form->N4Click();
        drag(650, 100, 650, 580); // old ink under where the palm rests
        send({{1, {100, 200}, S::Pressed, kFinger}});
        clock.advance(c.palmAfter);
        send({{1, {100, 200}, S::Stationary, kFinger}, {2, {650, 400}, S::Pressed, kPalm}});
        send({{1, {200, 200}, S::Updated, kFinger}, {2, {655, 405}, S::Updated, kPalm}});
        send({{1, {300, 200}, S::Updated, kFinger}, {2, {655, 405}, S::Stationary, kPalm}});
        send({{1, {400, 200}, S::Updated, kFinger}, {2, {655, 405}, S::Released, kPalm}});
        send({{1, {500, 200}, S::Updated, kFinger}});
        send({{1, {500, 200}, S::Released, kFinger}});
        clock.advance(1000);
        EXPECT_FALSE(form->PopupMenu1->isVisible());
        for (int x : {120, 250, 350, 450})
            EXPECT_TRUE(inkAt(x, 200)) << "the stroke stopped before x=" << x;
        EXPECT_FALSE(inkAt(650, 400)) << "the palm did not rub out";
        EXPECT_TRUE(inkAt(650, 150));
        // The old line in two pieces, and the finger's whole stroke.
        ASSERT_EQ(form->Shapes->Count(), 3);
        const auto *stroke = dynamic_cast<const UnitStroke *>(form->Shapes->Items().back());
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->Points().front(), QPoint(100, 200));
        EXPECT_EQ(stroke->Points().back(), QPoint(500, 200));
    }
}

// A finger's stroke that ends while a palm still rubs out changes the page under the
// palm: what the palm took until then becomes a step of its own, and undo gives every
// piece back in order, nothing lost.
TEST_F(Hands, AStrokeEndingUnderARestingPalmLosesNothingToUndo)
{
    NEEDS_CONTACT_SIZE();
    drag(100, 150, 700, 150);
    send({{2, {200, 400}, S::Pressed, kFinger}});
    send({{2, {300, 400}, S::Updated, kFinger}, {1, {250, 150}, S::Pressed, kPalm}});
    send({{2, {350, 400}, S::Updated, kFinger}, {1, {250, 150}, S::Stationary, kPalm}});
    send({{2, {350, 400}, S::Released, kFinger}, {1, {250, 150}, S::Stationary, kPalm}});
    send({{1, {550, 150}, S::Updated, kPalm}});
    send({{1, {550, 150}, S::Released, kPalm}});
    EXPECT_FALSE(inkAt(250, 150));
    EXPECT_FALSE(inkAt(550, 150));
    EXPECT_TRUE(inkAt(320, 400)) << "the finger's stroke is gone";
    while (form->scene().canUndo())
        form->DeleteClick();
    EXPECT_EQ(form->Shapes->Count(), 0);
    // Redone to the line alone, the line comes back whole.
    form->RedoClick();
    ASSERT_EQ(form->Shapes->Count(), 1);
    for (int x : {150, 250, 400, 550, 650})
        EXPECT_TRUE(inkAt(x, 150)) << x;
}

TEST_F(Hands, NoContactSizeOrAFingersContactChangesNothing)
{
    NEEDS_CONTACT_SIZE();
    for (double width : {0.0, kFinger}) {
        SCOPED_TRACE(width);
        form->N4Click();
        drag(100, 300, 700, 300);
        const int before = form->Shapes->Count();
        // A finger across the line draws, as before: nothing is rubbed out.
        send({{1, {400, 200}, S::Pressed, width}});
        send({{1, {400, 300}, S::Updated, width}});
        send({{1, {400, 400}, S::Updated, width}});
        send({{1, {400, 400}, S::Released, width}});
        EXPECT_TRUE(inkAt(300, 300));
        EXPECT_TRUE(inkAt(500, 300));
        EXPECT_TRUE(inkAt(400, 250)) << "the finger did not draw";
        EXPECT_EQ(form->Shapes->Count(), before + 1);
        clock.advance(1000);
    }
}

TEST_F(Hands, TheSettingsFileSetsThePalmsWidthAndZeroTurnsItOff)
{
    NEEDS_CONTACT_SIZE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataDir = dir.path() + QLatin1Char('/');
    for (const char *mm : {"0", "200"}) {
        SCOPED_TRACE(mm);
        QString error;
        ASSERT_TRUE(SettingsFile::setValue(SettingsFile::pathFor(dataDir), QStringLiteral("touch/palmWidthMm"),
                                           QString::fromLatin1(mm), error))
            << error.toStdString();
        form.reset();
        start(dataDir);
        drag(100, 300, 700, 300);
        send({{1, {400, 300}, S::Pressed, kPalm}});
        send({{1, {400, 300}, S::Released, kPalm}});
        EXPECT_TRUE(inkAt(400, 300)) << "a palm-sized touch still rubbed out";
    }
    form.reset(); // before its data folder goes
}

TEST_F(Hands, TenFingersWriteTenStrokesAsTenStepsInSeveralWriters)
{
    form->menuAction("MultiWriter")->trigger();
    ASSERT_TRUE(form->menuAction("MultiWriter")->isChecked());
    ASSERT_TRUE(form->multiWriter());
    EXPECT_TRUE(form->toolbar()->button("MultiWriter")->isChecked()) << "the toolbar's button does not show it on";
    constexpr int kFingers = 10;
    auto seq = touch();
    for (int f = 0; f < kFingers; ++f)
        seq.press(f, QPoint(40 + 70 * f, 100));
    seq.commit();
    for (int step = 1; step <= 5; ++step) {
        auto moves = touch();
        for (int f = 0; f < kFingers; ++f)
            moves.move(f, QPoint(40 + 70 * f + 4 * step, 100 + 60 * step));
        moves.commit();
    }
    // An eleventh finger while ten write is ignored.
    touch().stationary(0).press(10, QPoint(700, 550)).commit();
    touch().stationary(0).move(10, QPoint(750, 550)).commit();
    auto ups = touch();
    for (int f = 0; f < kFingers; ++f)
        ups.release(f, QPoint(40 + 70 * f + 20, 400));
    ups.release(10, QPoint(750, 550));
    ups.commit();
    ASSERT_EQ(form->Shapes->Count(), kFingers);
    EXPECT_TRUE(untouched(QRect(690, 540, 70, 20))) << "an eleventh finger wrote";
    for (int f = 0; f < kFingers; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(inkAt(40 + 70 * f + 12, 280)) << "no ink along finger " << f;
    }
    // Each stroke is its own item with its own finger's points and its own step.
    std::set<int> starts;
    for (Unit *u : form->Shapes->Items()) {
        auto *s = dynamic_cast<UnitStroke *>(u);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Points().size(), 6u) << "the landing and five moves";
        starts.insert(s->Points().front().x());
    }
    EXPECT_EQ(starts.size(), std::size_t(kFingers));
    for (int undone = 1; undone <= kFingers; ++undone) {
        ASSERT_TRUE(form->scene().canUndo());
        form->DeleteClick();
        EXPECT_EQ(form->Shapes->Count(), kFingers - undone);
    }
    EXPECT_FALSE(form->scene().canUndo());
}

TEST_F(Hands, SeveralWritersTurnOffTapGesturesNotTheLongPressNorTheMouse)
{
    form->MultiWriterClick();
    drag(100, 550, 600, 550); // the mouse draws as before
    ASSERT_EQ(form->Shapes->Count(), 1);
    // Two fingers tapped together: two dots, no undo. Three fingers: no redo either.
    touch().press(0, QPoint(300, 300)).press(1, QPoint(400, 300)).commit();
    clock.advance(60);
    touch().release(0, QPoint(300, 300)).release(1, QPoint(400, 300)).commit();
    EXPECT_EQ(form->Shapes->Count(), 1) << "the two-finger tap undid";
    form->DeleteClick();
    ASSERT_EQ(form->Shapes->Count(), 0);
    touch().press(0, QPoint(300, 300)).press(1, QPoint(350, 300)).press(2, QPoint(400, 300)).commit();
    clock.advance(60);
    touch().release(0, QPoint(300, 300)).release(1, QPoint(350, 300)).release(2, QPoint(400, 300)).commit();
    EXPECT_EQ(form->Shapes->Count(), 0) << "the three-finger tap redid";
    // Two fingers landing together and moving write two strokes.
    touch().press(0, QPoint(200, 200)).press(1, QPoint(200, 400)).commit();
    touch().move(0, QPoint(300, 200)).move(1, QPoint(300, 400)).commit();
    touch().release(0, QPoint(300, 200)).release(1, QPoint(300, 400)).commit();
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_TRUE(inkAt(250, 200));
    EXPECT_TRUE(inkAt(250, 400));
    // A finger held still opens the menu and leaves nothing.
    touch().press(0, QPoint(500, 400)).commit();
    clock.advance(200);
    touch().move(0, QPoint(503, 402)).commit();
    clock.advance(400);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    touch().release(0, QPoint(503, 402)).commit();
    QApplication::processEvents();
    EXPECT_TRUE(form->PopupMenu1->isVisible()) << "the lift chose an item";
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_TRUE(untouched(QRect(495, 395, 15, 15)));
    form->PopupMenu1->hide();
    // Off again: two fingers tap undo once more.
    form->MultiWriterClick();
    EXPECT_FALSE(form->menuAction("MultiWriter")->isChecked());
    EXPECT_FALSE(form->toolbar()->button("MultiWriter")->isChecked());
    touch().press(0, QPoint(300, 300)).press(1, QPoint(400, 300)).commit();
    clock.advance(60);
    touch().release(0, QPoint(300, 300)).release(1, QPoint(400, 300)).commit();
    EXPECT_EQ(form->Shapes->Count(), 1) << "two fingers did not undo with several writers off";
}

TEST_F(Hands, AWritersMoveOnlyRepaintsItsSegment)
{
    form->MultiWriterClick();
    touch().press(0, QPoint(100, 100)).press(1, QPoint(600, 400)).commit();
    QApplication::processEvents();
    // The canvas reports every rectangle it draws; a move's must be the segment's box.
    QRegion damaged;
    form->canvas().onDamage = [&](const QRect &r) { damaged += r; };
    touch().move(0, QPoint(130, 110)).move(1, QPoint(620, 440)).commit();
    const QRect box = damaged.boundingRect();
    EXPECT_FALSE(damaged.isEmpty());
    EXPECT_LT(damaged.rectCount(), 8);
    for (const QRect &r : damaged)
        EXPECT_LT(r.width() * r.height(), 60 * 60) << "a move repainted far more than its segment";
    EXPECT_TRUE(box.contains(QPoint(115, 105)));
    EXPECT_TRUE(box.contains(QPoint(610, 420)));
    form->canvas().onDamage = [w = form.get()](const QRect &r) { w->update(r); };
    touch().release(0, QPoint(130, 110)).release(1, QPoint(620, 440)).commit();
}

} // namespace
