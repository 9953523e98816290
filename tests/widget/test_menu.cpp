// The command menu on a real overlay: its structure, icons and shortcuts, and the
// simple commands it carries out itself.
#include "FormFixture.h"

#include "resources/Icons.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QWindow>
#include <vector>

// Qt's own entry for a key event from the windowing system: it runs the shortcut map
// and delivers the key exactly as a real keyboard would.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

// One row of the menu as it must appear.
struct Item {
    // 0 for a row of the popup itself, one more for each submenu around it: More is 0, DisplaySize
    // 1, DisplaySize10 2.
    int depth;
    // Serves twice: it must be the action's object name and also the key that menuAction() finds
    // it by.
    const char *name;
    const char *caption; // "-" for a separator
    int list;            // 0: no icon
    // Position within the image list; not looked at when list is 0.
    int index;
    // Parsed by QKeySequence. An empty text gives an empty sequence, so such a row must have no
    // shortcut at all.
    const char *shortcut;
    bool submenu;
};

// Rows stand in the order walk() meets them, a submenu's rows straight after the row that opens
// it: N6, then N7 to N11 one deeper, then N5 back at depth 0. The comparison goes by position, so
// a new menu row must be put at the same place here.
const Item kExpected[] = {
    {0, "N4", "清除屏幕", 2, 10, "", false},
    {0, "N6", "画笔粗细", 2, 42, "", true},
    {1, "N7", "最大", 2, 42, "", false},
    {1, "N8", "较大", 2, 36, "", false},
    {1, "N9", "一般", 2, 35, "", false},
    {1, "N10", "较小", 2, 48, "", false},
    {1, "N11", "最小", 2, 49, "", false},
    {0, "N5", "画笔颜色", 2, 21, "", false},
    {0, "N13", "画笔类型", 2, 33, "", true},
    {1, "N16", "曲线", 4, 0, "", false},
    {1, "N23", "闭线", 4, 2, "", false},
    {1, "N17", "-", 0, 0, "", false},
    {1, "Line", "直线", 4, 5, "", false},
    {1, "Rectt", "矩形", 4, 4, "", false},
    {1, "N18", "圆形", 4, 6, "", false},
    {1, "N24", "方向", 4, 7, "", false},
    {0, "N19", "输入文字", 2, 31, "", false},
    {0, "N15", "白板", 2, 8, "", false},
    {0, "N20", "黑板", 2, 9, "", false},
    {0, "N34", "采集/放大", 2, 58, "", false},
    {0, "N12", "保存", 2, 7, "", false},
    {0, "N3", "课堂管理", 2, 1, "", true},
    {1, "N27", "标注重点", 2, 34, "", false},
    {1, "N30", "播放重点", 2, 4, "", false},
    {1, "N31", "播放文件", 2, 56, "", false},
    {1, "N29", "-", 0, 0, "", false},
    {1, "N28", "随机提问", 2, 40, "", false},
    {1, "N32", "-", 0, 0, "", false},
    {1, "N33", "字体设置", 0, 0, "", false},
    {1, "N35", "采集存储", 0, 0, "", false},
    {1, "RollCallSeparator", "-", 0, 0, "", false},
    {1, "ChooseClass", "选择班级…", 0, 0, "", false},
    {1, "Absence", "缺席设置…", 0, 0, "", false},
    {1, "RestartRound", "重新开始本轮", 0, 0, "", false},
    {1, "Timer", "计时器…", 5, 14, "", false},
    {0, "N14", "移动", 2, 14, "Ctrl+M", false},
    {0, "Delete", "取消", 2, 22, "Ctrl+Z", false},
    {0, "N2", "-", 0, 0, "", false},
    {0, "N22", "帮助", 2, 57, "", true},
    {1, "N25", "使用说明", 4, 9, "", false},
    {1, "N26", "关于", 4, 10, "", false},
    {0, "More", "更多", 0, 0, "", true},
    {1, "Redo", "重做", 5, 0, "Ctrl+Y", false},
    {1, "Eraser", "橡皮擦", 5, 1, "E", false},
    {1, "Highlighter", "荧光笔", 5, 2, "H", false},
    {1, "Laser", "激光笔", 5, 3, "L", false},
    {1, "CopyScreen", "复制屏幕", 5, 4, "Ctrl+C", false},
    {1, "N36", "-", 0, 0, "", false},
    {1, "PrevPage", "上一页", 5, 5, "", false},
    {1, "NextPage", "下一页", 5, 6, "", false},
    {1, "DesktopMode", "桌面模式", 5, 7, "Ctrl+D", false},
    {1, "SwitchScreen", "切换屏幕", 5, 8, "Ctrl+Tab", false},
    {1, "Toolbar", "工具栏", 5, 9, "Ctrl+T", false},
    {1, "Spotlight", "聚光灯", 5, 10, "S", false},
    {1, "Curtain", "幕布", 5, 11, "K", false},
    {1, "Magnifier", "放大镜", 5, 12, "Z", false},
    {1, "InkToShape", "图形识别", 5, 13, "", false},
    {1, "N37", "-", 0, 0, "", false},
    {1, "NewBoardPage", "新页", 5, 15, "Ctrl+N", false},
    {1, "PrevBoardPage", "上一板页", 5, 16, "[", false},
    {1, "NextBoardPage", "下一板页", 5, 17, "]", false},
    {1, "ExportLesson", "导出课堂…", 5, 18, "Ctrl+E", false},
    {1, "BrushTip", "笔锋", 5, 19, "", false},
    {1, "MultiWriter", "多人书写", 5, 20, "", false},
    {1, "DisplaySize", "显示大小", 0, 0, "", true},
    {2, "DisplaySize10", "1.0倍", 0, 0, "", false},
    {2, "DisplaySize15", "1.5倍", 0, 0, "", false},
    {2, "DisplaySize20", "2.0倍", 0, 0, "", false},
    {0, "N21", "-", 0, 0, "", false},
    {0, "N1", "退出", 2, 6, "Ctrl+X", false},
};

