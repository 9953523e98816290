// The ink tools in one include: the eraser, the highlighter and the geometry the eraser
// cuts strokes with, each in a file of its own.
#pragma once

#include "EraserTool.h"
#include "Highlighter.h"
#include "InkGeometry.h"
