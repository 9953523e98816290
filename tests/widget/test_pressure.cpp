// Ink of varying width on the overlay: a stylus's pressure (synthetic tablet events)
// sets the width along its stroke, and the widths stay with the stroke through undo, a
// move, the eraser's cut and the lesson kept for the next window; the eraser end still
// rubs out; "笔锋" gives mouse and finger strokes the brush's widths and is remembered.
#include "FormFixture.h"

#include "app/LessonOffer.h"
#include "lesson/Journal.h"
#include "lesson/LessonSession.h"
#include "platform/SettingsFile.h"
#include "shapes/InkWidth.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "tests/support/ManualClock.h"

#include <QAction>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>
#include <map>
#include <vector>

namespace {

constexpr QRgb kBlue = 0xFF0000FF; // the pen's colour at start

// Made once and never freed: Qt's list of input devices must not outlive the
// application with one of them gone.
const QPointingDevice &stylus()
{
    static const auto *tip = new QPointingDevice(QStringLiteral("pressure pen"), 911, QInputDevice::DeviceType::Stylus,
                                                 QPointingDevice::PointerType::Pen,
                                                 QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                                 1, 2);
    return *tip;
}

const QPointingDevice &stylusEraser()
{
    static const auto *end = new QPointingDevice(
        QStringLiteral("pressure pen eraser"), 912, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return *end;
}

class PressureTest : public FormTest {
protected:
    void SetUp() override { makeFormAt(QString()); }
    void makeFormAt(const QString &exeDir)
    {
        TForm1::Options o = options(exeDir);
        o.touchClock = &clock;
        o.touchScreen = false;
        makeForm(o);
        pen()->setClock([this] { return now; });
    }
    PenTool *pen() const { return static_cast<PenTool *>(form->toolFor(ToolPen)); }

    void tablet(const QPointingDevice &device, QEvent::Type type, QPoint pos, double pressure)
    {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, &device, pos, form->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                       held);
        QApplication::sendEvent(form.get(), &e);
    }
    // Along y = 300 from x = 100 to 500, a point every 10 pixels, pressed harder and
    // harder: from none at all to full pressure.
    static double pressureAt(int x) { return (x - 100) / 400.0; }
    void pressureStroke(int y = 300)
    {
        tablet(stylus(), QEvent::TabletPress, {100, y}, 0.0);
        for (int x = 110; x <= 500; x += 10)
            tablet(stylus(), QEvent::TabletMove, {x, y}, pressureAt(x));
        tablet(stylus(), QEvent::TabletRelease, {500, y}, 0.0);
    }
    UnitStroke *newestStroke() const { return dynamic_cast<UnitStroke *>(form->Shapes->Newest()); }
    // How many pixels of the pen's colour the column at x has within 20 pixels of y.
    int inkRun(int x, int y, QRgb colour = kBlue) const
    {
        int n = 0;
        for (int dy = -20; dy <= 20; ++dy)
            n += pixel(x, y + dy) == colour;
        return n;
    }
    // The width of the segment from x to x + 10 of pressureStroke, as drawn.
    static double segmentWidth(int x)
    {
        return (InkWidth::forPressure(pressureAt(x), 3) + InkWidth::forPressure(pressureAt(x + 10), 3)) / 2;
    }
    bool canvasIsFullRepaint() { return form->canvasImage() == fullRepaint(); }

    ManualClock clock;
    long long now = 1000;
    // A data folder of the test's own, outliving the overlay that writes into it.
    QTemporaryDir dir;
};

TEST_F(PressureTest, PressureSetsTheWidthAlongTheStroke)
{
    ASSERT_EQ(form->canvas().Pen.Width, 3);
    pressureStroke();
    ASSERT_EQ(form->Shapes->Count(), 1);
    UnitStroke *stroke = newestStroke();
    ASSERT_NE(stroke, nullptr);
    ASSERT_EQ(stroke->Widths().size(), stroke->Points().size());
    EXPECT_EQ(stroke->Pen.Width, 3) << "the chosen width stays the stroke's pen";
    for (std::size_t i = 0; i < stroke->Points().size(); ++i)
        EXPECT_FLOAT_EQ(stroke->Widths()[i], InkWidth::forPressure(pressureAt(stroke->Points()[i].x()), 3)) << i;
    EXPECT_FLOAT_EQ(stroke->Widths().front(), 1.0f) << "a third of the pen at the lightest touch";
    EXPECT_FLOAT_EQ(stroke->Widths().back(), 6.0f) << "twice the pen at full pressure";

    // The ink at known places is as wide as the pressure there made it.
    struct Place {
        int x;
        double width;
    };
    for (const Place &p : {Place{125, segmentWidth(120)}, Place{305, segmentWidth(300)}, Place{485, segmentWidth(480)}}) {
        const int run = inkRun(p.x, 300);
        EXPECT_GE(run, std::max(1, int(std::lround(p.width)) - 1)) << "at x = " << p.x;
        EXPECT_LE(run, int(std::lround(p.width)) + 1) << "at x = " << p.x;
    }
    EXPECT_GE(inkRun(485, 300), inkRun(125, 300) + 3);
    EXPECT_TRUE(canvasIsFullRepaint()) << "the live ink is not what a repaint draws";
    // Every pixel of ink lies in the stroke's box.
    const QRect box = stroke->Bounds();
    for (int y = 270; y <= 330; ++y)
        for (int x = 80; x <= 520; ++x)
            if (pixel(x, y) != bg(x, y)) {
                ASSERT_TRUE(box.contains(x, y)) << x << "," << y;
            }

    // A mouse stroke keeps the pen's one width, as does a stylus that tells no pressure.
    drag(100, 500, 400, 500);
    EXPECT_TRUE(newestStroke()->Widths().empty());
    EXPECT_EQ(inkRun(250, 500), 3);
}

TEST_F(PressureTest, EachStepsDamageCoversItsWidestInk)
{
    tablet(stylus(), QEvent::TabletPress, {200, 200}, 0.1);
    for (int i = 1; i <= 12; ++i) {
        form->scene().Dirty += form->canvas().takeDamage();
        const QImage before = form->canvasImage().copy();
        const QPoint to(200 + i * 15, 200 + (i % 3) * 9);
        tablet(stylus(), QEvent::TabletMove, to, i % 2 ? 1.0 : 0.05);
        const QRegion damage = form->canvas().damage();
        const QImage &after = form->canvasImage();
        for (int y = 150; y < 260; ++y)
            for (int x = 150; x < 420; ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ASSERT_TRUE(damage.contains(QPoint(x, y))) << "step " << i << " at " << x << "," << y;
                }
    }
    tablet(stylus(), QEvent::TabletRelease, {380, 200}, 0.0);
    EXPECT_TRUE(canvasIsFullRepaint());
}

TEST_F(PressureTest, TheEraserEndErasesAndCutPiecesKeepTheirWidths)
{
    pressureStroke();
    UnitStroke *whole = newestStroke();
    ASSERT_NE(whole, nullptr);
    const std::vector<QPoint> points = whole->Points();
    const std::vector<float> widths = whole->Widths();
    std::map<int, float> widthAtX;
    for (std::size_t i = 0; i < points.size(); ++i)
        widthAtX[points[i].x()] = widths[i];

    // The eraser end reports pressure too; it still only rubs out.
    tablet(stylusEraser(), QEvent::TabletPress, {305, 270}, 0.8);
    for (int y = 280; y <= 330; y += 10)
        tablet(stylusEraser(), QEvent::TabletMove, {305, y}, 0.8);
    tablet(stylusEraser(), QEvent::TabletRelease, {305, 330}, 0.0);
    ASSERT_EQ(form->Shapes->Count(), 2) << "the eraser did not cut the stroke in two";
    EXPECT_EQ(inkRun(305, 300), 0);
    EXPECT_EQ(form->Tool, ToolPen);
    for (Unit *u : form->Shapes->Items()) {
        auto *piece = dynamic_cast<UnitStroke *>(u);
        ASSERT_NE(piece, nullptr);
        ASSERT_EQ(piece->Widths().size(), piece->Points().size());
        for (std::size_t i = 0; i < piece->Points().size(); ++i)
            EXPECT_EQ(piece->Widths()[i], widthAtX.at(piece->Points()[i].x())) << "at x = " << piece->Points()[i].x();
    }
    EXPECT_GE(inkRun(485, 300), 5) << "the wide end lost its width";
    EXPECT_TRUE(canvasIsFullRepaint());

    // Undo gives the whole stroke back with its widths.
    form->DeleteClick();
    ASSERT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(newestStroke()->Points(), points);
    EXPECT_EQ(newestStroke()->Widths(), widths);
    EXPECT_TRUE(canvasIsFullRepaint());
}

TEST_F(PressureTest, AMovedStrokeKeepsItsWidths)
{
    pressureStroke();
    const std::vector<float> widths = newestStroke()->Widths();
    const int wide = inkRun(485, 300), thin = inkRun(125, 300);
    form->N14Click();
    drag(300, 300, 300, 450, 6);
    EXPECT_EQ(newestStroke()->Widths(), widths);
    EXPECT_EQ(newestStroke()->Points().front(), QPoint(100, 450));
    EXPECT_EQ(inkRun(485, 450), wide);
    EXPECT_EQ(inkRun(125, 450), thin);
    EXPECT_EQ(inkRun(485, 300), 0) << "the moved stroke left ink behind";
    EXPECT_TRUE(canvasIsFullRepaint());
    form->DeleteClick();
    EXPECT_EQ(inkRun(485, 300), wide) << "undo did not move it back with its width";
    EXPECT_EQ(newestStroke()->Widths(), widths);
}

TEST_F(PressureTest, APressureStrokeComesBackInTheNextWindowWithItsWidths)
{
    ASSERT_TRUE(dir.isValid());
    makeFormAt(dir.path() + QLatin1Char('/'));
    form->startLesson();
    ASSERT_NE(form->lesson(), nullptr);
    pressureStroke();
    const std::vector<float> widths = newestStroke()->Widths();
    const QImage drawn = form->canvasImage().copy(QRect(80, 280, 440, 40));
    form->lesson()->journal().flush();

    makeFormAt(dir.path() + QLatin1Char('/'));
    form->startLesson();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lessonOffer() && !form->lessonOffer()->isHidden(); }, 5000))
        << "no offer of the last lesson";
    form->lessonOffer()->acceptButton()->click();
    ASSERT_EQ(form->Shapes->Count(), 1);
    ASSERT_EQ(newestStroke()->Widths().size(), widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(newestStroke()->Widths()[i], widths[i], 0.006) << i;
    EXPECT_EQ(form->canvasImage().copy(QRect(80, 280, 440, 40)), drawn) << "the stroke came back another width";
}

