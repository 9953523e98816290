// The floating toolbar on the overlay: each button against its menu item (one table),
// docking and the settings file, its size at two device pixel ratios, and that it never
// shows in a saved screen or a capture.
#include "FormFixture.h"

#include "app/Toolbar.h"
#include "capture/PicturePanel.h"
#include "classroom/ClassTimer.h"
#include "platform/KeySender.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Drives the toolbar inside a real TForm1 with synthetic mouse events and checks the state of the
// form afterwards. SetUp builds a window that counts as having a touch screen, so the toolbar
// shows; a test that needs another start calls make() again, and bar() and button() look the
// toolbar up through form, so they follow the new window. Passing the same directory to make()
// twice stands for a restart, with quorvel.ini carrying the side and the shown state between the
// two. The kButtons rows are matched by index with kToolbarTable.
class ToolbarTest : public FormTest {
protected:
    void SetUp() override { make(QString(), true); }
    // Open popups, submenus before their parent, are hidden while the form still exists. The
    // button test calls this itself after each row and the framework calls it once more at the
    // end, hence the null checks on form and PopupMenu1.
    void TearDown() override
    {
        if (form && form->PopupMenu1) {
            for (QMenu *m : form->PopupMenu1->findChildren<QMenu *>())
                m->hide();
            form->PopupMenu1->hide();
        }
        FormTest::TearDown();
    }
    // exeDir is where quorvel.ini is looked for; touchScreen decides whether the toolbar starts
    // visible when that file holds no usable choice. Pending events are run before returning, so
    // that tests read geometry and visibility after the window has settled.
    void make(const QString &exeDir, std::optional<bool> touchScreen)
    {
        TForm1::Options o = options(exeDir, true);
        o.touchScreen = touchScreen;
        makeForm(o);
        QApplication::processEvents();
    }
    Toolbar &bar() { return *form->toolbar(); }
    QAbstractButton *button(const char *name)
    {
        QAbstractButton *b = bar().button(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Drags the toolbar by its handle so that its left edge lands near x.
    void dragHandleTo(int x)
    {
        Toolbar &t = bar();
        const QPoint grip(t.width() / 2, Toolbar::kHandle / 2);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip.x(), grip.y(), &t);
        // x is given in the form's coordinates but the event needs the toolbar's. With the toolbar
        // at 1800 and x at 200 the mapping gives -1600, and adding grip keeps the pointer on the
        // same spot of the handle.
        const QPoint to = t.mapFromParent(QPoint(x, t.y() + 40)) + grip;
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to.x(), to.y(), &t);
        // pos() mapped from the parent is the toolbar's own origin, so this comes out as grip
        // again; reusing the old target would count the movement twice.
        const QPoint now = t.mapFromParent(t.pos()) + grip; // the toolbar has moved under the pointer
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, now.x(), now.y(), &t);
    }
};

// before brings the form into a state where the click must change something, and may be empty;
// after is called without a check, so each row has to supply it.
struct ButtonCase {
    const char *name;
    std::function<void(TForm1 &, ScriptedDialogs &)> before;
    std::function<bool(TForm1 &)> after;
};

void stroke(TForm1 &f)
{
    f.FormMouseDown(mbLeft, ssLeft, 100, 300);
    f.FormMouseMove(ssLeft, 200, 300);
    f.FormMouseUp(mbLeft, 0, 200, 300);
}

// The page buttons' keys, caught before they reach any real window: the slide show
// refuses them, so no turn is left under way.
std::vector<int> g_sentKeys;
// The list is global and two rows share it: without the clear, NextPage would find PageUp in front
// of its own PageDown and fail. The override stays in force until the test removes it after the
// row.
void sendKeysTo(TForm1 &, ScriptedDialogs &)
{
    g_sentKeys.clear();
    setKeySenderOverride([](int key, Qt::KeyboardModifiers) {
        g_sentKeys.push_back(key);
        return false;
    });
}

