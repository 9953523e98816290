// The reference for start-up on Wayland: the plainest Qt overlay that does the same
// visible job there. It asks the desktop's screenshot portal for the picture (the same
// request Quorvel makes), or with --screencopy the compositor's screen copy (the same
// copy Quorvel makes on wlroots desktops), before its window appears, then shows a
// frameless full-screen window that paints the picture in paintEvent. Nothing here is
// tuned: the picture is asked for once the application object is there.
#include "platform/Portal.h"
#include "platform/WlrScreencopy.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstring>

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
    QImage shot;
    if (argc > 1 && std::strcmp(argv[1], "--screencopy") == 0) {
        const ScreencopyResult copy = captureOutputs();
        if (!copy.outputs.isEmpty())
            shot = copy.outputs.first().image;
    } else {
        PortalScreenshot request(QDBusConnection::sessionBus());
        request.wait();
        shot = request.image();
    }
    BareOverlay overlay(shot);
    overlay.showFullScreen();
    return app.exec();
}
