// The overlay under a finger: synthetic touch events from a touch screen, with the
// gesture clock moved by hand. A long press opens the menu and leaves nothing, one
// finger draws, a palm is ignored, two and three fingers tap undo and redo.
#include "FormFixture.h"

#include "app/Toolbar.h"
#include "capture/PicturePanel.h"
#include "shapes/Unit.h"
#include "tests/support/ManualClock.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <vector>

namespace {

// Plays touch and tablet input into the overlay and reads the outcome from the shape list, the
// undo state, the canvas pixels and the popup menu. The form takes its gesture time from the
// fixture's ManualClock, so the touch() statements and the clock.advance() calls between them form
// the gesture's exact timeline and no test waits. The touch device is created on the first call
// and shared by the tests after it. Pen input goes another way: sendTablet() hands events straight
// to the form.
QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

class Touch : public FormTest {
protected:
    void SetUp() override
    {
        TForm1::Options o = options(QString(), true);
        o.touchClock = &clock;
        // Keeps the toolbar hidden at the start, so it covers no part of the canvas; the toolbar
        // button test shows it itself.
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

    // The returned sequence sends its event when it is destroyed, at the end of the statement.
    // Points chained in one statement therefore arrive together in one event, while separate
    // statements give separate events.
    QTest::QTouchEventWidgetSequence touch() { return QTest::touchEvent(form.get(), touchScreen()); }
    // Whether the canvas shows the background everywhere in the area.
    bool untouched(const QRect &area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (pixel(x, y) != bg(x, y))
                    return false;
        return true;
    }
    bool menuShown() const { return form->PopupMenu1->isVisible(); }

    ManualClock clock;
};

TEST_F(Touch, LongPressOpensTheMenuWithTallItemsAndLeavesNoInk)
{
    touch().press(0, QPoint(200, 200));
    clock.advance(200);
    touch().move(0, QPoint(205, 204)); // a finger is never quite still
    EXPECT_FALSE(untouched(QRect(195, 195, 20, 20))) << "the stroke should show at once";
    // 200 + 399 is 599 ms since the press, one short of the limit; the next step makes 600 and
    // opens the menu. The time counts from the press, so the small move at 200 has not restarted
    // it.
    clock.advance(399);
    EXPECT_FALSE(menuShown());
    clock.advance(1);
    ASSERT_TRUE(menuShown());
    // Qt may nudge a popup by a few pixels; the finger is at its corner.
    EXPECT_LE((form->PopupMenu1->pos() - form->mapToGlobal(QPoint(205, 204))).manhattanLength(), 12)
        << "the menu opens at the finger";
    for (const char *item : {"N4", "N15", "N1"})
        EXPECT_GE(form->PopupMenu1->actionGeometry(form->menuAction(item)).height(), 40) << item;
    touch().release(0, QPoint(205, 204));
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_FALSE(form->scene().canUndo());
    EXPECT_FALSE(form->PenDown);
    // The finger had left ink by the first check, so this area, which covers both its positions,
    // shows that opening the menu took it back.
    EXPECT_TRUE(untouched(QRect(190, 190, 30, 30)));

    // The secondary button opens the menu with its ordinary items again.
    form->PopupMenu1->hide();
    press(300, 300, Qt::RightButton);
    release(300, 300, Qt::RightButton);
    ASSERT_TRUE(menuShown());
    EXPECT_LT(form->PopupMenu1->actionGeometry(form->menuAction("N1")).height(), 40);
}

// The menu a long press opens is under the finger; the lift of that finger must choose
// nothing there, however it comes (Qt turns the touch into mouse steps for a popup, and
// a release after a move over an item would choose it). A later tap chooses.
TEST_F(Touch, TheLiftThatEndsALongPressChoosesNothingATapThenChooses)
{
    struct Case {
        const char *what;
        std::vector<QPoint> wobble; // where the finger goes after the menu opened
        QPoint lift;
    };
    const Case cases[] = {
        {"lifted where it held", {}, {503, 402}},
        {"lifted after a wobble over the first item", {{508, 406}, {512, 409}}, {512, 409}},
        {"lifted a few pixels off", {}, {515, 412}},
        {"slid down over other items, then lifted", {{510, 430}, {512, 470}}, {512, 470}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        drag(100, 300, 300, 300);
        ASSERT_EQ(form->Shapes->Count(), 1);
        const QRgb ink = pixel(200, 300);
        ASSERT_NE(ink, bg(200, 300));
        touch().press(0, QPoint(500, 400));
        clock.advance(100);
        touch().move(0, QPoint(503, 402));
        clock.advance(500);
        ASSERT_TRUE(menuShown());
        for (const QPoint &p : c.wobble)
            touch().move(0, p);
        touch().release(0, c.lift);
        QApplication::processEvents();
        EXPECT_TRUE(menuShown()) << "the lift closed the menu";
        EXPECT_EQ(form->Shapes->Count(), 1) << "the lift chose an item (\"清除屏幕\" wiped the page)";
        EXPECT_EQ(pixel(200, 300), ink);

        // A tap on "清除屏幕" then chooses it.
        QMenu *menu = form->PopupMenu1;
        const QPoint item = menu->actionGeometry(form->menuAction("N4")).center();
        QTest::touchEvent(menu, touchScreen()).press(1, item);
        QTest::touchEvent(menu, touchScreen()).release(1, item);
        QApplication::processEvents();
        EXPECT_FALSE(menuShown()) << "the tap did not close the menu";
        EXPECT_EQ(form->Shapes->Count(), 0) << "the tap did not choose the item";
        form->PopupMenu1->hide();
        clock.advance(1000);
    }
}

TEST_F(Touch, LongPressWithTheRectangleToolLeavesNoShape)
{
    form->RecttClick();
    touch().press(0, QPoint(200, 200));
    touch().move(0, QPoint(205, 205));
    clock.advance(600);
    ASSERT_TRUE(menuShown());
    touch().release(0, QPoint(205, 205));
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_FALSE(form->scene().canUndo());
    EXPECT_FALSE(form->Pressed);
}

TEST_F(Touch, ShortTouchWithMovementDraws)
{
    touch().press(0, QPoint(100, 100));
    clock.advance(30);
    touch().move(0, QPoint(140, 100));
    clock.advance(30);
    touch().move(0, QPoint(180, 120));
    clock.advance(30);
    touch().release(0, QPoint(180, 120));
    // Waiting well beyond 600 ms after the lift shows that no long press is still pending.
    clock.advance(1000);
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_TRUE(form->scene().canUndo());
    EXPECT_EQ(pixel(120, 100), qRgb(0, 0, 255)) << "blue ink along the stroke";
}

TEST_F(Touch, LateSecondTouchDuringAStrokeChangesNothing)
{
    touch().press(0, QPoint(100, 100));
    clock.advance(40);
    touch().move(0, QPoint(130, 100));
    // The palm comes 240 ms after the finger, which has already moved 30 pixels, so it cannot
    // count as the second finger of a tap; in the undo test it follows after 60.
    clock.advance(200);
    // The palm lands, slides and lifts while the finger keeps drawing.
    touch().stationary(0).press(1, QPoint(400, 400));
    clock.advance(20);
    touch().move(0, QPoint(160, 100)).move(1, QPoint(460, 420));
    clock.advance(20);
    touch().stationary(0).release(1, QPoint(460, 420));
    clock.advance(20);
    touch().release(0, QPoint(160, 100));
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_TRUE(untouched(QRect(380, 380, 100, 60))) << "the palm drew";
    EXPECT_EQ(pixel(150, 100), qRgb(0, 0, 255)) << "the finger's stroke went on";
    form->DeleteClick();
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_FALSE(form->scene().canUndo()) << "the palm made a step of its own";
}

TEST_F(Touch, TwoFingerTapUndoesThreeFingerTapRedoes)
{
    drag(100, 300, 300, 300);
    ASSERT_EQ(form->Shapes->Count(), 1);

    // For 60 ms this is a single finger and may start a stroke. The second one turns it into a tap
    // of 160 ms in all, so the begun stroke has to vanish without becoming the step that gets
    // undone.
    touch().press(0, QPoint(500, 200));
    clock.advance(60);
    touch().stationary(0).press(1, QPoint(600, 200));
    clock.advance(100);
    touch().release(0, QPoint(500, 200)).release(1, QPoint(602, 201));
    EXPECT_EQ(form->Shapes->Count(), 0) << "two fingers undo the stroke";
    EXPECT_TRUE(form->scene().canRedo());
    EXPECT_TRUE(untouched(QRect(480, 180, 140, 40))) << "the first finger left ink";

    clock.advance(500);
    touch().press(0, QPoint(500, 200)).press(1, QPoint(550, 200)).press(2, QPoint(600, 200));
    clock.advance(120);
    touch().release(0, QPoint(500, 200)).release(1, QPoint(550, 200)).release(2, QPoint(600, 200));
    EXPECT_EQ(form->Shapes->Count(), 1) << "three fingers redo it";
    EXPECT_EQ(pixel(200, 300), qRgb(0, 0, 255));
    EXPECT_FALSE(menuShown());
}

// On KDE Plasma the compositor keeps three fingers that land together for its own
// gestures: the overlay sees the first fingers and then a cancel. That cancel is the
// teacher's three-finger tap.
TEST_F(Touch, ThreeFingersTakenByTheCompositorRedo)
{
    struct Case {
        const char *what;
        int seen; // fingers the overlay saw land, 30 ms apart, before the cancel
        bool redoes;
    };
    for (const Case &c : {Case{"30 ms apart, the third taken", 2, true},
                          Case{"the first seen, the others together", 1, true},
                          Case{"none seen: a touch that went elsewhere", 0, false}}) {
        SCOPED_TRACE(c.what);
        drag(100, 300, 300, 300);
        const int shapes = form->Shapes->Count();
        form->DeleteClick();
        ASSERT_EQ(form->Shapes->Count(), shapes - 1);
        ASSERT_TRUE(form->scene().canRedo());
        for (int i = 0; i < c.seen; ++i) {
            auto seq = touch();
            for (int j = 0; j < i; ++j)
                seq.stationary(j);
            seq.press(i, QPoint(500 + 50 * i, 200));
            seq.commit();
            clock.advance(30);
        }
        QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
        QApplication::sendEvent(form.get(), &cancel);
        EXPECT_EQ(form->Shapes->Count(), c.redoes ? shapes : shapes - 1) << "redone or not";
        EXPECT_TRUE(untouched(QRect(480, 180, 140, 40))) << "a finger left ink";
        EXPECT_FALSE(menuShown());
        // What Qt still holds of the fingers goes; it changes nothing.
        if (c.seen) {
            auto seq = touch();
            for (int i = 0; i < c.seen; ++i)
                seq.release(i, QPoint(500 + 50 * i, 200));
        }
        EXPECT_EQ(form->Shapes->Count(), c.redoes ? shapes : shapes - 1);
        clock.advance(1000);
    }
}

// Three fingers landing in one frame on KDE Plasma: the compositor takes them before Qt
// delivers any, and the window hears of them from the seat itself, with where they landed.
class TouchTaken : public Touch {
protected:
    void SetUp() override
    {
        TForm1::Options o = options(QString(), true);
        o.touchClock = &clock;
        o.touchScreen = false;
        o.touchesTaken = [this](std::function<void(const std::vector<QPoint> &)> handler) { taken = handler; };
        makeForm(o);
        QApplication::processEvents();
        ASSERT_TRUE(taken);
    }
    std::function<void(const std::vector<QPoint> &)> taken;
};

TEST_F(TouchTaken, FingersOnThePageRedoThoseOnTheToolbarATextBoxOrWithSeveralWritersDoNot)
{
    form->ToolbarClick();
    ASSERT_TRUE(form->toolbar()->isVisible());
    const QPoint onBar = form->toolbar()->button("Undo")->geometry().translated(form->toolbar()->pos()).center();
    const QPoint onBox(-1, -1); // where a text box is, once one is open
    const QPoint a(500, 200), b(550, 200), c(600, 200);
    struct Case {
        const char *what;
        std::vector<QPoint> landed;
        bool writers;
        bool redoes;
    };
    const Case cases[] = {
        {"three on the page", {a, b, c}, false, true},
        {"two on the page", {a, b}, false, true},
        {"the first on the toolbar", {onBar, a, b}, false, false},
        {"the first on a text box", {onBox, a, b}, false, false},
        {"one on the page, the other on the toolbar", {a, onBar}, false, false},
        {"with several writers", {a, b, c}, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        drag(100, 300, 300, 300);
        const int shapes = form->Shapes->Count();
        form->DeleteClick();
        ASSERT_TRUE(form->scene().canRedo());
        if (k.writers)
            form->MultiWriterClick();
        std::vector<QPoint> landed = k.landed;
        if (landed.front() == onBox) {
            // A box as the text tool sizes it for its first letters.
            QLineEdit *box = form->newTextBox(600, 500);
            ASSERT_TRUE(box);
            box->resize(200, 40);
            landed.front() = box->geometry().center();
            ASSERT_EQ(form->childAt(landed.front()), box);
        }
        taken(landed);
        EXPECT_EQ(form->Shapes->Count(), k.redoes ? shapes : shapes - 1) << "redone or not";
        EXPECT_FALSE(menuShown());
        if (k.writers)
            form->MultiWriterClick();
        clock.advance(1000);
    }
}

TEST_F(Touch, SlowTwoFingerTapDoesNotUndo)
{
    drag(100, 300, 300, 300);
    touch().press(0, QPoint(500, 200)).press(1, QPoint(600, 200));
    // 400 ms is too long for a tap, where the 160 ms of the test above were short enough.
    clock.advance(400);
    touch().release(0, QPoint(500, 200)).release(1, QPoint(600, 200));
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_FALSE(menuShown()) << "two fingers held never open the menu";
}

TEST_F(Touch, LongPressOnAPicturePanelOpensTheMenuAndLeavesThePanel)
{
    form->N34Click();
    drag(10, 10, 110, 90);
    ASSERT_EQ(form->Panels.size(), 1u);
    PicturePanel *panel = form->Panels.front();
    const QRect before = panel->geometry();
    const QPoint inside = before.center();
    touch().press(0, inside);
    // A drift of 5 and 3 pixels would shift the panel if it counted as a drag, so the geometry is
    // compared afterwards.
    touch().move(0, inside + QPoint(5, 3));
    clock.advance(600);
    EXPECT_TRUE(menuShown());
    touch().release(0, inside + QPoint(5, 3));
    EXPECT_EQ(panel->geometry(), before);
    EXPECT_EQ(form->Shapes->Count(), 0);
}

TEST_F(Touch, AFingerOnAToolbarButtonPressesItAndDrawsNothing)
{
    form->ToolbarClick();
    ASSERT_TRUE(form->toolbar()->isVisible());
    drag(100, 300, 300, 300);
    ASSERT_EQ(form->Shapes->Count(), 1);
    const QRect undo = form->toolbar()->button("Undo")->geometry().translated(form->toolbar()->pos());
    touch().press(0, undo.center());
    touch().release(0, undo.center());
    EXPECT_EQ(form->Shapes->Count(), 0) << "the finger did not press the undo button";
    // The button undid the one stroke; a mark drawn by the same touch would have left a step here.
    EXPECT_FALSE(form->scene().canUndo()) << "the finger drew under the toolbar";
}

// A pen's tip and eraser end, as a tablet reports them.
void sendTablet(TForm1 &form, const QPointingDevice &pen, QEvent::Type type, QPoint pos)
{
    // Qt's convention: button is the one that changed, held the ones still down afterwards. A move
    // therefore has no button, and a release has Left as button and nothing held.
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent e(type, &pen, pos, form.mapToGlobal(pos), type == QEvent::TabletRelease ? 0.0 : 0.5, 0, 0, 0, 0, 0,
                   Qt::NoModifier, button, held);
    QApplication::sendEvent(&form, &e);
}

TEST_F(Touch, PenTipDrawsAndTheEraserEndRubsOutWhateverToolIsChosen)
{
    const QPointingDevice tip(QStringLiteral("pen"), 901, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
    const QPointingDevice eraser(QStringLiteral("eraser"), 902, QInputDevice::DeviceType::Stylus,
                                 QPointingDevice::PointerType::Eraser, QInputDevice::Capability::Position, 1, 2);
    form->RecttClick();
    sendTablet(*form, tip, QEvent::TabletPress, {100, 100});
    sendTablet(*form, tip, QEvent::TabletMove, {160, 100});
    sendTablet(*form, tip, QEvent::TabletRelease, {160, 100});
    ASSERT_EQ(form->Shapes->Count(), 1);
    EXPECT_NE(dynamic_cast<UnitStroke *>(form->Shapes->Newest()), nullptr) << "the tip drew a rectangle";
    EXPECT_EQ(form->Tool, ToolRect) << "the chosen tool stays for the mouse";
    EXPECT_FALSE(untouched(QRect(95, 95, 70, 10)));

    // The eraser end held still on the stroke opens the menu and rubs nothing out.
    sendTablet(*form, eraser, QEvent::TabletPress, {130, 100});
    clock.advance(600);
    EXPECT_TRUE(menuShown());
    sendTablet(*form, eraser, QEvent::TabletRelease, {130, 100});
    form->PopupMenu1->hide();
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_FALSE(untouched(QRect(125, 95, 10, 10))) << "the held eraser took ink out";
    // An empty redo list rules out that the eraser made a step which the menu then undid.
    EXPECT_FALSE(form->scene().canRedo());

    // Drawn along the stroke, the eraser end takes all of it, as one step.
    sendTablet(*form, eraser, QEvent::TabletPress, {95, 100});
    // From 95 to 165 in steps of 10, passing both ends of the stroke at 100 and 160 by 5 pixels so
    // that no rest remains.
    for (int x = 105; x <= 165; x += 10)
        sendTablet(*form, eraser, QEvent::TabletMove, {x, 100});
    sendTablet(*form, eraser, QEvent::TabletRelease, {165, 100});
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_TRUE(untouched(QRect(90, 90, 80, 20)));
    EXPECT_EQ(form->Tool, ToolRect);
    // The press and seven moves must have made a single step, otherwise one DeleteClick would not
    // restore the whole stroke.
    form->DeleteClick();
    EXPECT_EQ(form->Shapes->Count(), 1) << "one undo brings the stroke back";

    // The tip held still opens the menu and leaves nothing.
    sendTablet(*form, tip, QEvent::TabletPress, {500, 300});
    sendTablet(*form, tip, QEvent::TabletMove, {503, 302});
    clock.advance(600);
    EXPECT_TRUE(menuShown());
    sendTablet(*form, tip, QEvent::TabletRelease, {503, 302});
    // The 1 is the stroke brought back above; the held tip added none.
    EXPECT_EQ(form->Shapes->Count(), 1);
}

} // namespace