struct Found {
    int depth;
    QAction *action;
};

// Lists the actions depth first: a row goes into the list before the rows of its submenu, and the
// next sibling follows after those. The result matches kExpected index by index. The pointers are
// borrowed from the menu.
void walk(QMenu *menu, int depth, std::vector<Found> &out)
{
    for (QAction *a : menu->actions()) {
        out.push_back({depth, a});
        if (a->menu())
            walk(a->menu(), depth + 1, out);
    }
}

// QImage's comparison fails when the formats differ, even if the pixels look alike. Both sides
// therefore pass through here and get one format and a pixel ratio of 1 before they are compared.
QImage argb(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(1);
    return out;
}

using MenuTest = FormTest;

TEST_F(MenuTest, StructureMatchesTheTable)
{
    std::vector<Found> found;
    walk(form->PopupMenu1, 0, found);
    const size_t n = sizeof(kExpected) / sizeof(kExpected[0]);
    // Stops the test on a wrong count, because the loop below indexes found with the table's row
    // numbers.
    ASSERT_EQ(found.size(), n);
    for (size_t i = 0; i < n; ++i) {
        const Item &e = kExpected[i];
        QAction *a = found[i].action;
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + e.name);
        EXPECT_EQ(found[i].depth, e.depth);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(e.name));
        // The same object, not just an equal one: looking a row up by name must give the action
        // that sits in the menu.
        EXPECT_EQ(form->menuAction(e.name), a);
        const bool separator = QString::fromUtf8(e.caption) == QLatin1String("-");
        EXPECT_EQ(a->isSeparator(), separator);
        if (!separator) {
            // Caption text is compared for real rows alone; the "-" of a separator is a mark of
            // this table.
            EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
        }
        EXPECT_EQ(a->menu() != nullptr, e.submenu);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
        if (e.list == 0) {
            EXPECT_TRUE(a->icon().isNull());
            // No art to compare for this row; its remaining checks are already done above.
            continue;
        }
        // The icon is the art of that list and index, at both sizes.
        ASSERT_FALSE(a->icon().isNull());
        for (int size : {32, 64}) {
            // The art is asked for at the size under test, so the 64 pixel icon has to match the
            // 64 pixel picture and not an enlarged 32 pixel one.
            const QImage want = Icons::imageListPicture(e.list, e.index, size);
            ASSERT_FALSE(want.isNull());
            EXPECT_EQ(argb(a->icon().pixmap(size, size).toImage()), argb(want)) << size;
        }
    }
    // The labels name the keys the platform encodes as Ctrl+M, Ctrl+Z and Ctrl+X.
    EXPECT_EQ(form->menuAction("N14")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(form->menuAction("Delete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form->menuAction("N1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    // Redo answers the other common key as well.
    EXPECT_EQ(form->menuAction("Redo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
}

TEST_F(MenuTest, IconsShowAtThirtyTwoPixelsInEveryMenu)
{
    std::vector<QMenu *> menus{form->PopupMenu1};
    // Looks one level down: the submenus of N6, N13, N3, N22 and More. DisplaySize opens from
    // inside More, so it is not among the six counted below.
    for (QAction *a : form->PopupMenu1->actions())
        if (a->menu())
            menus.push_back(a->menu());
    ASSERT_EQ(menus.size(), 6u); // the menu and its five submenus
    for (QMenu *m : menus) {
        // The metric is asked of the menu's own style with the menu as the widget, because a style
        // can answer differently for each widget.
        EXPECT_EQ(m->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m), 32) << m->title().toStdString();
        for (QAction *a : m->actions())
            if (!a->icon().isNull()) {
                // The row must be at least as tall as its icon, or the picture would not fit in
                // it.
                EXPECT_GE(m->actionGeometry(a).height(), 32) << a->text().toStdString();
            }
    }
}

// What a tool item must leave behind; -1: as it was.
struct ToolCase {
    const char *item;
    int tool;
    // 0 and 1 are the value the flag must have afterwards; -1 means the item must not touch it.
    int shapeToolChosen;
    // Has no "as it was" value: after the command the flag must equal this, and N19 is the one
    // case that expects true.
    bool textArmed;
};

TEST_F(MenuTest, ToolItemsSetOnlyTheirToolAndFlag)
{
    const ToolCase cases[] = {
        {"N16", ToolPen, 0, false},   {"N23", ToolChain, -1, false},  {"Line", ToolLine, 1, false},
        {"Rectt", ToolRect, 1, false}, {"N18", ToolEllipse, 1, false}, {"N24", ToolArrow, -1, false},
        {"N19", ToolText, -1, true},   {"N34", ToolCapture, -1, false}, {"N14", ToolMove, -1, false},
        {"Eraser", ToolEraser, -1, false}, {"Highlighter", ToolHighlighter, -1, false}, {"Laser", ToolLaser, -1, false},
    };
    for (const ToolCase &c : cases) {
        // Both starting values are needed to tell "left alone" from "set". N23 has -1, so it must
        // give false from false and true from true; an item that cleared the flag would pass the
        // first run and fail the second.
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.item) + (before ? " from chosen" : " from not chosen"));
            // A new form for each run, so no flag or tool from the item before can carry over.
            makeForm();
            form->Tool = 0;
            form->ShapeToolChosen = before;
            const QImage canvasBefore = form->canvasImage();
            const TPen penBefore = form->canvas().Pen;
            form->menuAction(c.item)->trigger();
            EXPECT_EQ(form->Tool, c.tool);
            // With -1 the expected value is the one put in before the trigger. Otherwise it is the
            // table's: Line expects true from either start, N16 false from either.
            EXPECT_EQ(form->ShapeToolChosen, c.shapeToolChosen < 0 ? before : bool(c.shapeToolChosen));
            EXPECT_EQ(form->TextArmed, c.textArmed);
            EXPECT_FALSE(form->BoardMode);
            EXPECT_FALSE(form->Pressed);
            EXPECT_FALSE(form->ChainDone);
            EXPECT_EQ(form->canvas().Pen.Color, penBefore.Color);
            EXPECT_EQ(form->canvas().Pen.Width, penBefore.Width);
            // Choosing a tool draws nothing; the picture changes when the tool is used.
            EXPECT_EQ(form->canvasImage(), canvasBefore);
            EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
        }
    }
}