class BrushTipTest : public PressureTest {
protected:
    // Slowly (2 pixels every 16 ms) from x = 100 to 200, then quickly (40 pixels every
    // 8 ms) on to 600, along y.
    void slowThenFast(int y)
    {
        press(100, y);
        for (int x = 102; x <= 200; x += 2) {
            now += 16;
            move(x, y);
        }
        for (int x = 240; x <= 600; x += 40) {
            now += 8;
            move(x, y);
        }
        release(600, y);
    }
};

TEST_F(BrushTipTest, OffByDefaultThenTheHandsSpeedSetsTheWidth)
{
    QAction *item = form->menuAction("BrushTip");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    slowThenFast(200);
    EXPECT_TRUE(newestStroke()->Widths().empty()) << "off, the pen keeps its width";
    EXPECT_EQ(inkRun(190, 200), 3);
    EXPECT_EQ(inkRun(500, 200), 3);

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(pen()->brushTip());
    slowThenFast(400);
    const UnitStroke *stroke = newestStroke();
    ASSERT_EQ(stroke->Widths().size(), stroke->Points().size());
    const int slow = inkRun(190, 400), fast = inkRun(500, 400);
    EXPECT_GE(slow, 3) << "the slow hand's ink is not full";
    EXPECT_LE(fast, 2) << "the fast hand's ink is not thin";
    // The end narrows: the last point is a fifth of what it was drawn with.
    EXPECT_LT(stroke->Widths().back(), stroke->Widths()[stroke->Widths().size() - 3]);
    EXPECT_LE(stroke->Widths().back(), 0.2f * 3 * InkWidth::Brush::kSlowWidth + 1e-4f);
    EXPECT_TRUE(canvasIsFullRepaint()) << "the narrowed end left the live ink's pixels";

    // A stylus with pressure still writes by its pressure.
    pressureStroke(600);
    EXPECT_FLOAT_EQ(newestStroke()->Widths().back(), 6.0f);

    item->trigger();
    EXPECT_FALSE(pen()->brushTip());
    slowThenFast(700);
    EXPECT_TRUE(newestStroke()->Widths().empty());
}

