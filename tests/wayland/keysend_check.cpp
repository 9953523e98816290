// Checks that sendKeyToWindowBeneath() reaches a window: this program's own, which has
// the keyboard. Exits 0 when Page Down, "b" and Shift+F5 (with its modifier) all arrive,
// 1 when not within 20 s, and 3 when the platform offers no way to send keys.
#include "platform/KeySender.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Target : public QWidget {
public:
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys << QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key()));
        if (keys.contains(QKeyCombination(Qt::Key_PageDown)) && keys.contains(QKeyCombination(Qt::Key_B)) &&
            keys.contains(QKeyCombination(Qt::ShiftModifier, Qt::Key_F5)))
            QApplication::exit(0);
    }
    void focusInEvent(QFocusEvent *) override
    {
        if (m_sent)
            return;
        m_sent = true;
        const bool ok = sendKeyToWindowBeneath(Qt::Key_PageDown) && sendKeyToWindowBeneath(Qt::Key_B) &&
                        sendKeyToWindowBeneath(Qt::Key_F5, Qt::ShiftModifier);
        if (!ok)
            QApplication::exit(3);
    }

private:
    bool m_sent = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Target target;
    target.setWindowTitle(QStringLiteral("keysend_check"));
    target.setFocusPolicy(Qt::StrongFocus);
    target.resize(300, 200);
    target.show();
    target.activateWindow();
    QTimer::singleShot(20000, [] { QApplication::exit(1); });
    const int status = app.exec();
    std::printf("keysend_check: %s\n", status == 0 ? "all keys arrived" : status == 3 ? "no way to send keys" : "keys lost");
    return status;
}