TEST_F(MenuTest, PenWidthsAreOneRadioGroup)
{
    const std::pair<const char *, int> widths[] = {{"N7", 10}, {"N8", 5}, {"N9", 3}, {"N10", 2}, {"N11", 1}};
    // Joins the names of the checked items with commas, so one comparison proves that exactly one
    // is checked: two would read "N7,N9" and none would read as an empty string.
    auto checked = [&] {
        std::string s;
        for (const auto &w : widths)
            if (form->menuAction(w.first)->isChecked())
                s += std::string(s.empty() ? "" : ",") + w.first;
        return s;
    };
    // The starting state: N9 is checked and the pen is three wide before any choice is made.
    EXPECT_EQ(checked(), "N9");
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    for (const auto &w : widths) {
        form->menuAction(w.first)->trigger();
        EXPECT_EQ(form->canvas().Pen.Width, w.second) << w.first;
        EXPECT_EQ(checked(), w.first);
    }
    // The loop ended on N11. Going to N7 and back to N9 shows that an item which lost its mark can
    // get it again, together with its width.
    form->menuAction("N7")->trigger();
    form->menuAction("N9")->trigger();
    EXPECT_EQ(checked(), "N9");
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    // Choosing the checked item again keeps it checked.
    form->menuAction("N9")->trigger();
    EXPECT_EQ(checked(), "N9");

    // The next stroke is three pixels wide.
    form->canvas().Pen.Color = clRed;
    drag(100, 200, 300, 200);
    const QRgb red = toRgb32(clRed);
    // A width of 3 on a stroke along y = 200 covers rows 199 to 201. Rows 198 and 202 must still
    // show the background, which rules out a wider or shifted line.
    EXPECT_EQ(pixel(200, 199), red);
    EXPECT_EQ(pixel(200, 200), red);
    EXPECT_EQ(pixel(200, 201), red);
    EXPECT_EQ(pixel(200, 198), bg(200, 198));
    EXPECT_EQ(pixel(200, 202), bg(200, 202));
}