const ButtonCase kButtons[] = {
    {"Pen", [](TForm1 &f, ScriptedDialogs &) { f.RecttClick(); }, [](TForm1 &f) { return f.Tool == ToolPen; }},
    {"Palette", [](TForm1 &, ScriptedDialogs &d) { d.colors.push_back(TColor(0x123456)); },
     [](TForm1 &f) { return f.canvas().Pen.Color == TColor(0x123456); }},
    {"Red", nullptr, [](TForm1 &f) { return f.canvas().Pen.Color == fromQColor(QColor(0xE0, 0x20, 0x20)); }},
    {"Blue", [](TForm1 &f, ScriptedDialogs &) { f.canvas().Pen.Color = clBlack; },
     [](TForm1 &f) { return f.canvas().Pen.Color == clBlue; }},
    {"Black", nullptr, [](TForm1 &f) { return f.canvas().Pen.Color == clBlack; }},
    {"Green", nullptr, [](TForm1 &f) { return f.canvas().Pen.Color == fromQColor(QColor(0x00, 0xA0, 0x00)); }},
    {"Yellow", nullptr, [](TForm1 &f) { return f.canvas().Pen.Color == fromQColor(QColor(0xFF, 0xD0, 0x00)); }},
    {"Width", nullptr, [](TForm1 &f) { return f.menuAction("N6")->menu()->isVisible(); }},
    {"Eraser", nullptr, [](TForm1 &f) { return f.Tool == ToolEraser; }},
    {"Highlighter", nullptr, [](TForm1 &f) { return f.Tool == ToolHighlighter; }},
    {"MultiWriter", nullptr, [](TForm1 &f) { return f.multiWriter() && f.menuAction("MultiWriter")->isChecked(); }},
    {"Undo", [](TForm1 &f, ScriptedDialogs &) { stroke(f); }, [](TForm1 &f) { return f.Shapes->Count() == 0; }},
    {"Redo",
     [](TForm1 &f, ScriptedDialogs &) {
         stroke(f);
         f.DeleteClick();
     },
     [](TForm1 &f) { return f.Shapes->Count() == 1; }},
    {"WhiteBoard", nullptr, [](TForm1 &f) { return f.BoardMode && f.scene().page().fill == clWhite; }},
    {"BlackBoard", nullptr, [](TForm1 &f) { return f.BoardMode && f.scene().page().fill == clBlack; }},
    {"NewBoardPage", [](TForm1 &f, ScriptedDialogs &) { f.N15Click(); },
     [](TForm1 &f) { return f.scene().boardPageCount() == 2 && f.scene().boardPageNumber() == 2; }},
    {"ExportLesson", nullptr, [](TForm1 &f) { return !f.lastNotice().isEmpty(); }},
    {"PrevBoardPage",
     [](TForm1 &f, ScriptedDialogs &) {
         f.N15Click();
         f.NewBoardPageClick();
     },
     [](TForm1 &f) { return f.scene().boardPageNumber() == 1; }},
    {"NextBoardPage",
     [](TForm1 &f, ScriptedDialogs &) {
         f.N15Click();
         f.NewBoardPageClick();
         f.PrevBoardPageClick();
     },
     [](TForm1 &f) { return f.scene().boardPageNumber() == 2; }},
    {"Clear", [](TForm1 &f, ScriptedDialogs &) { stroke(f); },
     [](TForm1 &f) { return f.Shapes->Count() == 0 && f.scene().canUndo(); }},
    {"Capture", nullptr, [](TForm1 &f) { return f.Tool == ToolCapture; }},
    {"PrevPage", sendKeysTo, [](TForm1 &) { return g_sentKeys == std::vector<int>{Qt::Key_PageUp}; }},
    {"NextPage", sendKeysTo, [](TForm1 &) { return g_sentKeys == std::vector<int>{Qt::Key_PageDown}; }},
    {"RollCall", nullptr, [](TForm1 &f) { return f.rollCall() != nullptr; }},
    {"Timer", nullptr,
     [](TForm1 &f) { return f.findChild<ClassTimer *>(QString(), Qt::FindDirectChildrenOnly) != nullptr; }},
    {"DesktopMode", nullptr, [](TForm1 &f) { return f.inDesktopMode() && !f.isVisible(); }},
    {"Menu", nullptr, [](TForm1 &f) { return f.PopupMenu1->isVisible(); }},
    {"Exit", nullptr, [](TForm1 &f) { return !f.isVisible(); }},
    {"Collapse", nullptr, [](TForm1 &f) { return f.toolbar()->collapsed(); }},
};

