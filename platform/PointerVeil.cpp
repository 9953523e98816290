// The pointer veil: a transparent full-screen window with a blank cursor, ready once the
// compositor has been told to show no pointer over it.
#include "PointerVeil.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {
// How long the veil waits for the pointer to enter it once it is painted; a pointer on
// this screen enters in a frame or two.
constexpr int kEnterBoundMs = 250;
} // namespace

bool portalPictureHasPointer(const QString &currentDesktop)
{
    return currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

PointerVeil::PointerVeil(QScreen *screen)
{
    setObjectName(QStringLiteral("PointerVeil"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The blank cursor is set once the pointer is over the veil, not before: Qt 6.4's
    // Wayland plugin sends a window's cursor as the pointer enters only when it differs
    // from the one it last set, and a blank cursor set before that never reaches the
    // compositor, which then keeps showing the arrow.
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, &PointerVeil::markReady);
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // Not showFullScreen(): that also asks for the keyboard, which stays where it was.
    setWindowState(Qt::WindowFullScreen);
    show();
}

void PointerVeil::markReady()
{
    if (m_ready)
        return;
    // Whatever the veil asked of the compositor (its cursor above all) has reached it.
    QGuiApplication::sync();
    m_ready = true;
    m_bound.stop();
    emit ready();
}

bool PointerVeil::event(QEvent *e)
{
    if (e->type() == QEvent::Enter) {
        const bool handled = QWidget::event(e);
        setCursor(Qt::BlankCursor);
        markReady();
        return handled;
    }
    return QWidget::event(e);
}

void PointerVeil::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    if (!m_ready && !m_bound.isActive())
        m_bound.start(kEnterBoundMs);
}

void PointerVeil::waitUntilReady()
{
    if (m_ready)
        return;
    QEventLoop loop;
    connect(this, &PointerVeil::ready, &loop, &QEventLoop::quit);
    // The pointer's entering is an input event; nothing else reaches this window.
    loop.exec();
}
