// The return button's window: above everything, never with the keyboard, dragged along
// the screen's right edge.
#include "ReturnButton.h"

#include "platform/DevicePixels.h"
#include "platform/KeySender.h"
#include "platform/Screen.h"
#include "platform/WindowHints.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

ReturnButton::ReturnButton(std::function<void()> clicked)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_clicked(std::move(clicked))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize, kSize);
    setToolTip(QCoreApplication::translate("ReturnButton", "回到 Quorvel 批注"));
    setCursor(Qt::PointingHandCursor);
    // A full-screen show that raises itself would cover the button; without a window
    // manager's help it is put back on top now and then (one request, no drawing).
    m_raise.setInterval(1000);
    connect(&m_raise, &QTimer::timeout, this, [this] {
        if (isVisible())
            raise();
    });
}

void ReturnButton::showOn(QScreen *screen)
{
    m_screen = screen;
    moveToPlace();
    show();
    raise();
    m_raise.start();
}

void ReturnButton::hideNow()
{
    m_raise.stop();
    m_pressed = m_dragging = false;
    if (!isVisible())
        return;
    if (!WindowHints::onX11() || !m_screen) {
        hide();
        syncWithDisplay();
        return;
    }
    // Without a compositor the button's pixels stay on the screen until the window
    // beneath paints over them: the grab that follows waits for that, up to a limit.
    const qreal ratio = m_screen->devicePixelRatio();
    const QRect logical = geometry().translated(-m_screen->geometry().topLeft());
    const QRect area = scaledToDevice(logical, ratio);
    const QImage face = grabScreen(m_screen).copy(area);
    hide();
    syncWithDisplay();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kRepaintWaitMs && grabScreen(m_screen).copy(area) == face)
        QThread::msleep(5);
}

void ReturnButton::moveToPlace()
{
    if (!m_screen)
        return;
    const QRect g = m_screen->geometry();
    const int span = std::max(0, g.height() - kSize);
    move(g.right() + 1 - kSize, g.top() + int(m_place * span + 0.5));
}

void ReturnButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(40, 40, 40));
    // A pen over a page: the way back to the ink.
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(9, 9, 22, 30));
    QPainterPath pen;
    pen.moveTo(22, 34);
    pen.lineTo(38, 14);
    pen.lineTo(42, 18);
    pen.lineTo(26, 38);
    pen.closeSubpath();
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(pen);
}

void ReturnButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->globalPosition().toPoint();
    m_pressY = y();
}

void ReturnButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_screen)
        return;
    const QPoint now = event->globalPosition().toPoint();
    if (!m_dragging && std::abs(now.y() - m_pressAt.y()) < kDragSlop && std::abs(now.x() - m_pressAt.x()) < kDragSlop)
        return;
    m_dragging = true;
    const QRect g = m_screen->geometry();
    const int span = std::max(1, g.height() - kSize);
    const int top = std::clamp(m_pressY + now.y() - m_pressAt.y(), g.top(), g.top() + span);
    m_place = double(top - g.top()) / span;
    moveToPlace();
}

void ReturnButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const bool click = !m_dragging;
    m_pressed = m_dragging = false;
    if (click && m_clicked)
        m_clicked();
}