// Remembers the colour each colour dialog opened with.
class OfferedColours : public ScriptedDialogs {
public:
    // One entry for each opening, in order, cancelled ones included.
    std::vector<TColor> offered;
    bool chooseColor(TColor &c) override
    {
        // Recorded before the scripted answer is fetched: on entry c holds the colour the dialog
        // opens with, and the answer can overwrite it.
        offered.push_back(c);
        return ScriptedDialogs::chooseColor(c);
    }
};

class ColourTest : public FormTest {
protected:
    void SetUp() override
    {
        // Replaces the fixture's usual SetUp, because the recording dialogs have to be in the
        // options before the form is made.
        TForm1::Options o = options();
        o.dialogs = &colours;
        makeForm(o);
    }
    OfferedColours colours;
};

TEST_F(ColourTest, DialogStartsBlackAndKeepsTheLastConfirmedColour)
{
    QAction *item = form->menuAction("N5");
    form->Tool = ToolRect;
    // One answer for each trigger below, in order; nullopt stands for a cancelled dialog.
    colours.colors = {std::nullopt, 0x00FF00, std::nullopt, 0x123456};

    // Cancelling keeps the blue pen, and the dialog's own black is not copied to it.
    item->trigger(); // cancelled
    EXPECT_EQ(form->canvas().Pen.Color, clBlue);
    EXPECT_EQ(form->ColorDialog1Color, clBlack);

    item->trigger(); // confirmed green
    EXPECT_EQ(form->canvas().Pen.Color, 0x00FF00u);
    EXPECT_EQ(form->ColorDialog1Color, 0x00FF00u);

    form->canvas().Pen.Color = clRed; // a later command changes the pen, not the dialog
    item->trigger(); // cancelled: nothing changes
    EXPECT_EQ(form->canvas().Pen.Color, clRed);
    EXPECT_EQ(form->ColorDialog1Color, 0x00FF00u);

    item->trigger();
    EXPECT_EQ(form->canvas().Pen.Color, 0x123456u);

    // The second opening is still black because the first was cancelled. The third starts from the
    // green confirmed in the second. The fourth is green again: neither the cancelled third nor
    // the pen turned red in between changed what the dialog remembers.
    EXPECT_EQ(colours.offered, (std::vector<TColor>{clBlack, clBlack, 0x00FF00, 0x00FF00}));
    // Only the pen colour changed: the tool, width and picture are as they were.
    EXPECT_EQ(form->Tool, ToolRect);
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    EXPECT_EQ(form->canvasImage(), form->Background);
}

