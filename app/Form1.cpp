// The overlay window: construction, shutdown, painting and the pointer handlers with
// the freehand pen. Each other tool's step is handed to the module that owns it.
#include "Form1.h"
#include "platform/MouseInput.h"

#include "capture/CaptureTool.h"
#include "capture/PanelHandles.h"
#include "capture/PicturePanel.h"
#include "classroom/RollCall.h"
#include "platform/Application.h"
#include "platform/Screen.h"
#include "platform/WindowSurface.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "shapes/UnitLink.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cstdio>

namespace {
// The tools whose press, move and release steps belong to the shape tools.
bool isShapeTool(int tool)
{
    switch (tool) {
    case ToolMove:
    case ToolLine:
    case ToolRect:
    case ToolEllipse:
    case ToolText:
    case ToolChain:
    case ToolArrow:
        return true;
    default:
        return false;
    }
}
} // namespace

TForm1::TForm1(const Options &options) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // A managed, frameless, always-on-top window without a task-bar button. It is not
    // made to bypass the window manager: it must take the keyboard focus for shortcuts
    // and text boxes.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_QuitOnClose, true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    if (options.dialogs) {
        m_dialogs = options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    Application::setExceptionReporter([this](const QString &msg) {
        if (m_dialogs)
            m_dialogs->messageBox(msg, QStringLiteral("错误"));
    });

    ExeDir = options.exeDir;
    CaptureFileName.clear();

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    ScreenRect = {0, 0, geometry.width(), geometry.height()};

    // The window and its surface are made while the screen grab may still be running.
    setGeometry(geometry);
    if (options.show)
        prepareWindowSurface(this);
    // The snapshot is taken before the window appears; the canvas starts as the same
    // picture, so the screen looks unchanged when the overlay is shown.
    Background = options.background;
    QString grabProblem;
    if (Background.isNull()) {
        Background = grabPrimaryScreen();
        grabProblem = screenGrabProblem();
        if (Background.isNull() && grabProblem.isEmpty())
            std::fprintf(stderr, "quorvel: the screen could not be captured; starting with a black background\n");
    }
    const QSize deviceSize = (QSizeF(geometry.size()) * ratio).toSize();
    if (Background.isNull() || Background.size() != deviceSize) {
        QImage fitted(deviceSize, QImage::Format_RGB32);
        // Where the desktop refused its picture the ground is the white board, so that
        // nothing black ever passes for the desktop, not even after "清除屏幕".
        fitted.fill(Background.isNull() && !grabProblem.isEmpty() ? Qt::white : Qt::black);
        if (!Background.isNull()) {
            QPainter p(&fitted);
            p.drawImage(0, 0, Background);
        }
        Background = fitted;
    }
    if (Background.format() != QImage::Format_RGB32)
        Background = Background.convertToFormat(QImage::Format_RGB32);
    Background.setDevicePixelRatio(ratio);
    // The canvas shares the snapshot's pixels, so the first frame needs no copy; it gets
    // pixels of its own right after that frame, before the first stroke can need them.
    m_image = Background;
    m_image.setDevicePixelRatio(ratio);
    afterFirstPaint(this, [this] {
        if (!m_image.isDetached())
            m_image = copyToLargePages(m_image);
        warmUpDrawing();
    });
    m_canvas.setTarget(&m_image);
    m_canvas.onDamage = [this](const QRect &r) { update(r); };

    m_canvas.Pen.Width = 3;
    m_canvas.Pen.Color = clBlue;
    setCursor(quillCursor(ratio));

    buildMenu();
    FormCreate();

    if (options.show)
        showOverlayWindow(this);
    // The desktop gave no picture and the teacher can do something about it: start on
    // the whiteboard, so the overlay is still useful as a board, and say what is missing.
    if (!grabProblem.isEmpty()) {
        N15Click();
        m_dialogs->messageBox(grabProblem, QStringLiteral("无法截取屏幕"));
    }
}

