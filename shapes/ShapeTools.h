// The press, move and release steps of the shape tools and the cancel command.
#pragma once

#include "platform/Types.h"

class TForm1;

namespace ShapeTools {
void Press(TForm1 &form, int x, int y);
void Move(TForm1 &form, TShiftState shift, int x, int y);
void Release(TForm1 &form, int x, int y);
void Cancel(TForm1 &form);
// Frees a shape whose gesture never completed (the window closed mid-drag).
void Abandon(TForm1 &form);
} // namespace ShapeTools
