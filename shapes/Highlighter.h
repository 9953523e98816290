// The highlighter: its see-through marker stroke and the tool that draws one.
#pragma once

#include "ShapeTools.h"
#include "Unit.h"
#include "scene/Host.h"

#include <algorithm>

// A freehand stroke of see-through marker ink: multiplied into what lies below, so
// dark text stays dark, or on a dark board only brightening it.
class UnitHighlight : public UnitStroke {
public:
    UnitHighlight();
    void Draw(Canvas &canvas) override;
    bool HitTest(int x, int y) const override;

    bool Lighten = false;
    // How wide the marker is for a pen of this width.
    static int widthFor(int penWidth) { return std::max(12, 4 * penWidth); }
};

// The highlighter: a wide marker stroke, shown as it is drawn and an item at the release.
class HighlighterTool : public FreehandTool {
protected:
    UnitStroke *begin(Host &host, int x, int y) override;
    void extend(Host &host, UnitStroke &stroke, int x, int y) override;
};
