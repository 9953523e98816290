// Screens by name and number, and the one under the pointer.
#include "Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

QString describeScreens()
{
    QString out;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen *s = screens[i];
        const QRect g = s->geometry();
        const qreal scale = s->devicePixelRatio();
        out += QStringLiteral("%1  %2  %3x%4+%5+%6  scale %7%8\n")
                   .arg(i + 1)
                   .arg(s->name())
                   .arg(qRound(g.width() * scale))
                   .arg(qRound(g.height() * scale))
                   .arg(g.x())
                   .arg(g.y())
                   .arg(scale)
                   .arg(s == QGuiApplication::primaryScreen() ? QStringLiteral("  (primary)") : QString());
    }
    return out;
}

QScreen *findScreen(const QString &nameOrNumber)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens)
        if (s->name() == nameOrNumber)
            return s;
    bool isNumber = false;
    const int n = nameOrNumber.toInt(&isNumber);
    if (isNumber && n >= 1 && n <= screens.size())
        return screens[n - 1];
    return nullptr;
}

QScreen *defaultScreen()
{
    // Wayland hides the pointer's place from clients; the compositor places the window.
    // Qt gives the pointer's place in the scale of the screen it is on, rounded: on a
    // screen at two device pixels per logical pixel its last column and row land one
    // logical pixel outside the screen. The nearest screen is the pointer's.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint at = QCursor::pos();
        QScreen *nearest = nullptr;
        int best = 0;
        for (QScreen *s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            const int dx = std::max({g.left() - at.x(), 0, at.x() - g.right()});
            const int dy = std::max({g.top() - at.y(), 0, at.y() - g.bottom()});
            if (!nearest || std::max(dx, dy) < best) {
                nearest = s;
                best = std::max(dx, dy);
            }
        }
        if (nearest && best <= 1)
            return nearest;
    }
    return QGuiApplication::primaryScreen();
}

QScreen *nextScreen(QScreen *current)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    const int i = screens.indexOf(current);
    return screens[(i + 1) % screens.size()];
}
