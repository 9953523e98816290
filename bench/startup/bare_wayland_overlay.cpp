// The reference for start-up on Wayland: the plainest Qt overlay that does the same
// visible job there. It asks the desktop's screenshot portal for the picture (the same
// request Quorvel makes) before its window appears, then shows a frameless full-screen
// window that paints the picture in paintEvent. Nothing here is tuned.
#include "platform/Portal.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

class BareOverlay : public QWidget {
public:
    explicit BareOverlay(QImage shot) : m_shot(std::move(shot))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setWindowTitle(QStringLiteral("bare overlay"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const QRect r = event->rect();
        p.drawImage(r, m_shot, r);
    }

private:
    QImage m_shot;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PortalScreenshot request(QDBusConnection::sessionBus());
    request.wait();
    BareOverlay overlay(request.image());
    overlay.showFullScreen();
    return app.exec();
}
