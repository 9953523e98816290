// Page keys on the overlay with the desktop replaced by a scripted slide show: which
// keys are passed on, queued keys, a board ending, a text box keeping its keys, a key
// that cannot be sent, a desktop that lets no program send keys, and each slide's ink
// coming back.
#include "FormFixture.h"

#include "app/NoticeLine.h"
#include "app/PageTurn.h"
#include "app/ReturnButton.h"
#include "platform/KeySender.h"
#include "platform/Screen.h"
#include "capture/PicturePanel.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// A slide show the overlay can only see through the screen grab and reach through the
// key sender: page N is a plain colour of its own.
struct FakeSlideShow {
    int page = 1;
    // Other keys (black screen, animations) change a strip at the top.
    int otherKeys = 0;
    bool acceptKeys = true;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> received;

    QImage picture() const
    {
        QImage img(screenSize(), QImage::Format_RGB32);
        img.fill(QColor::fromHsv((page * 47) % 360, 160, 200));
        QPainter(&img).fillRect(0, 0, img.width(), 40, QColor::fromHsv((otherKeys * 31) % 360, 200, 120));
        return img;
    }
};

class PageTurnTest : public FormTest {
protected:
    void SetUp() override
    {
        setScreenGrabOverride([this] { return slides.picture(); });
        installKeySender(true);
        FormTest::SetUp();
        form->comeBack(); // nothing to come back from: stays as it is
        // Start on the slide show's first page.
        form->turnPage(Qt::Key_F5);
        waitTurned();
        slides.received.clear();
    }

    // The scripted slide show as the key sender; `available` is the desktop's answer to
    // whether keys can be sent at all.
    void installKeySender(bool available)
    {
        setKeySenderOverride(
            [this](int key, Qt::KeyboardModifiers mods) {
            if (!slides.acceptKeys)
                return false;
            slides.received.emplace_back(key, mods);
            if (key == Qt::Key_PageDown)
                ++slides.page;
            else if (key == Qt::Key_PageUp && slides.page > 1)
                --slides.page;
            else if (key != Qt::Key_PageUp)
                ++slides.otherKeys;
            return true;
            },
            available);
    }

    void TearDown() override
    {
        FormTest::TearDown();
        setScreenGrabOverride({});
        setKeySenderOverride({});
    }

    // A key struck and let go; `repeats` of the keyboard's own repeat while it is held.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget *to = nullptr, int repeats = 0)
    {
        QWidget *target = to ? to : form.get();
        QKeyEvent down(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &down);
        for (int i = 0; i < repeats; ++i) {
            QKeyEvent again(QEvent::KeyPress, k, mods, QString(), true);
            QApplication::sendEvent(target, &again);
        }
        QKeyEvent up(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(target, &up);
    }

    // Runs the event loop until the turn is over and the overlay is back.
    bool waitTurned(int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (form->turningPage() && t.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return !form->turningPage() && form->isVisible();
    }

    FakeSlideShow slides;
};

} // namespace

TEST_F(PageTurnTest, OnlyTheSlideShowsKeysArePassedOn)
{
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> passed = {
        {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier},  {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},    {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},    {Qt::Key_Return, Qt::NoModifier},  {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_B, Qt::NoModifier},        {Qt::Key_Period, Qt::NoModifier},  {Qt::Key_F5, Qt::NoModifier},
        {Qt::Key_F5, Qt::ShiftModifier},
    };
    for (const auto &[k, mods] : passed) {
        SCOPED_TRACE(QKeySequence(k | mods).toString().toStdString());
        slides.received.clear();
        key(k, mods);
        EXPECT_TRUE(form->turningPage() || form->isVisible());
        ASSERT_TRUE(waitTurned());
        ASSERT_EQ(slides.received.size(), 1u);
        EXPECT_EQ(slides.received[0].first, k);
        EXPECT_EQ(slides.received[0].second, mods);
    }
    slides.received.clear();
    for (const auto &[k, mods] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_Escape, Qt::NoModifier},
             {Qt::Key_A, Qt::NoModifier},
             {Qt::Key_PageDown, Qt::ControlModifier},
             {Qt::Key_B, Qt::ShiftModifier},
             {Qt::Key_F5, Qt::ControlModifier}}) {
        key(k, mods);
        EXPECT_FALSE(form->turningPage());
    }
    EXPECT_TRUE(slides.received.empty());
}

TEST_F(PageTurnTest, EachSlideGetsItsInkBackAndQueuedKeysAllArrive)
{
    drag(100, 100, 300, 100);
    ASSERT_EQ(form->Shapes->Count(), 1);
    const QImage slide1 = form->canvasImage().copy();

    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown); // struck while the first turn is under way
    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(slides.received.size(), 3u);
    EXPECT_EQ(slides.page, 4);
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(form->canvasImage(), slides.picture());

    for (int i = 0; i < 3; ++i)
        key(Qt::Key_PageUp);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(slides.page, 1);
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->canvasImage(), slide1);
    // The menu's items are the same keys.
    form->NextPageClick();
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(slides.page, 2);
    form->PrevPageClick();
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(slides.page, 1);
    EXPECT_EQ(form->Shapes->Count(), 1);
}

