// Region capture (to be completed).
#include "CaptureTool.h"
#include "app/Form1.h"

namespace CaptureTool {
void Press(TForm1 &, int, int) {}
void Move(TForm1 &, int, int) {}
void Release(TForm1 &, int, int) {}
} // namespace CaptureTool
