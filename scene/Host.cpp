// The host's conveniences that every feature uses: the scene's canvas and its pixels.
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
