// The shape classes: a shape knows two points; its kind decides how it is drawn
// and how a pointer position hits it.
#pragma once

#include "platform/Canvas.h"

class Unit {
public:
    Unit() = default;
    virtual ~Unit() = default;
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    int Kind = 0;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    virtual bool HitTest(int x, int y) const;
    virtual void Draw(Canvas &canvas);
    void MoveBy(int dx, int dy);
    void SetStart(int x, int y);
    void SetEnd(int x, int y);
};

class UnitLine : public Unit {
public:
    UnitLine();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};

class UnitRect : public Unit {
public:
    UnitRect();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};

class UnitCecle : public Unit {
public:
    UnitCecle();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};

class UnitText : public Unit {
public:
    UnitText();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};

class Unitpoint : public Unit {
public:
    Unitpoint();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};

class Unittop : public Unit {
public:
    Unittop();
    bool HitTest(int x, int y) const override;
    void Draw(Canvas &canvas) override;
};
