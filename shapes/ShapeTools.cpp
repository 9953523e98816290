// The press, move and release steps of the pen, move, line, rectangle, ellipse, text,
// closed-line and arrow tools.
//
// Drag outlines are previews: the pixels under an outline are saved before it is
// drawn and put back before it moves, so a drag leaves nothing behind, on a board
// too. The finished shape is drawn once, at the release.
#include "ShapeTools.h"

#include "InkToShape.h"

#include <QElapsedTimer>

#include "Unit.h"
#include "platform/DevicePixels.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <utility>
#include <cstring>

namespace {

QRect deviceRect(const QRect &logical, const QImage &image)
{
    return devicePixels(logical, image.devicePixelRatio()).intersected(image.rect());
}

} // namespace

// ---- the freehand pen ----

bool FreehandTool::Press(Host &host, int x, int y)
{
    Abandon(host);
    m_stroke = begin(host, x, y);
    return true;
}

void FreehandTool::Move(Host &host, TShiftState, int x, int y)
{
    if (m_stroke)
        extend(host, *m_stroke, x, y);
}

void FreehandTool::Release(Host &host, int, int)
{
    if (UnitStroke *stroke = std::exchange(m_stroke, nullptr))
        finishStroke(host, stroke);
}

void FreehandTool::Abandon(Host &)
{
    delete m_stroke;
    m_stroke = nullptr;
}

UnitStroke *PenTool::begin(Host &host, int x, int y)
{
    RasterCanvas &canvas = host.canvas();
    canvas.MoveTo(x, y);
    auto *stroke = new UnitStroke;
    stroke->Pen = canvas.Pen;
    m_stillAt = QPoint(x, y);
    m_stillSince = now();
    m_widths = host.Pressure >= 0 ? Widths::Pressure : m_brushTip ? Widths::Brush : Widths::Pen;
    switch (m_widths) {
    case Widths::Pen:
        stroke->AddPoint(x, y);
        break;
    case Widths::Pressure:
        stroke->AddPoint(x, y, InkWidth::forPressure(host.Pressure, stroke->Pen.Width));
        break;
    case Widths::Brush:
        m_brush = InkWidth::Brush(stroke->Pen.Width);
        stroke->AddPoint(x, y, m_brush.start(QPoint(x, y), m_stillSince));
        break;
    }
    return stroke;
}

float PenTool::widthAt(const Host &host, const UnitStroke &stroke, int x, int y)
{
    if (m_widths == Widths::Brush)
        return m_brush.next(QPoint(x, y), now());
    // A step that comes without pressure in a stylus's stroke (the stroke taken back to
    // where it began) keeps the width it had.
    return host.Pressure >= 0 ? InkWidth::forPressure(host.Pressure, stroke.Pen.Width) : stroke.Widths().back();
}

void PenTool::extend(Host &host, UnitStroke &stroke, int x, int y)
{
    if (m_widths == Widths::Pen) {
        host.canvas().LineTo(x, y);
        stroke.AddPoint(x, y);
    } else {
        stroke.AddPoint(x, y, widthAt(host, stroke, x, y));
        stroke.DrawNewest(host.canvas());
    }
    if ((QPoint(x, y) - m_stillAt).manhattanLength() > kHoldSlack) {
        m_stillAt = QPoint(x, y);
        m_stillSince = now();
    }
}