TEST_F(MenuTest, CaptureStorageTogglesOncePerChoice)
{
    // The setting changes by way of the menu item and by a direct N35Click(), and either must flip
    // it exactly once. If a trigger flipped it twice, it would end where it began. The steps below
    // go on, off, on, off.
    QAction *item = form->menuAction("N35");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(form->captureStorageChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(form->captureStorageChecked());
    form->N35Click();
    EXPECT_FALSE(item->isChecked());
    form->N35Click();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(form->captureStorageChecked());
    EXPECT_EQ(form->Tool, ToolPen);
}

TEST_F(MenuTest, ExitClosesTheWindow)
{
    // Without this, closing the last window could make Qt quit the application that the other
    // tests share.
    form->setAttribute(Qt::WA_QuitOnClose, false);
    form->show();
    int closed = 0;
    // Counts rather than sets a flag, so a second closed signal for the same exit would fail the
    // test.
    QObject::connect(form.get(), &TForm1::closed, [&] { ++closed; });
    form->menuAction("N1")->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MenuTest, HelpItemsDoNothing)
{
    // Choosing N25 may put a help page over the form. What has to stay the same is the canvas
    // beneath it, the tool, and the absence of message boxes.
    const QImage before = form->canvasImage();
    form->menuAction("N22")->trigger();
    form->menuAction("N25")->trigger();
    EXPECT_EQ(form->canvasImage(), before);
    EXPECT_EQ(form->Tool, ToolPen);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
}

class ShortcutTest : public FormTest {
protected:
    // Shortcuts act in the active window, so the form has to be shown, activated and focused
    // before a key is sent. Showing it also gives it the window handle that key() sends to.
    void SetUp() override
    {
        FormTest::SetUp();
        form->setAttribute(Qt::WA_QuitOnClose, false);
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        form->setFocus();
        // These three actions write their names to fired when triggered; other actions leave no
        // trace there.
        for (const char *name : {"N14", "Delete", "N1"})
            QObject::connect(form->menuAction(name), &QAction::triggered, [this, name] { fired += name; });
    }

    // Sends press and release at window level instead of handing them to a widget, so the shortcut
    // map sees the key first. Ctrl is held unless the caller says otherwise.
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, k, mods);
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, k, mods);
    }

    // Names of the triggered actions run together in order, without a separator: Ctrl+M then
    // Ctrl+Z gives "N14Delete".
    std::string fired;
};

TEST_F(ShortcutTest, KeysActWithTheMenuClosed)
{
    ASSERT_FALSE(form->PopupMenu1->isVisible());
    key(Qt::Key_M);
    EXPECT_EQ(form->Tool, ToolMove);
    key(Qt::Key_Z);
    EXPECT_EQ(fired, "N14Delete");
    EXPECT_TRUE(form->isVisible());
    // Comes last, because Ctrl+X closes the window the other keys need.
    key(Qt::Key_X);
    EXPECT_EQ(fired, "N14DeleteN1");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShortcutTest, KeysBelongToAFocusedTextBox)
{
    auto *box = new QLineEdit(form.get());
    box->setGeometry(100, 100, 200, 30);
    box->show();
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    // Inserted rather than set with setText(), which clears the undo history and would leave
    // Ctrl+Z nothing to take back.
    box->insert(QStringLiteral("abc"));

    key(Qt::Key_M);
    EXPECT_EQ(form->Tool, ToolPen);
    // Ctrl+M is lost on both sides: it does not choose the move tool and it types nothing into the
    // box.
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
    key(Qt::Key_Z); // undoes the typing
    EXPECT_EQ(box->text(), QString());
    box->insert(QStringLiteral("xyz"));
    box->selectAll();
    key(Qt::Key_X); // cuts the text; the program goes on
    EXPECT_EQ(box->text(), QString());
    // Still empty after all three keys, so neither undo nor exit reached the program while the box
    // edited its own text.
    EXPECT_EQ(fired, "");
    EXPECT_TRUE(form->isVisible());

    // Once the text box lets go of the focus the keys act again.
    form->setFocus();
    key(Qt::Key_M);
    EXPECT_EQ(form->Tool, ToolMove);
}

