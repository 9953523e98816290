// Each tool's own cursor, so the teacher sees what the next press will do: the quill
// for the pen, a marker, an eraser block, the laser's dot, cross-hairs for shapes and
// captures, the text I-beam and the move arrows.
#pragma once

#include <QCursor>
#include <QObject>

class TForm1;

// The cursor of a tool code on a screen of the given device-pixel ratio; pictures are
// drawn with that many pixels, so they stay sharp and keep their size on any scale.
QCursor toolCursor(int tool, qreal devicePixelRatio);

// Keeps the overlay's cursor in step with its tool: checked whenever the pointer comes
// or moves over the overlay, so every way of choosing a tool (the menu, a key, a
// double-click, the toolbar) shows by the next move without each one saying so.
class ToolCursor : public QObject {
public:
    explicit ToolCursor(TForm1 &form);
    // Sets the cursor now if the tool or the canvas's scale changed since the last time,
    // or whatever they are when `force` (the overlay moved to another screen).
    void sync(bool force = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm1 &m_form;
    int m_tool = -1;
    qreal m_ratio = 0;
};