TEST_F(PageTurnTest, AKeyTurnsOnceLetGoAndAHeldKeyAsOftenAsTheKeyboardRepeatedIt)
{
    // Down only: nothing is sent while the key is held (the server would drop a press of
    // a key that is still down).
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &down);
    EXPECT_FALSE(form->turningPage());
    EXPECT_TRUE(slides.received.empty());
    // A release of another key lets nothing go.
    QKeyEvent otherUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &otherUp);
    EXPECT_TRUE(slides.received.empty());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &up);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(slides.page, 2);

    // Held with three repeats: four pages, as on the desktop; Shift+F5 keeps its Shift.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int repeats;
        int pagesAfter;
        std::size_t sent;
    } cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 3, 6, 4},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 5, 1},
        {Qt::Key_F5, Qt::ShiftModifier, 0, 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        slides.received.clear();
        key(c.key, c.mods, nullptr, c.repeats);
        ASSERT_TRUE(waitTurned());
        EXPECT_EQ(slides.page, c.pagesAfter);
        ASSERT_EQ(slides.received.size(), c.sent);
        EXPECT_EQ(slides.received.back(), std::make_pair(c.key, c.mods));
    }
}

TEST_F(PageTurnTest, AKeyThatChangesNothingDropsTheRepeatsQueuedBehindIt)
{
    // The last slide: the show stays as it is; four held repeats do not keep the
    // overlay away for four time limits.
    setKeySenderOverride([this](int k, Qt::KeyboardModifiers mods) {
        slides.received.emplace_back(k, mods);
        return true;
    });
    key(Qt::Key_PageDown, Qt::NoModifier, nullptr, 4);
    ASSERT_TRUE(waitTurned(20000));
    EXPECT_EQ(slides.received.size(), 1u);
}

TEST_F(PageTurnTest, APageKeyOnABoardEndsTheBoard)
{
    form->N15Click();
    ASSERT_TRUE(form->BoardMode);
    drag(50, 50, 150, 50);
    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitTurned());
    EXPECT_FALSE(form->BoardMode);
    EXPECT_EQ(slides.page, 2);
    EXPECT_EQ(form->canvasImage(), slides.picture());
    // The board keeps its own ink for next time.
    form->N15Click();
    EXPECT_EQ(form->Shapes->Count(), 1);
}

TEST_F(PageTurnTest, ATextBoxKeepsItsKeys)
{
    form->show();
    QLineEdit *box = form->newTextBox(10, 10);
    box->resize(200, 30);
    form->activateWindow();
    box->setFocus();
    if (QApplication::focusWidget() != box)
        GTEST_SKIP() << "the offscreen platform gave the box no focus";
    for (int k : {Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Space, Qt::Key_B})
        key(k, Qt::NoModifier, box);
    EXPECT_FALSE(form->turningPage());
    EXPECT_TRUE(slides.received.empty());
}

TEST_F(PageTurnTest, AKeyThatCannotBeSentBringsTheOverlayBackWithANotice)
{
    drag(100, 100, 300, 100);
    slides.acceptKeys = false;
    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(form->noticeLine()->text(), QStringLiteral("无法把翻页键送到幻灯片"));
    EXPECT_EQ(form->Shapes->Count(), 1);
}

TEST_F(PageTurnTest, DesktopModeHidesAndAStartAgainComesBackOnTheShownSlide)
{
    drag(100, 100, 300, 100);
    form->DesktopModeClick();
    EXPECT_TRUE(form->inDesktopMode());
    EXPECT_FALSE(form->isVisible());
    slides.page = 3; // the teacher moved on meanwhile
    form->comeBack();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->inDesktopMode());
    EXPECT_EQ(form->Shapes->Count(), 0);
    form->DesktopModeClick();
    slides.page = 1;
    form->comeBack();
    EXPECT_EQ(form->Shapes->Count(), 1);
}

namespace {
ReturnButton *shownReturnButton()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = dynamic_cast<ReturnButton *>(w); b && b->isVisible())
            return b;
    return nullptr;
}
} // namespace

