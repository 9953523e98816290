// The move and resize handles shared by every picture panel.
#pragma once

#include "platform/Types.h"

class CaptureHost;
class PicturePanel;

namespace PanelHandles {
void MouseDown(CaptureHost &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
void MouseMove(CaptureHost &form, PicturePanel *panel, TShiftState shift, int x, int y);
void MouseUp(CaptureHost &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y);
} // namespace PanelHandles
