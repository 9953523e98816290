// Which class carries out which tool code.
#include "Tools.h"

#include "capture/CaptureTool.h"
#include "shapes/InkTools.h"
#include "shapes/LaserTool.h"
#include "shapes/ShapeTools.h"

// Builds one new handler per tool code and gives the caller a map that owns them all. A code
// without a line here has no entry, so look codes up with find(): operator[] would insert a null
// handler.
std::map<int, std::unique_ptr<ToolHandler>> makeTools(CaptureHost &capture, ShapeToolState &shapes)
{
    std::map<int, std::unique_ptr<ToolHandler>> tools;
    tools[ToolPen] = std::make_unique<PenTool>();
    tools[ToolMove] = std::make_unique<MoveTool>();
    tools[ToolLine] = std::make_unique<LineTool>();
    tools[ToolRect] = std::make_unique<RectTool>();
    tools[ToolEllipse] = std::make_unique<EllipseTool>();
    // The text and chain tools are constructed with the same shapes object, which stays the
    // caller's.
    tools[ToolText] = std::make_unique<TextTool>(shapes);
    tools[ToolChain] = std::make_unique<ChainTool>(shapes);
    tools[ToolArrow] = std::make_unique<ArrowTool>();
    tools[ToolCapture] = std::make_unique<RegionCaptureTool>(capture);
    tools[ToolEraser] = std::make_unique<EraserTool>();
    tools[ToolHighlighter] = std::make_unique<HighlighterTool>();
    tools[ToolLaser] = std::make_unique<LaserTool>();
    return tools;
}
