// A finished freehand stroke that is clearly a shape is put on the page as that shape.
#pragma once

#include "InkRecognizer.h"
#include "platform/Canvas.h"

class Host;
class Unit;
class UnitStroke;

// The item that draws `shape` with `pen`: a line, a rectangle, an ellipse or an arrow of
// the program's own kinds, or a closed line (a triangle, a turned rectangle). Null for
// RecognizedShape::None.
Unit *unitFor(const RecognizedShape &shape, const TPen &pen);

// When the stroke is clearly a shape: the stroke joins the page, and the shape takes its
// place as a step of its own (undo gives the stroke back); the page is repainted where
// either lies. False, and the stroke untouched, otherwise.
bool replaceWithShape(Host &host, UnitStroke *stroke);