TEST_F(ToolbarTest, EveryButtonDoesWhatItsMenuItemDoes)
{
    ASSERT_EQ(std::size(kButtons), kToolbarTableSize) << "a toolbar button without a row here";
    for (std::size_t i = 0; i < kToolbarTableSize; ++i) {
        const ToolbarEntry &entry = kToolbarTable[i];
        const ButtonCase &c = kButtons[i];
        ASSERT_STREQ(c.name, entry.name);
        make(QString(), true);
        if (c.before)
            c.before(*form, dialogs);
        QAbstractButton *b = button(entry.name);
        ASSERT_TRUE(b && b->isVisible()) << entry.name;
        EXPECT_FALSE(b->toolTip().isEmpty()) << entry.name;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << entry.name;
        QAction *item = entry.menuItem ? form->menuAction(entry.menuItem) : nullptr;
        // An item with a submenu opens it; any other item is triggered.
        std::optional<QSignalSpy> triggered;
        // Built after before has run, so triggers during the preparation are not counted and the
        // click alone must give 1.
        if (item && !item->menu())
            triggered.emplace(item, &QAction::triggered);
        QTest::mouseClick(b, Qt::LeftButton);
        if (triggered) {
            EXPECT_EQ(triggered->count(), 1) << entry.name << " did not trigger " << entry.menuItem;
        }
        EXPECT_TRUE(c.after(*form)) << entry.name;
        EXPECT_NE(QApplication::focusWidget(), b) << entry.name << " took the keyboard";
        TearDown();
        setKeySenderOverride({});
    }
}

TEST_F(ToolbarTest, CollapsesToOneButtonAndOpensAgain)
{
    const QSize full = bar().size();
    QTest::mouseClick(button("Collapse"), Qt::LeftButton);
    EXPECT_TRUE(bar().collapsed());
    int shown = 0;
    for (std::size_t i = 0; i < kToolbarTableSize; ++i)
        shown += button(kToolbarTable[i].name)->isVisible();
    EXPECT_EQ(shown, 1);
    // QRect::right() is left + width - 1, so a toolbar touching the edge of a 1920 wide form ends
    // at 1919.
    EXPECT_EQ(bar().geometry().right(), form->width() - 1) << "stays docked";
    QTest::mouseClick(button("Collapse"), Qt::LeftButton);
    EXPECT_FALSE(bar().collapsed());
    EXPECT_EQ(bar().size(), full);
}

TEST_F(ToolbarTest, CtrlTItemShowsAndHidesIt)
{
    make(QString(), false);
    EXPECT_TRUE(bar().isHidden()) << "no touch screen: hidden at start";
    QAction *item = form->menuAction("Toolbar");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    item->trigger();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_FALSE(item->isChecked());
}

TEST_F(ToolbarTest, DocksLeftAndRightAndRemembersTheSideAndTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    make(data, true);
    EXPECT_EQ(bar().side(), Toolbar::Right);
    EXPECT_EQ(bar().geometry().right(), form->width() - 1);

    dragHandleTo(200);
    EXPECT_EQ(bar().side(), Toolbar::Left);
    EXPECT_EQ(bar().x(), 0);
    make(data, true);
    EXPECT_EQ(bar().side(), Toolbar::Left) << "the side is kept in quorvel.ini";
    EXPECT_EQ(bar().x(), 0);

    dragHandleTo(form->width() - 300);
    EXPECT_EQ(bar().side(), Toolbar::Right);
    EXPECT_EQ(bar().geometry().right(), form->width() - 1);
    // Hidden by the teacher on a touch screen: hidden at the next start too.
    form->ToolbarClick();
    make(data, true);
    EXPECT_EQ(bar().side(), Toolbar::Right);
    EXPECT_TRUE(bar().isHidden());
    // Shown by the teacher without a touch screen: shown at the next start.
    form->ToolbarClick();
    make(data, false);
    EXPECT_TRUE(bar().isVisible());
}

