// Each tool shows its own cursor once the pointer moves, whichever way it was chosen,
// and the drawn ones are sharp on a scaled screen.
#include "FormFixture.h"

#include "app/ToolCursor.h"

#include <QAction>
#include <QPixmap>
#include <map>

namespace {

struct ToolLook {
    const char *item; // the menu row that chooses it
    int tool;
    Qt::CursorShape shape;
};

// Rows with Qt::BitmapCursor are the tools whose picture is drawn. There are four, and the count
// checked after the loop must change with them.
const ToolLook kLooks[] = {
    {"N16", ToolPen, Qt::BitmapCursor},        {"N14", ToolMove, Qt::SizeAllCursor},
    {"Line", ToolLine, Qt::CrossCursor},       {"Rectt", ToolRect, Qt::CrossCursor},
    {"N18", ToolEllipse, Qt::CrossCursor},     {"N24", ToolArrow, Qt::CrossCursor},
    {"N23", ToolChain, Qt::CrossCursor},       {"N19", ToolText, Qt::IBeamCursor},
    {"N34", ToolCapture, Qt::CrossCursor},     {"Eraser", ToolEraser, Qt::BitmapCursor},
    {"Highlighter", ToolHighlighter, Qt::BitmapCursor}, {"Laser", ToolLaser, Qt::BitmapCursor},
};

// QPixmap has no equality operator, while QImage compares by pixels, so the pictures are kept as
// images.
QImage pictureOf(const QCursor &c) { return c.pixmap().toImage(); }

} // namespace

using ToolCursorTest = FormTest;

TEST_F(ToolCursorTest, EachToolShowsItsCursorAtTheNextMove)
{
    std::map<int, QImage> drawn;
    for (const ToolLook &look : kLooks) {
        SCOPED_TRACE(look.item);
        form->menuAction(look.item)->trigger();
        ASSERT_EQ(form->Tool, look.tool);
        // The tool's number shifts x, so tools with different numbers get different points and the
        // pointer really moves between them.
        move(300 + look.tool, 300, Qt::NoButton);
        EXPECT_EQ(form->cursor().shape(), look.shape);
        // Drawn cursors all report the same shape, so only their pictures can tell them apart.
        if (look.shape == Qt::BitmapCursor)
            drawn[look.tool] = pictureOf(form->cursor());
    }
    // The drawn cursors are four different pictures.
    ASSERT_EQ(drawn.size(), 4u);
    // Starting b just after a compares each pair once: four pictures give six comparisons.
    for (auto a = drawn.begin(); a != drawn.end(); ++a)
        for (auto b = std::next(a); b != drawn.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
}

TEST_F(ToolCursorTest, AToolChosenByADoubleClickShowsToo)
{
    form->menuAction("Line")->trigger();
    move(200, 200, Qt::NoButton);
    // Without the cross cursor settled first, the later check could not show that the double click
    // changed it.
    ASSERT_EQ(form->cursor().shape(), Qt::CrossCursor);
    form->FormDblClick();
    ASSERT_EQ(form->Tool, ToolMove);
    move(210, 200, Qt::NoButton);
    EXPECT_EQ(form->cursor().shape(), Qt::SizeAllCursor);
}

TEST(ToolCursorPictures, DrawnWithTheScreensPixels)
{
    for (int tool : {ToolPen, ToolEraser, ToolHighlighter, ToolLaser}) {
        const QCursor one = toolCursor(tool, 1.0), two = toolCursor(tool, 2.0);
        EXPECT_EQ(one.pixmap().size(), QSize(32, 32)) << tool;
        // 32 logical pixels at scale 2.0 need 64 device pixels; the ratio checked next keeps the
        // cursor 32 wide on screen.
        EXPECT_EQ(two.pixmap().size(), QSize(64, 64)) << tool;
        EXPECT_EQ(two.pixmap().devicePixelRatio(), 2.0) << tool;
    }
}
