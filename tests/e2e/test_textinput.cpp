// Typing into a text box on a real X server: the box placed with "输入文字" has the
// keyboard without a click, takes and gives back characters, and does so whatever
// input-method front end the environment asks for (an input method that is not running
// or not installed must not cost the teacher the keyboard). An input method's
// candidate list is a separate popup window above the overlay; typing must not bury it.
#include "E2E.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<const char *> kTextItem{"输入文字"};

// Where the typed text shows: columns of the box (device pixels) whose dark pixels
// differ between two screens. A blinking text cursor changes a column or two.
struct Changed {
    int first = -1, last = -1;
    int span() const { return first < 0 ? 0 : last - first + 1; }
};

Changed darkChange(const QImage &before, const QImage &after, const QRect &area)
{
    Changed c;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb a = after.pixel(x, y), b = before.pixel(x, y);
            if (a != b && std::min(qGray(a), qGray(b)) < 100) {
                if (c.first < 0)
                    c.first = x;
                c.last = x;
                break;
            }
        }
    return c;
}

struct Setting {
    const char *name;
    std::vector<std::string> env;
    int scale;
};

class TextInput : public E2E, public ::testing::WithParamInterface<Setting> {
protected:
    // Places a text box by dragging from (x, y), 300 x 40 logical pixels, and returns
    // the device-pixel area where its text shows.
    QRect placeBox(int x, int y)
    {
        const int s = GetParam().scale;
        chooseFromMenu(width() - 100, height() - 100, kTextItem);
        drag(x, y, x + 300 * s, y + 40 * s);
        settle(300);
        return QRect(x, y, 300 * s, 30 * s);
    }
};

TEST_P(TextInput, BoxHasTheKeyboardAndEditsTyping)
{
    extraEnv = GetParam().env;
    start();
    if (HasFatalFailure())
        return;
    const QRect area = placeBox(200, 200);
    const QImage empty = screen();

    // No click into the box first: it has the focus from the moment it is placed.
    typeText("hello world");
    settle(300);
    const Changed typed = darkChange(empty, screen(), area);
    EXPECT_GE(typed.span(), 60 * GetParam().scale) << "the typed words do not show in the box";
    EXPECT_LE(typed.first, area.left() + 10 * GetParam().scale) << "the text does not start at the box's left";

    // The keys edit the text: rubbing it out leaves at most the text cursor.
    for (int i = 0; i < 11; ++i)
        key("BackSpace");
    settle(300);
    EXPECT_LE(darkChange(empty, screen(), area).span(), 3 * GetParam().scale) << "BackSpace did not remove the text";

    // The window's shortcuts stay out of the box's way: Ctrl+Z works on the box's text,
    // not on the shapes, so the box is still there to type into.
    typeText("abc");
    key("z", {"Control_L"});
    typeText("xyz");
    settle(300);
    EXPECT_GE(darkChange(empty, screen(), area).span(), 20 * GetParam().scale) << "the box went away";
}

INSTANTIATE_TEST_SUITE_P(
    Environments, TextInput,
    ::testing::Values(Setting{"Plain", {"QT_IM_MODULE="}, 1},
                      // Front ends asked for by the desktop but with no daemon running here,
                      // or not installed at all.
                      Setting{"IbusWithoutDaemon", {"QT_IM_MODULE=ibus"}, 1},
                      Setting{"FcitxNotInstalled", {"QT_IM_MODULE=fcitx"}, 1},
                      Setting{"DoubleScale", {"QT_IM_MODULE=", "QT_SCALE_FACTOR=2"}, 2}),
    [](const ::testing::TestParamInfo<Setting> &param) { return std::string(param.param.name); });

using TextInputPopup = E2E;

// A stand-in for a candidate window: unmanaged (override-redirect, as IBus's and
// Fcitx's candidate popups are on X11), mapped on top after the overlay has the
// keyboard, in a colour the desktop picture does not have.
TEST_F(TextInputPopup, CandidatePopupStaysAboveTheOverlayWhileTyping)
{
    start();
    if (HasFatalFailure())
        return;
    chooseFromMenu(width() - 100, height() - 100, kTextItem);
    drag(200, 200, 500, 240);
    settle(300);
    const QImage empty = screen();

    const int scr = DefaultScreen(m_dpy);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = 0x00FF00; // pure green
    const QRect popup(220, 250, 200, 80);
    const Window w = XCreateWindow(m_dpy, RootWindow(m_dpy, scr), popup.x(), popup.y(), popup.width(),
                                   popup.height(), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(m_dpy, w);
    XSync(m_dpy, False);
    settle(200);

    auto popupShows = [&](const QImage &s) {
        for (int y = popup.top(); y <= popup.bottom(); y += 7)
            for (int x = popup.left(); x <= popup.right(); x += 7)
                if (s.pixel(x, y) != 0xFF00FF00)
                    return false;
        return true;
    };
    ASSERT_TRUE(popupShows(screen())) << "the popup never showed";

    // Typing repaints the box and the overlay; the popup must stay in sight, and the
    // keys must still reach the box (an unmanaged popup takes no focus).
    typeText("hello");
    settle(300);
    const QImage s = screen();
    EXPECT_TRUE(popupShows(s)) << "the overlay came up over the popup";
    EXPECT_GE(darkChange(empty, s, QRect(200, 200, 300, 30)).span(), 30) << "the keys no longer reach the box";

    XDestroyWindow(m_dpy, w);
    XSync(m_dpy, False);
}

} // namespace
