// The overlay window: construction, shutdown, painting and the pointer handlers with
// the freehand pen. Each other tool's step is handed to the module that owns it.
#include "Form1.h"
#include "platform/DevicePixels.h"
#include "platform/MouseInput.h"

#include "LessonOffer.h"
#include "capture/PanelHandles.h"
#include "lesson/LessonSession.h"
#include "capture/PicturePanel.h"
#include "NoticeLine.h"
#include "classroom/ListReader.h"
#include "classroom/RollCall.h"
#include "platform/Application.h"
#include "platform/Screen.h"
#include "platform/Screens.h"
#include "platform/Termination.h"
#include "platform/WindowHints.h"
#include "platform/WaylandTouchWatch.h"
#include "platform/WindowSurface.h"
#include "PageTurn.h"
#include "ReturnButton.h"
#include "platform/GlobalKey.h"
#include "Tools.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"
#include "shapes/Unit.h"
#include "ToolCursor.h"
#include "touch/TouchClock.h"
#include "touch/TouchGestures.h"
#include "touch/TouchHands.h"
#include "shapes/HandInk.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

// A screen of `logical` size at `ratio` in device pixels, rounded as the grab rounds it.
QSize deviceSize(const QSize &logical, qreal ratio)
{
    return (QSizeF(logical) * ratio).toSize();
}

} // namespace

TForm1::TForm1(const Options &options) : QWidget(nullptr), m_scene(std::make_unique<Scene>(*this)), m_tools(makeTools(*this, *this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    // A managed, frameless, always-on-top normal window (window managers give full
    // screen only to normal windows). It is not made to bypass the window manager: it
    // must take the keyboard focus for shortcuts and text boxes. The task-bar entry is
    // left out through WindowHints.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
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
            m_dialogs->messageBox(msg, QCoreApplication::translate("Form1", "错误"));
    });

    ExeDir = options.exeDir;
    m_timerRing = options.timerRing;
    CaptureFileName.clear();

    QScreen *screen = options.screen ? options.screen : defaultScreen();
    m_screen = screen;
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    ScreenRect = {0, 0, geometry.width(), geometry.height()};

    // The window and its surface are made while the screen grab may still be running.
    setGeometry(geometry);
    if (options.show)
        prepareWindowSurface(this);
    // The snapshot is taken before the window appears; the canvas starts as the same
    // picture, so the screen looks unchanged when the overlay is shown.
    QImage shot = options.background;
    QString grabProblem;
    if (shot.isNull()) {
        shot = grabScreen(screen);
        grabProblem = screenGrabProblem();
        if (shot.isNull() && grabProblem.isEmpty())
            std::fprintf(stderr, "quorvel: the screen could not be captured; starting with a black background\n");
    }
    Background = fittedSnapshot(shot, deviceSize(geometry.size(), ratio), ratio);
    if (shot.isNull() && !grabProblem.isEmpty()) {
        // Where the desktop refused its picture the ground is the white board, so that
        // nothing black ever passes for the desktop, not even after "清除屏幕".
        Background.fill(Qt::white);
    }
    // The canvas shares the snapshot's pixels, so the first frame needs no copy; it gets
    // pixels of its own right after that frame, before the first stroke can need them.
    m_scene->start(Background);
    afterFirstPaint(this, [this] {
        QImage &image = m_scene->image();
        if (!image.isDetached())
            image = copyToLargePages(image);
        warmUpDrawing();
        // The lesson's file is opened after the first frame, so the start never waits
        // for the disk.
        QTimer::singleShot(0, this, [this] { startLesson(); });
    });
    RasterCanvas &canvas = m_scene->canvas();
    canvas.onDamage = [this](const QRect &r) { update(r); };

    canvas.Pen.Width = 3;
    canvas.Pen.Color = clBlue;
    m_toolCursor = new ToolCursor(*this);

    buildMenu();
    FormCreate();
    m_notice = new NoticeLine(this);
    m_listReader = new ListReader(this);
    m_listReader->notify = [this](const QString &text) { showNotice(text); };

    m_screenKey = screen ? screen->name() : QString();
    watchScreen();
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen *gone) {
        if (gone != m_screen)
            return;
        // The screen goes away once this returns; the overlay moves when it has.
        QTimer::singleShot(0, this, [this] {
            QScreen *to = QGuiApplication::primaryScreen();
            if (!to || to == m_screen)
                return;
            moveToScreen(to, true);
            showNotice(QCoreApplication::translate("Form1", "投影屏幕已断开，批注已移到屏幕 %1").arg(to->name()));
        });
    });
    setUpTouch(options);
    loadUiScale();

    if (options.show) {
        if (WindowHints::onX11()) {
            WindowHints::showCoveringScreen(this);
            m_coverWatch = new CoverWatch(this);
        } else {
            // A Wayland compositor places windows itself; a full-screen one gets the
            // output it chooses.
            showOverlayWindow(this);
        }
    }
    // The desktop gave no picture and the teacher can do something about it: start on
    // the whiteboard, so the overlay is still useful as a board, and say what is missing.
    if (!grabProblem.isEmpty()) {
        N15Click();
        // The desktop's picture never came, so nothing of the grab is left to clean up:
        // a session that ends the program now must not wait for the box to be clicked.
        const AllowTermination ending;
        // The box comes after the overlay's first frame: a Wayland desktop gives the
        // keyboard to the window that appears last, and without this the overlay, shown
        // a moment after the box, took the keys meant for the box's button.
        if (options.show)
            waitForFirstPaint(this, 3000);
        m_dialogs->messageBox(grabProblem, QCoreApplication::translate("Form1", "无法截取屏幕"));
    }
}

