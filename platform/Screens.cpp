// Screens by name and number, and the one under the pointer.
#include "Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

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
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (QScreen *s = QGuiApplication::screenAt(QCursor::pos()))
            return s;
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