void TForm1::warmUpDrawing()
{
    // The first stroke should not pay for first-time set-up or for code and data pushed
    // out of the caches by the screen-sized copies of the start: one short stroke of
    // the current pen goes through the whole path here (the canvas, its damage, the
    // queued partial repaint of the window) in the top-left corner, whose pixels are
    // put back at once, so nobody sees anything change. A gesture already under way has
    // warmed the path itself, and its pen must not be moved.
    if (Pressed || PenDown)
        return;
    Dirty += m_canvas.takeDamage(); // what was drawn before still counts for the next repaint
    const TPoint penPos = m_canvas.PenPos();
    const QRect corner(0, 0, 24, 24);
    const QImage saved = m_image.copy(QRect(corner.topLeft() * m_image.devicePixelRatio(),
                                            corner.size() * m_image.devicePixelRatio()));
    const TPen pen = m_canvas.Pen;
    for (int width : {pen.Width, 1}) {
        m_canvas.Pen.Width = width;
        m_canvas.MoveTo(4, 4);
        m_canvas.LineTo(16, 10);
    }
    m_canvas.Rectangle(2, 2, 8, 8);
    m_canvas.Pen = pen;
    m_canvas.MoveTo(penPos.x, penPos.y);
    {
        QPainter restore(&m_image);
        restore.setCompositionMode(QPainter::CompositionMode_Source);
        restore.drawImage(corner.topLeft(), saved);
    }
    m_canvas.takeDamage();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::FormCreate()
{
    Tool = ToolPen;
    Pressed = false;
    Shapes = new UnitLink;
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_rollCall)
        m_rollCall->stop();
    ShapeTools::Abandon(*this);
    delete Shapes;
    Shapes = nullptr;
    CurrentShape = nullptr;
    Application::setExceptionReporter(nullptr);
    // Text boxes and picture panels are child widgets and go with the window.
}

void TForm1::setRollCall(std::unique_ptr<RollCall> r)
{
    if (m_rollCall)
        m_rollCall->stop();
    m_rollCall = std::move(r);
}

void TForm1::RestoreBackground()
{
    const TBrushStyle style = m_canvas.Brush.Style();
    m_canvas.Draw(0, 0, Background);
    m_canvas.Brush.SetStyle(style);
}

void TForm1::Repaint()
{
    const QRegion area = Dirty + m_canvas.takeDamage();
    Dirty = QRegion();
    if (area.isEmpty()) {
        Shapes->DrawAll(m_canvas, area); // text shapes still place their boxes
        return;
    }
    m_canvas.setClipRegion(area);
    const auto put = [this](const QRect &r) {
        const TRect t{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        m_canvas.CopyRect(t, Background, t);
    };
    // A ragged area (a long freehand stroke) is restored in one clipped copy.
    if (area.rectCount() > 32)
        put(area.boundingRect());
    else
        for (const QRect &r : area)
            put(r);
    Shapes->DrawAll(m_canvas, area);
    m_canvas.setClipRegion(QRegion());
    m_canvas.takeDamage(); // the canvas is now the clean picture everywhere
}

void TForm1::DrawShapes()
{
    const QRegion area = Dirty + m_canvas.damage();
    if (area.isEmpty()) {
        Shapes->DrawAll(m_canvas, area);
        return;
    }
    m_canvas.setClipRegion(area);
    Shapes->DrawAll(m_canvas, area);
    m_canvas.setClipRegion(QRegion());
}

QImage TForm1::composedScreen() const
{
    QImage out = m_image.copy();
    out.setDevicePixelRatio(m_image.devicePixelRatio());
    QPainter p(&out);
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isHidden() || w->isWindow())
            continue;
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<PicturePanel *>(w))
            continue;
        w->render(&p, w->pos(), QRegion(), QWidget::DrawChildren);
    }
    return out;
}

