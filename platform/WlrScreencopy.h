// Reading the screen straight from a wlroots compositor (sway and others) through its
// screen-copy protocol, on a Wayland connection of our own: no portal, no picture file.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// One output as the compositor copied it: its picture as the teacher sees it (the
// output's rotation undone, rows top to bottom) in the output's own pixels.
struct ScreencopyOutput {
    QString name;   // as xdg-output names it ("HEADLESS-1", "eDP-1"), which Qt's screens use too
    QRect logical;  // where it lies on the desktop, in the compositor's logical coordinates
    QImage image;   // null when this output's copy failed
};

enum class ScreencopyOutcome {
    Pictures,   // every output asked for was copied
    NoDisplay,  // no Wayland compositor to connect to
    NotOffered, // the compositor offers no zwlr_screencopy_manager_v1 (GNOME, KDE)
    Failed,     // offered, but a copy failed or came in a pixel format we do not read
};

// What the compositor offers, known after the first exchange with it.
struct CompositorOffers {
    bool screencopy = false;        // zwlr_screencopy_manager_v1
    bool serverDecorations = false; // zxdg_decoration_manager_v1: it draws windows' title bars itself
};

struct ScreencopyResult {
    ScreencopyOutcome outcome = ScreencopyOutcome::NoDisplay;
    QList<ScreencopyOutput> outputs;
    QString detail; // what failed, for the log
};

// Whether this build can read the screen through the screen-copy protocol, and the
// session has not switched it off (QUORVEL_SCREENCOPY=0 sends every grab to the portal).
bool screencopyEnabled();

// Copies the outputs of the compositor WAYLAND_DISPLAY names; `only`, when not empty,
// names the one output wanted (the others are not copied). Blocks until the compositor
// has answered (at most a few seconds); safe to run on a thread of its own, before the
// application object exists. `onOffered` is called once, as soon as it is known what
// the compositor offers (before any copy is made; nothing offered when it cannot be reached).
ScreencopyResult captureOutputs(const QString &only = QString(),
                                void (*onOffered)(const CompositorOffers &, void *) = nullptr, void *context = nullptr);

// What the compositor WAYLAND_DISPLAY names offers, without copying anything.
CompositorOffers compositorOffers();

// The picture of one output in the orientation the teacher sees, from the buffer the
// compositor filled: `format` is a wl_shm format, `yInvert` the frame's flag,
// `transform` the output's wl_output transform. The result is opaque RGB32 and shares
// `data` when nothing needs turning (`release(context)` frees it with the image);
// otherwise it is a copy and `release` has already been called. A null image for a
// format it does not read.
QImage screencopyImage(uchar *data, int width, int height, int stride, quint32 format, bool yInvert, int transform,
                       void (*release)(void *), void *context);

// The output of `outputs` that shows the screen named `name` at `geometry` (logical):
// by name, then by position, then the only one there is; null when none fits.
const ScreencopyOutput *outputForScreen(const QList<ScreencopyOutput> &outputs, const QString &name,
                                        const QRect &geometry);
