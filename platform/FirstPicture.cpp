// The hand-over of the plain first window (shown and served by the start-up grab, see
// StartupGrab.h) to the overlay's window: the pointer events it took become the
// overlay's mouse events.
#include "FirstPicture.h"
#include "StartupGrab.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>


namespace {

// X's button numbers and masks (X.h), spelled out here: Xlib's headers clash with Qt's.
constexpr unsigned kButton1Mask = 1u << 8, kButton2Mask = 1u << 9, kButton3Mask = 1u << 10;
constexpr unsigned kShiftMask = 1u << 0, kControlMask = 1u << 2, kMod1Mask = 1u << 3;

Qt::MouseButton qtButton(unsigned button)
{
    switch (button) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

Qt::MouseButtons qtButtons(unsigned state)
{
    Qt::MouseButtons b;
    if (state & kButton1Mask)
        b |= Qt::LeftButton;
    if (state & kButton2Mask)
        b |= Qt::MiddleButton;
    if (state & kButton3Mask)
        b |= Qt::RightButton;
    return b;
}

Qt::KeyboardModifiers qtModifiers(unsigned state)
{
    Qt::KeyboardModifiers m;
    if (state & kShiftMask)
        m |= Qt::ShiftModifier;
    if (state & kControlMask)
        m |= Qt::ControlModifier;
    if (state & kMod1Mask)
        m |= Qt::AltModifier;
    return m;
}

// The overlay's window, once handed over. Read on the window thread only.
QPointer<QWindow> &target()
{
    static QPointer<QWindow> to;
    return to;
}

// Runs on the window thread: the steps taken so far go to the overlay's window.
void deliverSteps()
{
    const QPointer<QWindow> to = target();
    for (const FirstPictureStep &step : startupGrab().takeSteps()) {
        if (!to)
            return;
        const QEvent::Type type = step.kind == FirstPictureStep::Press     ? QEvent::MouseButtonPress
                                  : step.kind == FirstPictureStep::Release ? QEvent::MouseButtonRelease
                                                                           : QEvent::MouseMove;
        const qreal ratio = to->devicePixelRatio();
        const QPointF global(step.x / ratio, step.y / ratio);
        QMouseEvent event(type, to->mapFromGlobal(global), global, qtButton(step.button), qtButtons(step.heldAfter),
                          qtModifiers(step.state));
        QCoreApplication::sendEvent(to, &event);
    }
}

// Called on the grab's thread for each step taken after the hand-over.
void stepsArrived(void *)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, deliverSteps, Qt::QueuedConnection);
}

} // namespace

void handOverFirstPicture(QWindow *to)
{
    target() = to;
    if (!startupGrab().handOver(stepsArrived, nullptr))
        return;
    deliverSteps();
    startupGrab().waitUntilReleased();
}

bool firstPictureShown()
{
    return startupGrab().pictureShown();
}