TEST_F(BrushTipTest, AFingersStrokeGetsTheBrushToo)
{
    static QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    TForm1::Options o = options(QString(), true);
    o.touchClock = &clock;
    o.touchScreen = false;
    makeForm(o);
    pen()->setClock([this] { return now; });
    QApplication::processEvents();
    form->menuAction("BrushTip")->trigger();
    QTest::touchEvent(form.get(), screen).press(0, QPoint(100, 300));
    for (int x = 140; x <= 700; x += 40) {
        now += 8;
        clock.advance(8);
        QTest::touchEvent(form.get(), screen).move(0, QPoint(x, 300));
    }
    QTest::touchEvent(form.get(), screen).release(0, QPoint(700, 300));
    ASSERT_EQ(form->Shapes->Count(), 1);
    const UnitStroke *stroke = newestStroke();
    ASSERT_EQ(stroke->Widths().size(), stroke->Points().size());
    EXPECT_LT(stroke->Widths()[10], 3.0f) << "a quick finger draws thin";
    EXPECT_LE(inkRun(500, 300), 2);
    EXPECT_TRUE(canvasIsFullRepaint());
}

TEST_F(BrushTipTest, TheChoiceIsKeptInTheSettingsFile)
{
    ASSERT_TRUE(dir.isValid());
    const QString exeDir = dir.path() + QLatin1Char('/');
    makeFormAt(exeDir);
    EXPECT_FALSE(form->menuAction("BrushTip")->isChecked());
    form->menuAction("BrushTip")->trigger();
    EXPECT_EQ(SettingsFile::value(SettingsFile::pathFor(exeDir), QStringLiteral("pen/brushTip")).toString(),
              QStringLiteral("true"));

    makeFormAt(exeDir);
    EXPECT_TRUE(form->menuAction("BrushTip")->isChecked()) << "not remembered";
    EXPECT_TRUE(pen()->brushTip());
    slowThenFast(300);
    EXPECT_FALSE(newestStroke()->Widths().empty());

    form->menuAction("BrushTip")->trigger();
    makeFormAt(exeDir);
    EXPECT_FALSE(form->menuAction("BrushTip")->isChecked());
    EXPECT_FALSE(pen()->brushTip());
}

} // namespace