TEST_F(MenuTest, ClosingWithoutAChoiceChangesNothing)
{
    form->setAttribute(Qt::WA_QuitOnClose, false);
    form->show();
    // Tool and flag are set by hand to values the checks below look for, so a menu that reset them
    // on opening or closing would show.
    form->Tool = ToolRect;
    form->ShapeToolChosen = true;
    // The pointer gets to its place before the picture is taken, so anything the move itself
    // changes is already part of "before".
    move(200, 150, Qt::NoButton);
    const QImage before = form->canvasImage();
    press(200, 150, Qt::RightButton);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    // The menu opens at the pointer unless the screen is too small to hold it there.
    const QSize size = form->PopupMenu1->sizeHint();
    // The position is checked only when the whole menu fits to the right of and below the pointer.
    // A menu 300 wide, for example, needs a screen at least 500 wide; otherwise Qt may shift it.
    if (200 + size.width() <= screenSize().width() && 150 + size.height() <= screenSize().height()) {
        EXPECT_EQ(form->PopupMenu1->pos(), form->mapToGlobal(QPoint(200, 150)));
    }
    release(200, 150, Qt::RightButton);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered at once, so the menu's visibility can be checked on the next line without running
    // the event loop.
    QApplication::sendEvent(form->PopupMenu1, &esc);
    EXPECT_FALSE(form->PopupMenu1->isVisible());

    EXPECT_EQ(form->Tool, ToolRect);
    EXPECT_TRUE(form->ShapeToolChosen);
    EXPECT_FALSE(form->TextArmed);
    EXPECT_FALSE(form->BoardMode);
    EXPECT_FALSE(form->Pressed);
    EXPECT_EQ(form->LastX, 200);
    EXPECT_EQ(form->LastY, 150);
    // Width 3, blue and N9 are what a new form starts with; opening the menu must not choose a
    // pen.
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    EXPECT_EQ(form->canvas().Pen.Color, clBlue);
    EXPECT_TRUE(form->menuAction("N9")->isChecked());
    EXPECT_FALSE(form->captureStorageChecked());
    EXPECT_EQ(form->canvasImage(), before);
    EXPECT_TRUE(dialogs.filters.isEmpty());
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
}

} // namespace

namespace {

TEST_F(ShortcutTest, EscOrAClickOutsideGivesTheKeyboardBackFromATextBox)
{
    // Both rounds use the same form. The second relies on the first having hidden its box and
    // cleared fired.
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "click outside" : "Esc");
        form->N19Click();
        drag(100, 100, 300, 140);
        // Read again in each round, since the drag has just placed a new box.
        QLineEdit *box = form->EditBox;
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), box);
        key(Qt::Key_Y); // with the box focused, the redo key is the box's
        EXPECT_EQ(fired, "");
        if (byClick) {
            // A drag that ends where it starts is a click. The point (500, 400) lies well outside
            // the box drawn from (100, 100) to (300, 140).
            drag(500, 400, 500, 400, 1);
        } else {
            qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        }
        // The focus must be on the form itself; left in the box, the next Ctrl+Z would undo typing
        // there.
        EXPECT_EQ(QApplication::focusWidget(), form.get());
        EXPECT_TRUE(box->isVisible()) << "the box stays on the page";
        // Now the keys are the overlay's again.
        key(Qt::Key_Z);
        // One undo is enough to remove the box. In the click round this also shows that the click
        // outside added no undo step of its own.
        EXPECT_EQ(fired, "Delete");
        EXPECT_TRUE(box->isHidden()) << "Ctrl+Z took the placed box away";
        fired.clear();
    }
}

} // namespace
