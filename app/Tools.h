// The tool objects, one per tool code, that the window hands pointer gestures to.
#pragma once

#include "GestureState.h"
#include "scene/Host.h"

#include <map>
#include <memory>

class CaptureHost;

struct ShapeToolState;

// The region capture reaches the window's capture side through `capture`, the text and
// closed-line tools the window's shape state through `shapes`.
std::map<int, std::unique_ptr<ToolHandler>> makeTools(CaptureHost &capture, ShapeToolState &shapes);
