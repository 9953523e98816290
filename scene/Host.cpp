// The host's conveniences that every feature uses: the scene's canvas and its pixels,
// and opening a gesture the way every host keeps it.
#include "Host.h"
#include "Scene.h"

RasterCanvas &Host::canvas()
{
    return scene().canvas();
}

QImage &Host::canvasImage()
{
    return scene().image();
}

bool Host::pressTool(ToolHandler &tool, int x, int y)
{
    if (!tool.Press(*this, x, y))
        return false;
    if (tool.keepsPenDown())
        PenDown = true;
    else
        Pressed = true;
    return true;
}