void TForm1::paintEvent(QPaintEvent *event)
{
    // Only the damaged part of the canvas is copied to the window.
    QPainter p(this);
    const qreal ratio = m_image.devicePixelRatio();
    for (const QRect &r : event->region()) {
        const QRect src(QPointF(r.topLeft() * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        p.drawImage(r, m_image, src);
    }
}

// ---- pointer handlers ----

void TForm1::FormMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft) {
        if (PopupMenu1)
            PopupMenu1->popup(mapToGlobal(QPoint(x, y)));
        return;
    }
    finishOpenGesture();
    LastX = x;
    LastY = y;
    if (Tool == ToolPen) {
        PenDown = true;
        m_canvas.MoveTo(x, y);
    } else if (isShapeTool(Tool)) {
        ShapeTools::Press(*this, x, y);
    } else if (Tool == ToolCapture) {
        CaptureTool::Press(*this, x, y);
    }
}

void TForm1::FormMouseMove(TShiftState shift, int x, int y)
{
    if (PenDown && (Tool == ToolPen || Tool == ToolChain))
        m_canvas.LineTo(x, y);
    // The arrow has no move step: it is drawn only at the release.
    if (Pressed) {
        if (isShapeTool(Tool) && Tool != ToolArrow)
            ShapeTools::Move(*this, shift, x, y);
        else if (Tool == ToolCapture)
            CaptureTool::Move(*this, x, y);
    }
    // Updated after the tool's step: the move tool shifts by the travel since the last event.
    LastX = x;
    LastY = y;
}

void TForm1::FormMouseUp(TMouseButton, TShiftState, int x, int y)
{
    PenDown = false;
    if (!Pressed)
        return;
    if (isShapeTool(Tool))
        ShapeTools::Release(*this, x, y);
    else if (Tool == ToolCapture)
        CaptureTool::Release(*this, x, y);
    Pressed = false;
    if (PendingTool) {
        Tool = PendingTool;
        PendingTool = 0;
    }
}

void TForm1::finishOpenGesture()
{
    // A press or double-click while a gesture is still open means its release went
    // elsewhere (a dialog, another window). The gesture is finished where the pointer
    // was last seen, under the tool that started it, so its shape is neither lost nor
    // leaked.
    if (Pressed)
        FormMouseUp(mbLeft, 0, LastX, LastY);
}

void TForm1::FormDblClick()
{
    finishOpenGesture();
    if (ShapeToolChosen && !BoardMode)
        Tool = ToolMove;
    else if (ChainDone)
        Tool = ToolPen;
}

void TForm1::mousePressEvent(QMouseEvent *e)
{
    // While the primary button is held a gesture is in progress; another button must
    // not open the menu over it.
    if (e->button() != Qt::LeftButton && (e->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = e->position().toPoint();
    FormMouseDown(buttonOf(e), shiftOf(e), pos.x(), pos.y());
}

void TForm1::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FormMouseMove(shiftOf(e), pos.x(), pos.y());
}

void TForm1::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FormMouseUp(buttonOf(e), shiftOf(e), pos.x(), pos.y());
}

void TForm1::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt delivers press, release, double-click, release: the double-click stands in
    // for the second press, which must run under the tool the double-click chose.
    if (e->button() == Qt::LeftButton)
        FormDblClick();
    mousePressEvent(e);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_rollCall)
        m_rollCall->stop();
    event->accept();
    emit closed();
}

// ---- picture panel handlers ----

void TForm1::Image0MouseDown(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y)
{
    PanelHandles::MouseDown(*this, sender, button, shift, x, y);
}

void TForm1::Image0MouseMove(PicturePanel *sender, TShiftState shift, int x, int y)
{
    PanelHandles::MouseMove(*this, sender, shift, x, y);
}

void TForm1::Image0MouseUp(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y)
{
    PanelHandles::MouseUp(*this, sender, button, shift, x, y);
}