TEST_F(ToolbarTest, MissingOrCorruptSettingsMeanDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    // Three ways to be unusable: raw bytes, whose length is given because a QByteArray built
    // without one would end at the leading zero byte; the right keys with values that mean
    // nothing; and a valid side=left outside the [toolbar] section, which must not be taken as the
    // side.
    const QByteArray junk[] = {QByteArray("\x00\xff\xfe[toolbar\nside=\"\x01", 16), "[toolbar]\nside=up\nshown=maybe\n",
                               "side=left\n"};
    for (const QByteArray &bytes : junk) {
        QFile file(data + QStringLiteral("quorvel.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        make(data, false);
        EXPECT_EQ(bar().side(), Toolbar::Right) << bytes.toStdString();
        EXPECT_TRUE(bar().isHidden()) << bytes.toStdString();
        make(data, true);
        EXPECT_TRUE(bar().isVisible()) << bytes.toStdString();
        // The teacher's next choices are kept all the same.
        form->ToolbarClick();
        bar().setSide(Toolbar::Left);
        make(data, true);
        EXPECT_TRUE(bar().isHidden()) << bytes.toStdString();
        EXPECT_EQ(bar().side(), Toolbar::Left) << bytes.toStdString();
    }
    // The last round left Left and hidden in the file, so getting Right and visible back shows
    // that a missing file gives the defaults.
    QFile::remove(data + QStringLiteral("quorvel.ini"));
    make(data, true);
    EXPECT_EQ(bar().side(), Toolbar::Right);
    EXPECT_TRUE(bar().isVisible());
}

// How many pixels of one row of the image, between x0 and x1, have the button's face colour.
int faceRun(const QImage &img, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += img.pixel(x, y) == qRgb(0xF4, 0xF4, 0xF4);
    return n;
}

TEST_F(ToolbarTest, ButtonsAreLargeAtRatioOneAndTwo)
{
    const QRect b = button("Undo")->geometry();
    EXPECT_GE(b.width(), 48);
    EXPECT_GE(b.height(), 48);
    for (int ratio : {1, 2}) {
        // The image has ratio times as many pixels each way, and setDevicePixelRatio makes the
        // painter scale to fill them. Magenta is far from the face colour, so unpainted pixels are
        // not counted.
        QImage img(bar().size() * ratio, QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::magenta);
        bar().render(&img);
        EXPECT_EQ(img.size(), bar().size() * ratio);
        // A row just inside the button's top edge, above its icon: the face spans the
        // button minus its rounded corners, in device pixels.
        const int row = (b.top() + 4) * ratio;
        // right() is the last column inside the button, so 1 is added before scaling to get the
        // excluded end: a button from 4 to 51 gives 8 to 104 at ratio 2.
        const int run = faceRun(img, row, b.left() * ratio, (b.right() + 1) * ratio);
        EXPECT_GE(run, (48 - 12) * ratio) << "ratio " << ratio;
        EXPECT_LE(run, 48 * ratio) << "ratio " << ratio;
        if (ratio == 2) {
            // Drawn at the device resolution, not enlarged: some 2x2 block of the icon
            // is not one colour.
            QImage one(bar().size(), QImage::Format_RGB32);
            one.fill(Qt::magenta);
            bar().render(&one);
            // scaled() copies the nearest pixel by default, turning each one into a 2x2 block, so
            // equality would mean the ratio 2 drawing has no finer detail.
            EXPECT_NE(one.scaled(img.size()), img.convertToFormat(QImage::Format_RGB32));
        }
    }
}

TEST_F(ToolbarTest, NotInASavedScreenOrACapture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With a hidden toolbar the comparisons below would pass without proving anything.
    ASSERT_TRUE(bar().isVisible());
    const QRect area = bar().geometry();
    const QString file = dir.filePath(QStringLiteral("screen.bmp"));
    dialogs.saveNames.push_back(file);
    form->N12Click();
    const QImage saved = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.copy(area), form->Background.copy(area)) << "toolbar pixels in the saved screen";
    EXPECT_EQ(form->composedScreen().copy(area), form->Background.copy(area));

    // A capture framed across it, begun outside it, shows the page beneath.
    form->N34Click();
    // The press lands 50 pixels left of the toolbar, on the overlay, because a press on the
    // toolbar would go to it instead.
    drag(area.left() - 50, area.top() + 10, area.right() - 10, area.top() + 100);
    ASSERT_EQ(form->Panels.size(), 1u);
    const QImage picture = form->Panels.front()->picture().convertToFormat(QImage::Format_RGB32);
    // Only the first 50 columns lie outside the toolbar, so a wider picture is proof that the
    // frame reached over it.
    EXPECT_GT(picture.width(), 50);
    EXPECT_EQ(picture, form->Background.copy(QRect(QPoint(area.left() - 50, area.top() + 10), picture.size())));
}

TEST_F(ToolbarTest, FitsShortScreensAndFollowsTheOverlaysSize)
{
    // Every button stays on the screen, however short it is; a tall one keeps two columns.
    for (int height : {1080, 800, 600, 480, 360}) {
        const QSize screen(1280, height);
        const QRect whole = Toolbar::geometryFor(Toolbar::Right, screen, false);
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(whole)) << height;
        for (std::size_t i = 0; i < kToolbarTableSize; ++i)
            EXPECT_TRUE(whole.contains(Toolbar::buttonRectFor(kToolbarTable[i].name, Toolbar::Right, screen)))
                << height << " " << kToolbarTable[i].name;
    }
    EXPECT_EQ(Toolbar::columnsFor(1080), Toolbar::kMinColumns);

    // The overlay moved to a shorter screen: the toolbar docks to its new edges.
    form->resize(1024, 400);
    EXPECT_EQ(bar().geometry(), Toolbar::geometryFor(Toolbar::Right, QSize(1024, 400), false));
    // A button's geometry is relative to the toolbar while buttonRectFor() answers in overlay
    // coordinates, so the toolbar's position is added: 6 inside a toolbar at 900 becomes 906.
    EXPECT_EQ(button("Exit")->geometry().translated(bar().pos()),
              Toolbar::buttonRectFor("Exit", Toolbar::Right, QSize(1024, 400)));
}

