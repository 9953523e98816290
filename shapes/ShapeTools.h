// The tools that make or move items: one class each, with the press, move and release
// steps of a primary-button gesture. Two-point shapes share one base.
#pragma once

#include "scene/Host.h"

#include <QPoint>

class Unit;
class UnitStroke;

// A freehand stroke at its release joins the page as an item, finished; a click without
// movement leaves no mark, and no item. Takes the stroke either way.
void addFinishedStroke(Host &host, UnitStroke *stroke);

// A tool that lays one freehand stroke per gesture: made at the press, grown as the
// pointer moves, an item at the release (none for a click that never moved).
class FreehandTool : public ToolHandler {
public:
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;

protected:
    // The new stroke, holding its first point; whatever the press shows is drawn here.
    virtual UnitStroke *begin(Host &host, int x, int y) = 0;
    // Draws the stroke on to (x, y) and adds that point.
    virtual void extend(Host &host, UnitStroke &stroke, int x, int y) = 0;

private:
    UnitStroke *m_stroke = nullptr;
};

// The freehand pen: the stroke is drawn as the pointer moves and joins the page as an
// item at the release.
class PenTool : public FreehandTool {
public:
    bool keepsPenDown() const override { return true; }

protected:
    UnitStroke *begin(Host &host, int x, int y) override;
    void extend(Host &host, UnitStroke &stroke, int x, int y) override;
};

// Picks the newest item under the pointer and drags it; the drag is one step.
class MoveTool : public ToolHandler {
public:
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;

private:
    int m_dx = 0, m_dy = 0;
};

// A shape given by the press and release points, shown as an outline during the drag.
class TwoPointTool : public ToolHandler {
public:
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;

protected:
    virtual Unit *make() const = 0;
    // The shape of the finished gesture goes onto the page.
    virtual void finish(Host &host, Unit *shape);
};

class LineTool : public TwoPointTool {
protected:
    Unit *make() const override;
};

class RectTool : public TwoPointTool {
protected:
    Unit *make() const override;
};

class EllipseTool : public TwoPointTool {
protected:
    Unit *make() const override;
};

// Places one text box per choice of the command; the box itself is the drag outline.
class TextTool : public TwoPointTool {
public:
    bool Press(Host &host, int x, int y) override;

protected:
    Unit *make() const override;
    void finish(Host &host, Unit *shape) override;
};

// The arrow appears only at the release.
class ArrowTool : public TwoPointTool {
public:
    void Move(Host &, TShiftState, int, int) override {}

protected:
    Unit *make() const override;
    void finish(Host &host, Unit *shape) override;
};

// The closed line: a freehand path while the button is held, closed by a straight
// segment from the press to the release point. Path and segment are one step.
class ChainTool : public TwoPointTool {
public:
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Abandon(Host &host) override;

protected:
    Unit *make() const override;
    void finish(Host &host, Unit *shape) override;

private:
    class UnitStroke *m_path = nullptr;
    QPoint m_point; // where the path's last piece ended
};
