// An item of the scene: two points, the pen it was drawn with, and how its kind draws
// itself, is hit by the pointer, covers pixels and shows or hides what it owns.
#pragma once

#include "platform/Canvas.h"

#include <QPoint>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <vector>

class Unit {
public:
    Unit() { ++Live; }
    virtual ~Unit() { --Live; }
    // How many shapes exist right now; long-running checks watch it for leaks.
    // Atomic: the lesson export makes items on a thread of its own.
    static inline std::atomic<int> Live{0};
    // Tells items apart for as long as the program runs, even after one is freed and
    // another made at its address: the lesson journal keys its rows by it.
    const std::uint64_t Serial = ++s_lastSerial;
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    int Kind = 0;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // The canvas pen when the shape's gesture started. A shape always draws with it,
    // so choosing a new colour or width later never changes earlier drawings.
    TPen Pen;

    virtual bool HitTest(int x, int y) const;
    virtual void Draw(Canvas &canvas);
    // The lines Draw paints along, as polylines, for whatever meets the shape by its ink
    // (the eraser): a new kind says here where its ink lies. Empty for a kind whose
    // canvas ink is none (a text: its box shows it).
    virtual std::vector<std::vector<QPoint>> Outline() const;
    virtual void MoveBy(int dx, int dy);
    // Stretches the item's place by sx, sy about the origin (the screen changed size);
    // the pen keeps its width.
    virtual void Scale(double sx, double sy);
    void SetStart(int x, int y);
    void SetEnd(int x, int y);

    // Every canvas pixel Draw can touch, in window pixels; empty for a shape that
    // paints nothing on the canvas (its Draw still has to run on every redraw).
    virtual QRect Bounds() const;
    // Called when the item joins or leaves the page on screen, for items that own a
    // child widget (a text box) which must come and go with them.
    virtual void SetShown(bool) {}

private:
    static inline std::atomic<std::uint64_t> s_lastSerial{0};

protected:
    // Draws body with the shape's own pen, leaving the canvas pen as it was.
    template <typename Body>
    void withPen(Canvas &canvas, Body body)
    {
        const TPen saved = canvas.Pen;
        canvas.Pen.Color = Pen.Color;
        canvas.Pen.Width = Pen.Width;
        canvas.Pen.Style = Pen.Style;
        canvas.Pen.Mode = pmCopy;
        body();
        canvas.Pen = saved;
    }
    // Bounding box of the two points, grown by what the pen adds around a stroke.
    QRect strokeBox(int xa, int ya, int xb, int yb) const;
    // Hit within 5 pixels of a side of the box spanned by the two points.
    bool boxEdgeHit(int x, int y) const;
};
