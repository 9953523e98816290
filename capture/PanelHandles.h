// The move and resize handles shared by every picture panel.
#pragma once

#include "platform/Types.h"

class Host;
class PicturePanel;

namespace PanelHandles {
void MouseDown(Host &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
void MouseMove(Host &form, PicturePanel *panel, TShiftState shift, int x, int y);
void MouseUp(Host &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
} // namespace PanelHandles
