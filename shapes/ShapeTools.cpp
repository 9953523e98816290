// Shape tools (to be completed).
#include "ShapeTools.h"
#include "app/Form1.h"

namespace ShapeTools {
void Press(TForm1 &, int, int) {}
void Move(TForm1 &, TShiftState, int, int) {}
void Release(TForm1 &, int, int) {}
void Cancel(TForm1 &) {}
void Abandon(TForm1 &) {}
} // namespace ShapeTools
