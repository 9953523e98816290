// The floating toolbar on a real X server, used with the mouse: Ctrl+T shows it, and its
// undo, board and exit buttons work.
#include "E2E.h"

#include "app/Toolbar.h"

namespace {

constexpr unsigned kBlue = 0xFF0000FF;
constexpr unsigned kWhite = 0xFFFFFFFF;

using ToolbarE2E = E2E;

TEST_F(ToolbarE2E, CtrlTShowsItAndUndoBoardAndExitButtonsWork)
{
    start();
    const QSize size(width(), height());
    const QRect bar = Toolbar::geometryFor(Toolbar::Right, size, false);
    // Xvfb has no touch screen: the toolbar starts hidden.
    EXPECT_EQ(screen().copy(bar), m_desktop.copy(bar));

    moveTo(300, 300);
    key("t", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &s) { return s.copy(bar) != m_desktop.copy(bar); }))
        << "Ctrl+T did not show the toolbar";

    drag(100, 400, 400, 400);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return countNear(s, QRect(150, 397, 200, 7), kBlue) > 150; }));
    const QRect undo = Toolbar::buttonRectFor("Undo", Toolbar::Right, size);
    click(undo.center().x(), undo.center().y());
    EXPECT_TRUE(waitFor([&](const QImage &s) { return s.copy(QRect(90, 390, 320, 20)) == m_desktop.copy(QRect(90, 390, 320, 20)); }))
        << "the undo button left the stroke";

    const QRect board = Toolbar::buttonRectFor("WhiteBoard", Toolbar::Right, size);
    click(board.center().x(), board.center().y());
    EXPECT_TRUE(waitFor([&](const QImage &s) { return countNear(s, QRect(200, 200, 100, 100), kWhite, 0) == 100 * 100; }))
        << "the white board did not open";
    // The toolbar stays on top of the board.
    EXPECT_NE(countNear(screen(), bar, kWhite, 0), bar.width() * bar.height());

    const QRect exitButton = Toolbar::buttonRectFor("Exit", Toolbar::Right, size);
    click(exitButton.center().x(), exitButton.center().y());
    EXPECT_EQ(waitExit(5000), 0) << stderrText().toStdString();
}

} // namespace
