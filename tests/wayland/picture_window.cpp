// A desktop the end-to-end tests know pixel for pixel: a full-screen window showing one
// picture. It prints "active" and "inactive" as it gains and loses the keyboard, so a
// test can tell when another window came over it.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class Picture : public QWidget {
public:
    explicit Picture(const QImage &image) : m_image(image) { setWindowTitle(QStringLiteral("picture")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(rect(), m_image);
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::ActivationChange) {
            std::printf("%s\n", isActiveWindow() ? "active" : "inactive");
            std::fflush(stdout);
        }
        QWidget::changeEvent(e);
    }

private:
    QImage m_image;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_window PICTURE\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "picture_window: cannot read %s\n", argv[1]);
        return 2;
    }
    Picture w(image);
    w.showFullScreen();
    return app.exec();
}
