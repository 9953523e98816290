// A tiny slide show for the end-to-end tests: a full-screen window showing page N as a
// colour of its own with the number in the middle. PageDown, Right, Space and Return go
// on, PageUp and Left go back; a click leaves a yellow square where it landed.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

class Slides : public QWidget {
public:
    // The page colours, none of them near the overlay's blue ink, white or black.
    static QRgb colour(int page)
    {
        static const QRgb table[] = {0xC86432, 0x32A050, 0xA0A028, 0x8C3C8C, 0x3C8C8C,
                                     0xB4783C, 0x64B464, 0x966450, 0x5A785A, 0xC8A078};
        return table[(page - 1) % 10];
    }

    Slides()
    {
        setWindowTitle(QStringLiteral("slides"));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(colour(m_page)));
        p.setPen(QColor(250, 250, 240));
        QFont f = font();
        f.setPixelSize(height() / 5);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_page));
        for (const QPoint &c : m_clicks)
            p.fillRect(c.x() - 10, c.y() - 10, 21, 21, QColor(255, 230, 0));
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        switch (e->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Space:
        case Qt::Key_Return:
            ++m_page;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_Left:
            if (m_page > 1)
                --m_page;
            break;
        default:
            return;
        }
        std::printf("page %d\n", m_page);
        std::fflush(stdout);
        update();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        m_clicks.push_back(e->position().toPoint());
        update();
    }

private:
    int m_page = 1;
    std::vector<QPoint> m_clicks;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Slides slides;
    slides.setGeometry(QGuiApplication::primaryScreen()->geometry());
    slides.show();
    slides.activateWindow();
    return app.exec();
}