void TForm1::watchScreen()
{
    disconnect(m_screenWatch);
    if (!m_screen)
        return;
    // A projector plugged in often changes the screen's resolution: the overlay follows.
    m_screenWatch = connect(m_screen, &QScreen::geometryChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_screen)
                return;
            const QSize now = m_screen->geometry().size();
            // A screen with a side this short shows nothing to draw on: drivers pass
            // through such modes while changing resolution. The page keeps its size until
            // a usable one comes, since ink scaled down to a pixel cannot be scaled back.
            constexpr int kShortestSide = 64;
            if (now.width() < kShortestSide || now.height() < kShortestSide)
                return;
            if (now != QSize(ScreenRect.Width(), ScreenRect.Height()))
                moveToScreen(m_screen, true);
        });
    });
}

void TForm1::SwitchScreenClick()
{
    QScreen *to = nextScreen(m_screen);
    if (to && to != m_screen)
        moveToScreen(to, false);
}

void TForm1::moveToScreen(QScreen *to, bool carryPage)
{
    if (!to)
        return;
    finishOpenGesture();
    interruptRollCall();
    const QSize oldSize(ScreenRect.Width(), ScreenRect.Height());
    const QRect geometry = to->geometry();
    const qreal ratio = to->devicePixelRatio();
    // The overlay covers only its own screen; a new picture of that screen needs it out
    // of the way first.
    const bool covered = to == m_screen && isVisible();
    if (covered) {
        hide();
        QCoreApplication::processEvents();
    }
    QImage shot = grabScreen(to);
    if (shot.isNull())
        std::fprintf(stderr, "quorvel: the screen %s could not be captured\n", qPrintable(to->name()));
    const QImage snapshot = fittedSnapshot(shot, deviceSize(geometry.size(), ratio), ratio);

    const QString fromKey = m_screenKey;
    m_screen = to;
    m_screenKey = to->name();
    ScreenRect = {0, 0, geometry.width(), geometry.height()};
    if (windowHandle())
        windowHandle()->setScreen(to);
    setGeometry(geometry);
    m_toolCursor->sync(true);
    if (carryPage) {
        const double sx = oldSize.width() > 0 ? double(geometry.width()) / oldSize.width() : 1.0;
        const double sy = oldSize.height() > 0 ? double(geometry.height()) / oldSize.height() : 1.0;
        m_scene->resnapshot(snapshot, sx, sy);
    } else {
        m_scene->switchDesktop(fromKey, m_screenKey, snapshot);
    }
    CurrentShape = Shapes->Newest();
    watchScreen();
    if (covered || !isVisible())
        WindowHints::showCoveringScreen(this);
    update();
}

