// The reference that Quorvel's start-up is compared with: the plainest Qt overlay that
// does the same visible job. It grabs the primary screen with QScreen::grabWindow(0)
// into a QImage before its window appears, then shows a frameless full-screen window
// that paints the grabbed picture in paintEvent. Nothing here is tuned.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

class BareOverlay : public QWidget {
public:
    BareOverlay()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QScreen *screen = QGuiApplication::primaryScreen();
        m_shot = screen->grabWindow(0).toImage();
        setGeometry(screen->geometry());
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
    BareOverlay overlay;
    overlay.showFullScreen();
    return app.exec();
}