TEST_F(ToolbarTest, GeometryHelpersMatchTheWidget)
{
    for (Toolbar::Side side : {Toolbar::Left, Toolbar::Right}) {
        // setSide() has to dock at once: the geometry is read with no events processed in between.
        bar().setSide(side);
        EXPECT_EQ(bar().geometry(), Toolbar::geometryFor(side, form->size(), false));
        for (const char *name : {"Undo", "WhiteBoard", "Exit"})
            EXPECT_EQ(button(name)->geometry().translated(bar().pos()), Toolbar::buttonRectFor(name, side, form->size()))
                << name;
    }
}

} // namespace

TEST_F(ToolbarTest, ShowsTheChosenToolColourAndWidthPressed)
{
    bar().show();
    bar().refresh();
    const auto on = [this](const char *name) { return button(name)->isChecked(); };
    // At start: the pen, in blue.
    EXPECT_TRUE(on("Pen"));
    EXPECT_TRUE(on("Blue"));
    EXPECT_FALSE(on("Eraser"));
    EXPECT_FALSE(on("Red"));
    // A tool chosen from the menu shows by the next move over the overlay.
    form->menuAction("Eraser")->trigger();
    move(400, 300, Qt::NoButton);
    EXPECT_TRUE(on("Eraser"));
    EXPECT_FALSE(on("Pen"));
    // A swatch pressed on the toolbar stays pressed, the others let go; the pen comes back.
    button("Red")->click();
    EXPECT_TRUE(on("Red"));
    EXPECT_FALSE(on("Blue"));
    button("Pen")->click();
    EXPECT_TRUE(on("Pen"));
    EXPECT_FALSE(on("Eraser"));
    // Buttons of commands never stay pressed.
    button("Undo")->click();
    EXPECT_FALSE(on("Undo"));
    // The width button draws the pen's width under its picture.
    const QImage thin = button("Width")->grab().toImage();
    form->menuAction("N7")->trigger();
    move(410, 300, Qt::NoButton);
    EXPECT_NE(button("Width")->grab().toImage(), thin);
}
