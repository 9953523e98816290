// A second listener to the Wayland seat's touch screen, on the toolkit's own connection:
// it tells the window of fingers that the desktop took for itself before the toolkit
// delivered any of them (KWin does so with three fingers landing in one frame).
#pragma once

#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

class WaylandTouchWatch {
public:
    // Where the fingers on the window landed, in its logical pixels, first first.
    using Taken = std::function<void(const std::vector<QPoint> &points)>;
    // None where the program does not run on Wayland or was built without its client
    // library. `taken` is called from the event loop, never inside Wayland's dispatch.
    static std::unique_ptr<WaylandTouchWatch> create(QWidget *window, Taken taken);
    ~WaylandTouchWatch();
    WaylandTouchWatch(const WaylandTouchWatch &) = delete;
    WaylandTouchWatch &operator=(const WaylandTouchWatch &) = delete;

    struct Impl;

private:
    explicit WaylandTouchWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