TEST_F(PageTurnTest, TheReturnButtonWaitsAtTheEdgeIsDraggedAlongItAndAClickBringsTheOverlayBack)
{
    // A return key the settings file names wrongly is said once the overlay is back.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->ExeDir = dir.path() + QLatin1Char('/');
    QSettings(form->settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("slides/returnKey"),
                                                                   QStringLiteral("Ctrl+NoSuchKey"));
    form->show();
    drag(100, 100, 300, 100);
    form->DesktopModeClick();
    ReturnButton *button = shownReturnButton();
    ASSERT_NE(button, nullptr) << "no return button in desktop mode";
    const QRect screenRect = form->overlayScreen()->geometry();
    EXPECT_EQ(button->geometry().right(), screenRect.right());
    EXPECT_FALSE(button->hasFocus());

    // Dragged down the edge: it moves along it and stays there; the overlay stays away.
    const QPoint middle(ReturnButton::kSize / 2, ReturnButton::kSize / 2);
    const int topBefore = button->y();
    QTest::mousePress(button, Qt::LeftButton, {}, middle);
    QTest::mouseMove(button, middle + QPoint(-30, 100));
    QTest::mouseRelease(button, Qt::LeftButton, {}, middle + QPoint(-30, 100));
    EXPECT_EQ(button->y(), topBefore + 100);
    EXPECT_EQ(button->geometry().right(), screenRect.right()) << "it left the edge";
    EXPECT_TRUE(form->inDesktopMode());
    EXPECT_FALSE(form->isVisible());

    // A click (a tap arrives as one): the overlay is back over the slide with its ink.
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->inDesktopMode());
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(shownReturnButton(), nullptr);
    EXPECT_TRUE(form->noticeLine()->text().contains(QStringLiteral("Ctrl+NoSuchKey")));

    // Next time it waits where it was left.
    form->DesktopModeClick();
    ASSERT_NE(shownReturnButton(), nullptr);
    EXPECT_EQ(shownReturnButton()->y(), topBefore + 100);
    form->comeBack();
    EXPECT_EQ(shownReturnButton(), nullptr);
}

TEST_F(PageTurnTest, PanelsAndTextBoxesFollowTheirSlide)
{
    form->show();
    form->Tool = ToolCapture;
    drag(40, 40, 200, 160);
    ASSERT_EQ(form->Panels.size(), 1u);
    QPointer<PicturePanel> panel = form->Panels[0];
    ASSERT_TRUE(panel && panel->isVisible());
    form->Tool = ToolText;
    form->TextArmed = true;
    drag(300, 300, 500, 340);
    ASSERT_NE(form->EditBox, nullptr);
    QPointer<QLineEdit> box = form->EditBox;
    box->setText(QStringLiteral("光合作用"));
    key(Qt::Key_Escape, Qt::NoModifier, box); // the keyboard back to the overlay

    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitTurned());
    ASSERT_EQ(slides.page, 2);
    ASSERT_TRUE(panel && box);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(box->isVisible());

    key(Qt::Key_PageUp);
    ASSERT_TRUE(waitTurned());
    ASSERT_TRUE(panel && box);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("光合作用"));
    // Undo on the slide still takes back its own steps: the text box, then the panel.
    form->DeleteClick();
    form->DeleteClick();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PageTurnTest, WhereNoKeysCanBeSentAPageKeyGoesToDesktopModeAndAStartAgainBringsTheSlidesInk)
{
    form->show();
    drag(100, 100, 300, 100);
    const QImage slide1 = form->canvasImage().copy();
    installKeySender(false);
    // Once by key, once by the menu's item: the same way out.
    const std::vector<std::pair<std::function<void()>, int>> rounds = {
        {[this] { key(Qt::Key_PageDown); }, 2},
        {[this] { form->PrevPageClick(); }, 1},
    };
    for (const auto &round : rounds) {
        const int turnedTo = round.second;
        SCOPED_TRACE(turnedTo);
        round.first();
        // The overlay stays long enough for its notice to be read, and takes no second
        // key meanwhile.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->turningPage());
        EXPECT_TRUE(form->noticeLine()->text().contains(QStringLiteral("启动 Quorvel")));
        key(Qt::Key_PageDown);
        form->DesktopModeClick();
        QElapsedTimer t;
        t.start();
        while (form->turningPage() && t.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(form->inDesktopMode());
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(slides.received.empty());
        // The teacher turns the page on the slide show and starts the program again.
        slides.page = turnedTo;
        form->comeBack();
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->inDesktopMode());
        EXPECT_EQ(form->Shapes->Count(), turnedTo == 1 ? 1 : 0);
        EXPECT_EQ(form->canvasImage(), turnedTo == 1 ? slide1 : slides.picture());
    }
}

// Where every look at the screen is slow (Wayland's screenshot portal), the turn still
// ends once two pictures in a row agree, not by the time limit: the still time counts
// the clock, not the number of looks.
TEST(PageTurnerWithSlowGrabs, SettlesOnTheLastPictureOnceItHeldStill)
{
    constexpr int kGrabMs = 150;
    // The slide show's transition shows a new picture on each of the first N looks.
    for (const int transitionLooks : {1, 3}) {
        SCOPED_TRACE(transitionLooks);
        auto picture = [](int step) {
            QImage img(64, 48, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(step * 40, 200, 200));
            return img;
        };
        int looks = 0;
        bool shown = false;
        QImage shot;
        PageTurner::Hooks hooks;
        hooks.hideOverlay = [] {};
        hooks.showOverlay = [&](const QImage &img) {
            shot = img;
            shown = true;
        };
        hooks.sendKey = [](int, Qt::KeyboardModifiers) { return true; };
        hooks.grab = [&] {
            QThread::msleep(kGrabMs);
            ++looks;
            return picture(std::min(looks, transitionLooks));
        };
        hooks.lastSnapshot = [&] { return picture(0); };
        PageTurner turner(std::move(hooks));
        turner.turn(Qt::Key_PageDown, Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        while (!shown && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shot, picture(transitionLooks));
        EXPECT_EQ(looks, transitionLooks + 1);
    }
}
