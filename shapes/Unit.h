// The shape classes: a shape knows two points and the pen it was drawn with; its kind
// decides how it is drawn, how a pointer position hits it and what area it covers.
#pragma once

#include "platform/Canvas.h"

#include <QPointer>
#include <QRect>

class QLineEdit;

class Unit {
public:
    Unit() { ++Live; }
    virtual ~Unit() { --Live; }
    // How many shapes exist right now; long-running checks watch it for leaks.
    static inline int Live = 0;
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    int Kind = 0;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // The canvas pen when the shape's gesture started. A shape always draws with it,
    // so choosing a new colour or width later never changes earlier drawings.
    TPen Pen;

    virtual bool HitTest(int x, int y) const;
    virtual void Draw(Canvas &canvas);
    void MoveBy(int dx, int dy);
    void SetStart(int x, int y);
    void SetEnd(int x, int y);

    // Every canvas pixel Draw can touch, in window pixels; empty for a shape that
    // paints nothing on the canvas (its Draw still has to run on every redraw).
    virtual QRect Bounds() const;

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

class UnitLine : public Unit {
public:
    UnitLine();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    QRect Bounds() const override;
};

class UnitRect : public Unit {
public:
    UnitRect();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    QRect Bounds() const override;
};

class UnitCecle : public Unit {
public:
    UnitCecle();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    QRect Bounds() const override;
};

// A text shape holds no text: it places the text box made for it over its rectangle.
// The box is a child of the window, which owns it; the shape only points at it.
class UnitText : public Unit {
public:
    UnitText();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;

    QPointer<QLineEdit> Box;
    // The window's TextArmed: drawing a text shape lets the next text-tool press
    // place a box again.
    bool *Armed = nullptr;

    // Where the box goes for the rectangle the two points frame, whichever way it was
    // dragged: left/top at the smaller coordinates, the framed width, and the font
    // size (points) taken from the framed height.
    struct Placement {
        int left, top, width, fontPoints;
    };
    Placement placement() const;
};

class Unitpoint : public Unit {
public:
    Unitpoint();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    QRect Bounds() const override;
};

class Unittop : public Unit {
public:
    Unittop();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
    QRect Bounds() const override;

    // The two barb ends of the head; both equal (X2, Y2) for a shaft too short for one.
    TPoint BarbA() const;
    TPoint BarbB() const;
};
