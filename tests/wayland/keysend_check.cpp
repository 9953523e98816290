// Checks that sendKeyToWindowBeneath() reaches a window: this program's own, which has
// the keyboard. Exits 0 when Page Down and "b" both arrive, 1 when not within 20 s, and
// 3 when the platform offers no way to send keys.
#include "platform/KeySender.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Target : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys << e->key();
        if (keys.contains(Qt::Key_PageDown) && keys.contains(Qt::Key_B))
            QApplication::exit(0);
    }
    void focusInEvent(QFocusEvent *) override
    {
        if (m_sent)
            return;
        m_sent = true;
        const bool ok = sendKeyToWindowBeneath(Qt::Key_PageDown) && sendKeyToWindowBeneath(Qt::Key_B);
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
    std::printf("keysend_check: %s\n", status == 0 ? "both keys arrived" : status == 3 ? "no way to send keys" : "keys lost");
    return status;
}
