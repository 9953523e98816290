// What the region capture and the picture panels may ask of the window, and the
// capture's own working state.
#pragma once

#include "CaptureGeometry.h"
#include "platform/Types.h"

#include <QImage>
#include <QString>

class PicturePanel;
class QPoint;
class QWidget;

// The numbered files saved so far, the rubber band of a capture under way, and the drag
// of a picture panel, kept as the DragState dragStep takes.
struct CaptureState {
    CaptureState() = default;
    CaptureState(const CaptureState &) = delete;
    CaptureState &operator=(const CaptureState &) = delete;

    CaptureGeometry::DragState PanelDrag;
    // The drag's mode under its old name, which the window's users read.
    int &DragMode = PanelDrag.DragMode;
    int CaptureCount = 0;
    QString CaptureFileName;
    bool RubberBand = false;
    TPoint RubberStart, RubberEnd;
};

class CaptureHost : public CaptureState {
public:
    virtual ~CaptureHost() = default;
    // The overlay widget: the parent of picture panels.
    virtual QWidget *overlay() = 0;
    // What the teacher sees: the canvas with the text boxes and picture panels on it,
    // at full device resolution.
    virtual QImage composedScreen() const = 0;
    // Captures are also saved as numbered files ("采集存储"), in this folder (ending in a
    // separator).
    virtual bool captureStorageChecked() const = 0;
    virtual QString dataDir() const = 0;
    // A capture's panel joins the overlay, as one step of the page on screen.
    virtual void addPanel(PicturePanel *panel) = 0;
    // The command menu, opened at a point of the screen.
    virtual void openMenuAt(const QPoint &globalPos) = 0;

    // Pointer events of a picture panel, in the panel's own pixels.
    virtual void Image0MouseDown(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void Image0MouseMove(PicturePanel *sender, TShiftState shift, int x, int y) = 0;
    virtual void Image0MouseUp(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y) = 0;
};
