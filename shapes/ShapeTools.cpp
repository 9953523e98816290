// The press, move and release steps of the move, line, rectangle, ellipse, text,
// closed-line and arrow tools, and the cancel command.
//
// Drag outlines are previews: the pixels under an outline are saved before it is
// drawn and put back before it moves, so a drag leaves nothing behind, on a board
// too. The finished shape is drawn once, at the release.
#include "ShapeTools.h"

#include "Unit.h"
#include "UnitLink.h"
#include "app/Form1.h"

#include <QLineEdit>
#include <cmath>
#include <cstring>

namespace {

QRect deviceRect(const QRect &logical, const QImage &image)
{
    const qreal ratio = image.devicePixelRatio();
    QRect r = logical;
    if (ratio != 1.0) {
        const int l = int(std::floor(logical.left() * ratio));
        const int t = int(std::floor(logical.top() * ratio));
        const int rt = int(std::ceil((logical.right() + 1) * ratio));
        const int b = int(std::ceil((logical.bottom() + 1) * ratio));
        r = QRect(l, t, rt - l, b - t);
    }
    return r.intersected(image.rect());
}

// Puts back the pixels the last outline covered.
void hidePreview(TForm1 &form)
{
    if (form.PreviewRect.isEmpty())
        return;
    QImage &image = form.canvasImage();
    const QRect dev = deviceRect(form.PreviewRect, image);
    const QImage &strip = form.PreviewStrip;
    if (dev.size() == strip.size() && image.depth() == strip.depth()) {
        const int bytes = image.depth() / 8;
        for (int y = 0; y < dev.height(); ++y)
            std::memcpy(image.scanLine(dev.top() + y) + std::size_t(dev.left()) * bytes, strip.constScanLine(y),
                        std::size_t(dev.width()) * bytes);
    }
    form.update(form.PreviewRect);
    form.PreviewRect = QRect();
    form.PreviewStrip = QImage();
}

// Draws the shape as an outline that hidePreview can take away again. Boxes are
// hollow, as the finished shape will be.
void showPreview(TForm1 &form, Unit *shape)
{
    RasterCanvas &canvas = form.canvas();
    canvas.Brush.SetStyle(bsClear);
    const QRect bounds = shape->Bounds();
    if (bounds.isEmpty()) {
        // Paints no pixels (a text shape places its box instead).
        shape->Draw(canvas);
        return;
    }
    const QRect area = bounds.intersected(QRect(0, 0, form.ScreenRect.Width(), form.ScreenRect.Height()));
    if (area.isEmpty())
        return;
    // What the canvas recorded so far is still owed to the next repaint; the outline
    // itself is not, since it is taken away before anything else is drawn.
    form.Dirty += canvas.takeDamage();
    QImage &image = form.canvasImage();
    form.PreviewStrip = image.copy(deviceRect(area, image));
    form.PreviewRect = area;
    shape->Draw(canvas);
    canvas.takeDamage();
}

Unit *newShape(int tool)
{
    switch (tool) {
    case ToolLine:
        return new UnitLine;
    case ToolRect:
        return new UnitRect;
    case ToolEllipse:
        return new UnitCecle;
    case ToolText:
        return new UnitText;
    case ToolChain:
        return new Unitpoint;
    case ToolArrow:
        return new Unittop;
    default:
        return nullptr;
    }
}

// The box of the newest text shape still in the ring, or null.
QLineEdit *newestTextBox(const UnitLink &ring)
{
    const sUnit *n = ring.Head;
    if (!n)
        return nullptr;
    do {
        if (auto *t = dynamic_cast<UnitText *>(n->Shape); t && t->Box)
            return t->Box;
        n = n->Next;
    } while (n != ring.Head);
    return nullptr;
}

} // namespace

