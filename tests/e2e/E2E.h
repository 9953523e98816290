// End-to-end harness: the built program on a real X server, driven like a person with
// XTest pointer and key events and checked by reading the screen back.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct _XDisplay;

class E2E : public ::testing::Test {
protected:
    E2E();
    void SetUp() override;
    void TearDown() override;

    // A picture that is easy to recognise: coloured stripes and a gradient, no pixel
    // of it pure blue, red, white or black.
    static QImage desktopPicture(int w, int h);
    void setDesktop(const QImage &picture);
    QImage screen() const;
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Starts build/quorvel with a fresh data directory (or `dataDir`) and waits until
    // its window is on the screen.
    void start(const std::vector<std::string> &args = {});
    // Waits for the program to end; returns its exit status, or -1 on a time-out.
    int waitExit(int timeoutMs = 5000);
    bool running();
    // The program's overlay window (an X window id): its own top-level window that
    // covers the screen; 0 when there is none.
    unsigned long overlayWindow() const;
    QString dataDir() const { return m_dataDir; }
    // A new empty folder of this test's own whose path the typing helper can type into
    // a dialog (lower-case letters, digits, '-' and '/'), removed after the test. Never
    // a fixed path: another user's or another run's folder there would be in the way.
    QString typableDir();
    // "NAME=value" entries set in the program's environment by the next start().
    std::vector<std::string> extraEnv;
    // A limit on the size of the files the program writes (ulimit -f), in bytes, set
    // by the next start(); negative for none.
    long long fileSizeLimit = -1;
    QString stderrText() const;

    void moveTo(int x, int y);
    void press(int button = 1);
    void release(int button = 1);
    void click(int x, int y, int button = 1);
    void drag(int x1, int y1, int x2, int y2, int steps = 10);
    // keysym names as in X11 (e.g. "Down", "Return", "Escape", "x"); modifiers held
    // while the key is struck, e.g. {"Control_L"}.
    void key(const char *keysym, const std::vector<const char *> &modifiers = {});
    void typeText(const char *ascii);

    // Waits until `pred(screen)` holds, up to timeoutMs; returns whether it did.
    bool waitFor(const std::function<bool(const QImage &)> &pred, int timeoutMs = 5000);
    // Lets the program handle what was sent and repaint: waits `ms`, and then for as
    // long as the program or the X server still has work (a busy machine).
    void settle(int ms = 250);
    void waitUntilIdle(int timeoutMs = 10000);

    // Opens the menu with a right-click at (x, y) and chooses an item by walking the
    // keyboard: `path` lists, per menu level, how many items down to go from the first.
    void chooseFromMenu(int x, int y, const std::vector<int> &path);
    // The same by captions, one per menu level ({"画笔类型", "矩形"}), found in the
    // program's menu table.
    void chooseFromMenu(int x, int y, const std::vector<const char *> &captions);
    void openMenuPath(int x, int y, const std::vector<const char *> &captions);
    static std::vector<int> menuPath(const std::vector<const char *> &captions);
    // Chooses "保存" from the menu opened at (x, y), types `target` into the save dialog
    // and returns the picture written there (null when nothing was saved in time).
    QImage saveThroughDialog(int x, int y, const QString &target);
    // The same up to the item, leaving it highlighted and the menu open.
    void openMenuPath(int x, int y, const std::vector<int> &path);

    // The rectangle the program's window must cover for start() to return; null means
    // the whole X screen.
    QRect m_expectWindow;
    _XDisplay *m_dpy = nullptr;
    int m_width = 0, m_height = 0;
    int m_pid = -1;
    QString m_dataDir;
    QString m_stderrPath;
    std::vector<QString> m_typableDirs;
    QImage m_desktop;
};

// Whether the pixel is (close to) the colour.
bool near(unsigned rgb, unsigned expected, int tolerance = 8);
// How many pixels of the area are (close to) the colour.
int countNear(const QImage &img, const QRect &area, unsigned colour, int tolerance = 8);
