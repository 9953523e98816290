// The tools that make or move items: one class each, with the press, move and release
// steps of a primary-button gesture. Two-point shapes share one base.
#pragma once

#include "InkWidth.h"
#include "scene/Host.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>

class QLineEdit;
class Unit;
class UnitStroke;

// What the shape tools tell the window's commands, kept by the host they serve.
struct ShapeToolState {
    // The text box being typed in (the text tool sets it, undo and the page keys move it
    // on).
    QLineEdit *EditBox = nullptr;
    // A closed line was just finished: a double-click goes back to the pen.
    bool ChainDone = false;
    // A two-point shape tool was chosen from the menu: a double-click turns to moving.
    bool ShapeToolChosen = false;
    // The text tool places one more box: "输入文字" arms it, a box placed disarms it, and
    // drawing a text item arms it again (UnitText::Armed points here).
    bool TextArmed = false;
};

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
    // The stroke of a released gesture joins the page (takes it).
    virtual void finishStroke(Host &host, UnitStroke *stroke) { addFinishedStroke(host, stroke); }

private:
    UnitStroke *m_stroke = nullptr;
};

// The freehand pen: the stroke is drawn as the pointer moves and joins the page as an
// item at the release. A stroke that is clearly a shape becomes that shape, every
// stroke while "图形识别" is on, otherwise one held still at its end for half a second.
// A stylus's pressure sets the width along the stroke; without pressure, "笔锋" makes the
// width follow the hand's speed, with a narrowing end.
class PenTool : public FreehandTool {
public:
    bool keepsPenDown() const override { return true; }
    void setInkToShape(bool on) { m_inkToShape = on; }
    bool inkToShape() const { return m_inkToShape; }
    void setBrushTip(bool on) { m_brushTip = on; }
    bool brushTip() const { return m_brushTip; }
    // The clock the hold at a stroke's end and the brush's speed are timed on, in
    // milliseconds; tests move it.
    void setClock(std::function<long long()> now) { m_now = std::move(now); }
    static constexpr int kHoldMs = 500;
    // How far the pointer may wander and still be held still.
    static constexpr int kHoldSlack = 3;

protected:
    UnitStroke *begin(Host &host, int x, int y) override;
    void extend(Host &host, UnitStroke &stroke, int x, int y) override;
    void finishStroke(Host &host, UnitStroke *stroke) override;

private:
    long long now() const;
    // Where the stroke under way takes its widths from.
    enum class Widths { Pen, Pressure, Brush };
    float widthAt(const Host &host, const UnitStroke &stroke, int x, int y);
    Widths m_widths = Widths::Pen;
    InkWidth::Brush m_brush;
    bool m_brushTip = false;
    bool m_inkToShape = false;
    std::function<long long()> m_now;
    QPoint m_stillAt;
    long long m_stillSince = 0;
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
    QPoint m_last; // where the drag's last step ended
};

// A shape given by the press and release points, shown as an outline during the drag.
class TwoPointTool : public ToolHandler {
public:
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;
    // An outline of the drag is on the canvas.
    bool previewShown() const { return !m_previewRect.isEmpty(); }

protected:
    virtual Unit *make() const = 0;
    // The shape of the finished gesture goes onto the page.
    virtual void finish(Host &host, Unit *shape);

private:
    // The outline is a preview: the pixels under it are saved before it is drawn and
    // put back before it moves, so a drag leaves nothing behind.
    void showPreview(Host &host, Unit *shape);
    void hidePreview(Host &host);
    void dropPreview();
    QImage m_previewStrip;
    QRect m_previewRect;
    std::uint64_t m_previewPicture = 0; // the scene's picture the strip was cut from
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

// Places one text box per choice of the command (`state.TextArmed`); the box itself is
// the drag outline. The box placed is the one typed in (`state.EditBox`).
class TextTool : public TwoPointTool {
public:
    explicit TextTool(ShapeToolState &state) : m_state(state) {}
    bool Press(Host &host, int x, int y) override;

protected:
    Unit *make() const override;
    void finish(Host &host, Unit *shape) override;

private:
    ShapeToolState &m_state;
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
// segment from the press to the release point. Path and segment are one step; a
// finished one sets `state.ChainDone`.
class ChainTool : public TwoPointTool {
public:
    explicit ChainTool(ShapeToolState &state) : m_state(state) {}
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Abandon(Host &host) override;

protected:
    Unit *make() const override;
    void finish(Host &host, Unit *shape) override;

private:
    ShapeToolState &m_state;
    class UnitStroke *m_path = nullptr;
    QPoint m_point; // where the path's last piece ended
};
