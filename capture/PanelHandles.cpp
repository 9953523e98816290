// Panel handles: the cursor shows what a press will do, the press fixes the drag mode
// from that cursor, and each move re-applies the pointer's offset from the grab point.
#include "PanelHandles.h"

#include "CaptureGeometry.h"
#include "PicturePanel.h"
#include "CaptureHost.h"

#include <QMenu>

namespace PanelHandles {

using namespace CaptureGeometry;

namespace {

PanelBounds boundsOf(const QWidget *panel)
{
    const QRect g = panel->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

} // namespace

void MouseDown(CaptureHost &form, PicturePanel *panel, TMouseButton button, TShiftState shift, int x, int y)
{
    // The secondary button opens the overlay's menu here too: a panel may cover the
    // whole screen, and the menu is the only way to every command.
    if (panel && button == mbRight && !(shift & ssLeft)) {
        form.openMenuAt(panel->mapToGlobal(QPoint(x, y)));
        return;
    }
    if (!panel || button != mbLeft || !(shift & ssLeft))
        return;
    DragState &drag = form.PanelDrag;
    drag.GrabX = x;
    drag.GrabY = y;
    drag.start = boundsOf(panel);
    drag.DragMode = dragModeFor(panel->cursor().shape(), x, y);
}

void MouseMove(CaptureHost &form, PicturePanel *panel, TShiftState, int x, int y)
{
    if (!panel)
        return;
    const PanelBounds now = boundsOf(panel);
    panel->setCursor(panelCursor(x, y, now.Width, now.Height));
    if (form.PanelDrag.DragMode == DragIdle)
        return;
    const PanelBounds next = dragStep(form.PanelDrag, now, x, y);
    if (!(next == now))
        panel->setGeometry(next.Left, next.Top, next.Width, next.Height);
}

void MouseUp(CaptureHost &form, PicturePanel *, TMouseButton, TShiftState, int, int)
{
    form.PanelDrag.DragMode = DragIdle;
}

} // namespace PanelHandles