long long PenTool::now() const
{
    if (m_now)
        return m_now();
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void PenTool::finishStroke(Host &host, UnitStroke *stroke)
{
    const bool held = now() - m_stillSince >= kHoldMs;
    if ((m_inkToShape || held) && replaceWithShape(host, stroke))
        return;
    if (m_widths != Widths::Brush || stroke->Points().size() < 2) {
        addFinishedStroke(host, stroke);
        return;
    }
    // The brush lifts: its last stretch narrows. What the live ink drew there wider is
    // rebuilt at once (the area the narrowed points reach, as drawn before), and the rest
    // of what the next repaint is owed stays owed.
    std::vector<float> widths = stroke->Widths();
    const std::size_t first = InkWidth::taper(stroke->Points(), widths, stroke->Pen.Width);
    QRect tail;
    const int pad = stroke->InkWidth() / 2 + 2;
    if (first < widths.size())
        for (std::size_t i = first == 0 ? 0 : first - 1; i < stroke->Points().size(); ++i)
            tail |= QRect(stroke->Points()[i], QSize(1, 1)).adjusted(-pad, -pad, pad, pad);
    stroke->SetWidths(std::move(widths));
    addFinishedStroke(host, stroke);
    if (tail.isEmpty())
        return;
    Scene &scene = host.scene();
    const QRegion owed = scene.Dirty + scene.canvas().takeDamage();
    scene.Dirty = tail;
    scene.Repaint();
    scene.Dirty += owed;
}

void addFinishedStroke(Host &host, UnitStroke *stroke)
{
    if (stroke->Points().size() < 2) {
        delete stroke;
        return;
    }
    stroke->Finish();
    host.scene().addItems({stroke});
}


// ---- move ----

bool MoveTool::Press(Host &host, int x, int y)
{
    host.CurrentShape = host.Shapes->FindAt(x, y);
    m_dx = m_dy = 0;
    m_last = QPoint(x, y);
    return host.CurrentShape != nullptr;
}

void MoveTool::Move(Host &host, TShiftState, int x, int y)
{
    Unit *shape = host.CurrentShape;
    if (!shape)
        return;
    const int dx = x - m_last.x(), dy = y - m_last.y();
    m_last = QPoint(x, y);
    const QRect before = shape->Bounds();
    shape->MoveBy(dx, dy);
    m_dx += dx;
    m_dy += dy;
    host.scene().dragStep(shape, before);
}

void MoveTool::Release(Host &host, int, int)
{
    Unit *shape = host.CurrentShape;
    host.scene().endDrag();
    if (!shape)
        return;
    host.scene().DrawShapes();
    host.scene().itemMoved(shape, m_dx, m_dy);
}

void MoveTool::Abandon(Host &host)
{
    // What the item covers is still owed to the next repaint.
    host.scene().endDrag();
}

// ---- two-point shapes ----

// The outline's strip belongs to the picture it was cut from: after the scene took a
// new picture (a new snapshot, another screen, a fresh start) it is dropped, never
// pasted over the new one.
void TwoPointTool::hidePreview(Host &host)
{
    if (m_previewRect.isEmpty())
        return;
    Scene &scene = host.scene();
    QImage &image = scene.image();
    const QRect dev = deviceRect(m_previewRect, image);
    if (m_previewPicture == scene.pictureSerial() && dev.size() == m_previewStrip.size() &&
        image.depth() == m_previewStrip.depth()) {
        const int bytes = image.depth() / 8;
        for (int y = 0; y < dev.height(); ++y)
            std::memcpy(image.scanLine(dev.top() + y) + std::size_t(dev.left()) * bytes,
                        m_previewStrip.constScanLine(y), std::size_t(dev.width()) * bytes);
    }
    if (QWidget *overlay = host.overlay())
        overlay->update(m_previewRect);
    dropPreview();
}

// Boxes are drawn hollow, as the finished shape will be.
void TwoPointTool::showPreview(Host &host, Unit *shape)
{
    Scene &scene = host.scene();
    RasterCanvas &canvas = scene.canvas();
    canvas.Brush.SetStyle(bsClear);
    const QRect bounds = shape->Bounds();
    if (bounds.isEmpty()) {
        // Paints no pixels (a text shape places its box instead).
        shape->Draw(canvas);
        return;
    }
    const QRect area = bounds.intersected(QRect(0, 0, host.ScreenRect.Width(), host.ScreenRect.Height()));
    if (area.isEmpty())
        return;
    // What the canvas recorded so far is still owed to the next repaint; the outline
    // itself is not, since it is taken away before anything else is drawn.
    scene.Dirty += canvas.takeDamage();
    QImage &image = scene.image();
    m_previewStrip = image.copy(deviceRect(area, image));
    m_previewRect = area;
    m_previewPicture = scene.pictureSerial();
    shape->Draw(canvas);
    canvas.takeDamage();
}

void TwoPointTool::dropPreview()
{
    m_previewRect = QRect();
    m_previewStrip = QImage();
}


bool TwoPointTool::Press(Host &host, int x, int y)
{
    Unit *shape = make();
    shape->Pen = host.canvas().Pen;
    shape->SetStart(x, y);
    shape->SetEnd(x, y);
    host.CurrentShape = shape;
    // A shape of no extent paints nothing, so the press shows no outline.
    return true;
}

void TwoPointTool::Move(Host &host, TShiftState, int x, int y)
{
    Unit *shape = host.CurrentShape;
    if (!shape)
        return;
    hidePreview(host);
    shape->SetEnd(x, y);
    showPreview(host, shape);
}

void TwoPointTool::Release(Host &host, int x, int y)
{
    Unit *shape = host.CurrentShape;
    if (!shape)
        return;
    hidePreview(host);
    shape->SetEnd(x, y);
    finish(host, shape);
}

void TwoPointTool::finish(Host &host, Unit *shape)
{
    Scene &scene = host.scene();
    scene.addItems({shape});
    if (host.BoardMode) {
        // The board keeps whatever else is on it (stamps, player pages) until a repaint.
        host.canvas().Brush.SetStyle(bsClear);
        shape->Draw(host.canvas());
    } else {
        scene.Repaint();
    }
}

void TwoPointTool::Abandon(Host &host)
{
    dropPreview();
    if (host.CurrentShape && host.Shapes && !host.Shapes->Contains(host.CurrentShape))
        delete host.CurrentShape;
    host.CurrentShape = nullptr;
}

Unit *LineTool::make() const { return new UnitLine; }
Unit *RectTool::make() const { return new UnitRect; }
Unit *EllipseTool::make() const { return new UnitCecle; }

// ---- text ----

bool TextTool::Press(Host &host, int x, int y)
{
    if (!m_state.TextArmed)
        return false;
    TwoPointTool::Press(host, x, y);
    auto *text = static_cast<UnitText *>(host.CurrentShape);
    text->Box = host.newTextBox(x, y);
    text->Armed = &m_state.TextArmed;
    m_state.EditBox = text->Box;
    return true;
}

Unit *TextTool::make() const { return new UnitText; }

void TextTool::finish(Host &host, Unit *shape)
{
    shape->Draw(host.canvas());
    host.scene().addItems({shape});
    if (QLineEdit *box = static_cast<UnitText *>(shape)->Box)
        box->setFocus();
    // The page is repainted as after any shape: the box floats above the ink, which
    // stays where it is.
    if (!host.BoardMode)
        host.scene().Repaint();
    m_state.TextArmed = false;
}

// ---- arrow ----

Unit *ArrowTool::make() const { return new Unittop; }

void ArrowTool::finish(Host &host, Unit *shape)
{
    shape->Draw(host.canvas());
    host.scene().addItems({shape});
}

// ---- closed line ----

bool ChainTool::Press(Host &host, int x, int y)
{
    delete m_path;
    TwoPointTool::Press(host, x, y);
    m_point = QPoint(x, y); // each closed line starts where it is pressed
    m_path = new UnitStroke;
    m_path->Pen = host.canvas().Pen;
    m_path->AddPoint(x, y);
    return true;
}

void ChainTool::Move(Host &host, TShiftState shift, int x, int y)
{
    if (!(shift & ssLeft) || !host.CurrentShape)
        return;
    RasterCanvas &canvas = host.canvas();
    canvas.MoveTo(m_point.x(), m_point.y());
    canvas.LineTo(x, y);
    m_point = QPoint(x, y);
    if (m_path)
        m_path->AddPoint(x, y);
}

Unit *ChainTool::make() const { return new Unitpoint; }

void ChainTool::finish(Host &host, Unit *shape)
{
    shape->Draw(host.canvas());
    std::vector<Unit *> items;
    if (m_path && m_path->Points().size() >= 2) {
        m_path->Finish();
        items.push_back(m_path);
    } else {
        delete m_path;
    }
    m_path = nullptr;
    items.push_back(shape);
    host.scene().addItems(items);
    m_state.ChainDone = true;
}

void ChainTool::Abandon(Host &host)
{
    delete m_path;
    m_path = nullptr;
    TwoPointTool::Abandon(host);
}
