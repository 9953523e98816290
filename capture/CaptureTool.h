// Region capture: the inverting rubber band and the picture panel made at release,
// with optional auto-save to numbered bitmap files.
#pragma once

#include "CaptureHost.h"
#include "scene/Host.h"

#include <QImage>
#include <QString>
#include <functional>

class RegionCaptureTool : public ToolHandler {
public:
    explicit RegionCaptureTool(CaptureHost &capture) : m_capture(capture) {}
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;

private:
    CaptureHost &m_capture;
};

namespace CaptureTool {

// The panel's picture: the framed region of a screen picture less its far column and
// row, in the screen's device pixels and with its pixel ratio. Null for an empty capture.
QImage cutPicture(const QImage &screen, const TRect &framed);

struct SavedCapture {
    int number = 0;   // the number used up, whether or not the write worked
    QString fileName; // dir + "0001.bmp" etc.
    bool ok = false;
    QString error;    // why the write failed, in the teacher's words
};

// Writes picture as a Windows BMP under the first number after `last` whose file does
// not exist in dir (which ends in a separator). An existing file is never replaced;
// a symbolic link counts as existing even when it leads nowhere.
SavedCapture saveNumbered(const QString &dir, int last, const QImage &picture);
} // namespace CaptureTool