QImage TForm1::fittedSnapshot(const QImage &shot, const QSize &deviceSize, qreal ratio)
{
    // A grab that failed, or that does not cover the screen, is shown on black rather
    // than stretched.
    QImage out = shot;
    if (out.isNull() || out.size() != deviceSize) {
        QImage fitted(deviceSize, QImage::Format_RGB32);
        fitted.fill(Qt::black);
        if (!out.isNull()) {
            QPainter p(&fitted);
            p.drawImage(0, 0, out);
        }
        out = fitted;
    }
    if (out.format() != QImage::Format_RGB32)
        out = out.convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    return out;
}

void TForm1::warmUpDrawing()
{
    // The first stroke should not pay for first-time set-up or for code and data pushed
    // out of the caches by the screen-sized copies of the start: one short stroke of
    // the current pen goes through the whole path here (the canvas, its damage, the
    // queued partial repaint of the window) in the top-left corner, whose pixels are
    // put back at once, so nobody sees anything change. A gesture already under way has
    // warmed the path itself, and its pen must not be moved.
    if (gestureOpen())
        return;
    RasterCanvas &canvas = m_scene->canvas();
    QImage &image = m_scene->image();
    m_scene->Dirty += canvas.takeDamage(); // what was drawn before still counts for the next repaint
    const TPoint penPos = canvas.PenPos();
    const QRect corner(0, 0, 24, 24);
    const QImage saved = image.copy(devicePixels(corner, image.devicePixelRatio()).intersected(image.rect()));
    const TPen pen = canvas.Pen;
    for (int width : {pen.Width, 1}) {
        canvas.Pen.Width = width;
        canvas.MoveTo(4, 4);
        canvas.LineTo(16, 10);
    }
    canvas.Rectangle(2, 2, 8, 8);
    canvas.Pen = pen;
    canvas.MoveTo(penPos.x, penPos.y);
    {
        QPainter restore(&image);
        restore.setCompositionMode(QPainter::CompositionMode_Source);
        restore.drawImage(corner.topLeft(), saved);
    }
    canvas.takeDamage();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::FormCreate()
{
    Tool = ToolPen;
    Pressed = false;
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    tearDownTouch();
    if (m_rollCall)
        m_rollCall->stop();
    // A gesture still open (the window closed mid-drag) frees what it made.
    ToolHandler *open = m_gesture;
    if (!open && gestureOpen()) {
        const auto tool = m_tools.find(Tool);
        open = tool == m_tools.end() ? nullptr : tool->second.get();
    }
    if (open)
        open->Abandon(*this);
    m_gesture = nullptr;
    CurrentShape = nullptr;
    EditBox = nullptr;
    // The lesson's last changes are written before its pages go.
    m_lesson.reset();
    m_scene.reset();
    Application::setExceptionReporter(nullptr);
    // Picture panels are child widgets and go with the window.
}

void TForm1::setRollCall(std::unique_ptr<RollCall> r)
{
    if (m_rollCall)
        m_rollCall->stop();
    m_rollCall = std::move(r);
}

void TForm1::RestoreBackground() { m_scene->RestoreBackground(); }
void TForm1::Repaint() { m_scene->Repaint(); }
void TForm1::DrawShapes() { m_scene->DrawShapes(); }

QLineEdit *TForm1::newTextBox(int x, int y)
{
    auto *box = new QLineEdit(this);
    box->setGeometry(x, y, 0, 0);
    box->installEventFilter(this);
    box->show();
    return box;
}

void TForm1::addPanel(PicturePanel *panel)
{
    // Panels whose adding was undone and then forgotten are gone.
    Panels.erase(std::remove(Panels.begin(), Panels.end(), nullptr), Panels.end());
    Panels.emplace_back(panel);
    m_scene->widgetShown(panel);
}

void TForm1::showNotice(const QString &text)
{
    m_lastNotice = text;
    if (m_notice)
        m_notice->say(text);
}

void TForm1::openMenuAt(const QPoint &globalPos)
{
    if (PopupMenu1)
        PopupMenu1->popup(globalPos);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Esc hands the keyboard from a text box back to the overlay.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QImage TForm1::composedScreen() const
{
    const QImage &image = m_scene->image();
    QImage out = image.copy();
    out.setDevicePixelRatio(image.devicePixelRatio());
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
    const QImage &image = m_scene->image();
    const qreal ratio = image.devicePixelRatio();
    for (const QRect &r : event->region()) {
        p.drawImage(r, image, scaledToDevice(r, ratio));
    }
    // What tools show over the canvas (the eraser's circle, the laser's trail): the
    // chosen tool's, and a trail still fading after another was chosen.
    for (const auto &[code, tool] : m_tools)
        if (code == Tool || tool->showing())
            tool->PaintOver(*this, p, event->rect());
    paintHands(p, event->rect());
}

ToolHandler *TForm1::toolFor(int code) const
{
    const auto tool = m_tools.find(code);
    return tool == m_tools.end() ? nullptr : tool->second.get();
}

void TForm1::toolLeft(int before)
{
    if (before != Tool)
        if (ToolHandler *tool = toolFor(before))
            tool->Leave(*this);
}

void TForm1::leaveEvent(QEvent *event)
{
    if (ToolHandler *tool = toolFor(Tool))
        tool->Leave(*this);
    QWidget::leaveEvent(event);
}

// ---- pointer handlers ----

void TForm1::FormMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft) {
        showMenuAt(QPoint(x, y), false);
        return;
    }
    pressWith(Tool, x, y);
}

