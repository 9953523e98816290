// What every tool may ask of the window that hosts the scene. Features see this and the
// scene, never the window itself; the capture and the classroom commands have small
// host interfaces of their own for the rest (capture/CaptureHost.h,
// classroom/ClassroomHost.h).
#pragma once

#include "WorkingState.h"

#include <QImage>
#include <QString>

class QLineEdit;
class QPainter;
class QPoint;
class QRect;
class QWidget;
class RasterCanvas;
class Scene;
class ToolHandler;

class Host : public SceneState {
public:
    virtual ~Host() = default;

    virtual Scene &scene() = 0;
    // The overlay widget: what tools ask to repaint, the parent of text boxes.
    virtual QWidget *overlay() = 0;
    // A short non-modal line at the top of the overlay.
    virtual void showNotice(const QString &text) = 0;
    // A new text box on the overlay at (x, y), empty and sized 0 by 0.
    virtual QLineEdit *newTextBox(int x, int y) = 0;

    // How hard a stylus presses (0 to 1) at the point being handed to the tool, or below
    // 0 for a pointer that tells no pressure (a mouse, a finger, a stylus without it).
    double Pressure = -1;

    RasterCanvas &canvas();
    QImage &canvasImage();
};

// One tool's steps for the primary button: the press may open a gesture, and the moves
// and the release of that gesture come back to the same tool, whatever was chosen
// meanwhile. Move, Release and Abandon come only for a gesture the press opened; the
// host keeps whether one is open (app/GestureState.h), the tool where it is.
class ToolHandler {
public:
    virtual ~ToolHandler() = default;
    // Returns whether a gesture opened; only then do Move and Release follow.
    virtual bool Press(Host &host, int x, int y) = 0;
    // The pen's open gesture is kept as PenDown, every other tool's as Pressed.
    virtual bool keepsPenDown() const { return false; }
    virtual void Move(Host &, TShiftState, int, int) {}
    virtual void Release(Host &, int, int) {}
    // The window goes while the gesture is open: free what the gesture made.
    virtual void Abandon(Host &) {}
    // The pointer moves over the overlay with no gesture open, this tool chosen.
    virtual void Hover(Host &, int, int) {}
    // The tool is no longer chosen, or the pointer left the overlay: what it shows
    // over the canvas goes.
    virtual void Leave(Host &) {}
    // Drawn by the window over the canvas in every paint, never into the canvas, so
    // it is never part of a saved screen, a capture or the page. Called for the chosen
    // tool, and for any other while it says it is showing something.
    virtual void PaintOver(Host &, QPainter &, const QRect &) {}
    // Something of this tool is on show over the canvas although another tool may be
    // chosen (a trail still fading).
    virtual bool showing() const { return false; }
};
