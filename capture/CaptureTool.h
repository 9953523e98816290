// Region capture: the inverting rubber band and the picture panel made at release,
// with optional auto-save to numbered bitmap files.
#pragma once

#include "platform/Types.h"

class TForm1;

namespace CaptureTool {
void Press(TForm1 &form, int x, int y);
void Move(TForm1 &form, int x, int y);
void Release(TForm1 &form, int x, int y);
} // namespace CaptureTool
