// The move and resize handles shared by every picture panel.
#pragma once

#include "platform/Types.h"

class TForm1;
class PicturePanel;

namespace PanelHandles {
void MouseDown(TForm1 &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
void MouseMove(TForm1 &form, PicturePanel *panel, TShiftState shift, int x, int y);
void MouseUp(TForm1 &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
} // namespace PanelHandles