namespace ShapeTools {

void Press(TForm1 &form, int x, int y)
{
    if (form.Tool == ToolMove) {
        form.CurrentShape = form.Shapes->FindAt(x, y);
        if (form.CurrentShape)
            form.Pressed = true;
        return;
    }
    if (form.Tool == ToolText && !form.TextArmed)
        return;
    Unit *shape = newShape(form.Tool);
    if (!shape)
        return;
    shape->Pen = form.canvas().Pen;
    shape->SetStart(x, y);
    shape->SetEnd(x, y);
    form.CurrentShape = shape;
    form.Pressed = true;
    if (auto *text = dynamic_cast<UnitText *>(shape)) {
        auto *box = new QLineEdit(&form);
        box->setGeometry(x, y, 0, 0);
        box->show();
        text->Box = box;
        text->Armed = &form.TextArmed;
        form.EditBox = box;
    }
    if (form.Tool == ToolChain)
        form.ChainPoint = {x, y}; // each closed line starts where it is pressed
    // A line or rectangle of no extent paints nothing, so the press shows no outline.
}

void Move(TForm1 &form, TShiftState shift, int x, int y)
{
    Unit *shape = form.CurrentShape;
    if (!shape)
        return;
    RasterCanvas &canvas = form.canvas();
    switch (form.Tool) {
    case ToolMove: {
        const int dx = x - form.LastX, dy = y - form.LastY;
        if (form.BoardMode) {
            // Board pixels are never restored, so the shape follows the pointer as an
            // outline and lands at the release.
            hidePreview(form);
            form.Dirty += shape->Bounds();
            shape->MoveBy(dx, dy);
            form.Dirty += shape->Bounds();
            showPreview(form, shape);
        } else {
            form.Dirty += shape->Bounds();
            shape->MoveBy(dx, dy);
            form.Dirty += shape->Bounds();
            form.Repaint();
            shape->Draw(canvas); // on top of the others while it is dragged
        }
        break;
    }
    case ToolLine:
    case ToolRect:
    case ToolEllipse:
    case ToolText:
        hidePreview(form);
        shape->SetEnd(x, y);
        showPreview(form, shape);
        break;
    case ToolChain:
        if (!(shift & ssLeft))
            break;
        canvas.MoveTo(form.ChainPoint.x, form.ChainPoint.y);
        canvas.LineTo(x, y);
        form.ChainPoint = {x, y};
        break;
    default:
        break;
    }
}

void Release(TForm1 &form, int x, int y)
{
    Unit *shape = form.CurrentShape;
    if (!shape)
        return;
    RasterCanvas &canvas = form.canvas();
    hidePreview(form);
    switch (form.Tool) {
    case ToolMove:
        form.DrawShapes();
        break;
    case ToolLine:
    case ToolRect:
    case ToolEllipse:
        shape->SetEnd(x, y);
        form.Shapes->Add(shape);
        form.Dirty += shape->Bounds();
        if (form.BoardMode) {
            canvas.Brush.SetStyle(bsClear);
            shape->Draw(canvas);
        } else {
            form.Repaint();
        }
        break;
    case ToolText: {
        shape->SetEnd(x, y);
        shape->Draw(canvas);
        form.Shapes->Add(shape);
        if (QLineEdit *box = static_cast<UnitText *>(shape)->Box)
            box->setFocus();
        if (!form.BoardMode)
            form.RestoreBackground();
        form.TextArmed = false;
        break;
    }
    case ToolChain:
        shape->SetEnd(x, y);
        shape->Draw(canvas);
        form.Shapes->Add(shape);
        form.Dirty += shape->Bounds();
        form.ChainDone = true;
        break;
    case ToolArrow:
        shape->SetEnd(x, y);
        shape->Draw(canvas);
        form.Shapes->Add(shape);
        form.Dirty += shape->Bounds();
        break;
    default:
        break;
    }
}

void Cancel(TForm1 &form)
{
    // The shape of a gesture in progress is not in the ring yet; cancelling now would
    // let the release add a listed shape a second time.
    if (form.Pressed)
        return;
    Unit *shape = form.CurrentShape;
    bool wasText = false;
    if (shape && form.Shapes->Contains(shape)) {
        form.Dirty += shape->Bounds();
        if (auto *text = dynamic_cast<UnitText *>(shape)) {
            wasText = true;
            delete text->Box.data();
        }
        form.Shapes->Remove(shape);
    }
    // On a board too: the board goes and the snapshot with the shapes comes back.
    form.Repaint();
    form.CurrentShape = form.Shapes->Newest();
    if (wasText)
        form.EditBox = newestTextBox(*form.Shapes);
}

void Abandon(TForm1 &form)
{
    form.PreviewRect = QRect();
    form.PreviewStrip = QImage();
    if (form.CurrentShape && form.Shapes && !form.Shapes->Contains(form.CurrentShape))
        delete form.CurrentShape;
    form.CurrentShape = nullptr;
    form.Pressed = false;
}

} // namespace ShapeTools
