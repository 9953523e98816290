// Panel handles (to be completed).
#include "PanelHandles.h"
#include "app/Form1.h"

namespace PanelHandles {
void MouseDown(TForm1 &, PicturePanel *, TMouseButton, TShiftState, int, int) {}
void MouseMove(TForm1 &, PicturePanel *, TShiftState, int, int) {}
void MouseUp(TForm1 &, PicturePanel *, TMouseButton, TShiftState, int, int) {}
} // namespace PanelHandles
