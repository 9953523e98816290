// The guard between a long press and the menu it opened: the held touch's moves and lift
// never reach the menu; the next touch does.
#include "MenuLiftGuard.h"

#include <QInputDevice>
#include <QMenu>
#include <QMouseEvent>

namespace {
// Mouse steps Qt made from a finger or a pen, not from a mouse or a touch pad.
bool fromTouchOrPen(const QMouseEvent *e)
{
    const QInputDevice *device = e->device();
    return device && (device->type() == QInputDevice::DeviceType::TouchScreen ||
                      device->type() == QInputDevice::DeviceType::Stylus ||
                      device->type() == QInputDevice::DeviceType::Airbrush);
}
} // namespace

void MenuLiftGuard::arm(QMenu *menu)
{
    if (!menu)
        return;
    if (m_menu != menu) {
        if (m_menu)
            disconnect(m_menu, nullptr, this, nullptr);
        m_menu = menu;
        connect(menu, &QMenu::aboutToHide, this, [this] { m_armed = false; });
    }
    // Submenus are filtered too: the finger may slide over an item that opens one.
    menu->installEventFilter(this);
    for (QMenu *sub : menu->findChildren<QMenu *>())
        sub->installEventFilter(this);
    m_armed = true;
}

bool MenuLiftGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_armed)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press means the held touch is over (its lift went elsewhere): this one
        // is a new touch, a choice.
        m_armed = false;
        break;
    case QEvent::MouseMove:
        if (fromTouchOrPen(static_cast<QMouseEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (fromTouchOrPen(static_cast<QMouseEvent *>(event))) {
            m_armed = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