void TForm1::pressWith(int toolCode, int x, int y)
{
    finishOpenGesture();
    // Drawing, by pointer or touch, answers the offer of the last lesson: no.
    if (m_lessonOffer && !m_lessonOffer->isHidden()) {
        m_lessonOffer->hide();
        m_lesson->declineOffer();
    }
    LastX = x;
    LastY = y;
    const auto tool = m_tools.find(toolCode);
    if (tool == m_tools.end())
        return;
    if (pressTool(*tool->second, *this, x, y))
        m_gesture = tool->second.get();
}

void TForm1::FormMouseMove(TShiftState shift, int x, int y)
{
    if (m_gesture && gestureOpen())
        m_gesture->Move(*this, shift, x, y);
    else if (!gestureOpen())
        if (ToolHandler *tool = toolFor(Tool))
            tool->Hover(*this, x, y);
    // Updated after the tool's step: the move tool shifts by the travel since the last event.
    LastX = x;
    LastY = y;
}

void TForm1::FormMouseUp(TMouseButton, TShiftState, int x, int y)
{
    const bool open = gestureOpen();
    PenDown = false;
    ToolHandler *tool = m_gesture;
    m_gesture = nullptr;
    if (!open)
        return;
    if (tool)
        tool->Release(*this, x, y);
    Pressed = false;
    if (PendingTool) {
        const int before = Tool;
        Tool = PendingTool;
        PendingTool = 0;
        toolLeft(before);
    }
}

void TForm1::finishOpenGesture()
{
    // A press or double-click while a gesture is still open means its release went
    // elsewhere (a dialog, another window). The gesture is finished where the pointer
    // was last seen, under the tool that started it, so its item is neither lost nor
    // leaked.
    if (gestureOpen())
        FormMouseUp(mbLeft, 0, LastX, LastY);
}

void TForm1::afterHistoryStep()
{
    CurrentShape = Shapes->Newest();
    if (!EditBox || EditBox->isHidden()) {
        // The edited box left with its item: the newest box still on the page takes over.
        EditBox = nullptr;
        if (const sUnit *n = Shapes->Head) {
            do {
                if (auto *t = dynamic_cast<UnitText *>(n->Shape); t && t->Box) {
                    EditBox = t->Box;
                    break;
                }
                n = n->Next;
            } while (n != Shapes->Head);
        }
    }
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
    // A click outside a text box gives the keyboard back to the overlay.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus))
        setFocus(Qt::MouseFocusReason);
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
