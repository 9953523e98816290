// The spotlight, the curtain and the loupe over a shown overlay, checked in the pixels
// the window shows: what each darkens, covers or magnifies, their size keys, Esc, and
// that none of them reaches a saved picture, a capture or the page's items.
#include "FormFixture.h"

#include "capture/PicturePanel.h"
#include "classroom/PresentationAids.h"

#include <QWindow>
#include <cmath>

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

class AidsTest : public FormTest {
protected:
    void SetUp() override
    {
        makeForm(QString(), true);
        form->setAttribute(Qt::WA_QuitOnClose, false);
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        form->setFocus();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, k, mods);
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, k, mods);
    }
    void hover(int x, int y) { send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y); }
    // What the window shows: the canvas with every child over it.
    QImage shown() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRgb page(int x, int y) const { return form->canvasImage().pixel(x, y); }
    template <typename T> T *aid() const { return form->findChild<T *>(QString(), Qt::FindDirectChildrenOnly); }
    int items() const { return form->Shapes->Count(); }
};

// A pixel darkened to a fifth of its brightness (80 % black over it), within rounding.
bool darkened(QRgb shown, QRgb under)
{
    for (int shift : {16, 8, 0}) {
        const int s = (shown >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        if (std::abs(s - u * 51 / 255) > 2)
            return false;
    }
    return true;
}

} // namespace

TEST_F(AidsTest, SpotlightDarkensAllButTheSpotAndItsKeysSizeIt)
{
    const QImage saved = form->composedScreen();
    hover(300, 250);
    key(Qt::Key_S);
    Spotlight *spot = aid<Spotlight>();
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(form->menuAction("Spotlight")->isChecked());
    hover(320, 260);
    const int r = spot->radius();
    QImage img = shown();
    EXPECT_EQ(img.pixel(320, 260), page(320, 260));
    EXPECT_EQ(img.pixel(320 + r - 4, 260), page(320 + r - 4, 260));
    EXPECT_TRUE(darkened(img.pixel(320 + r + 10, 260), page(320 + r + 10, 260)));
    EXPECT_TRUE(darkened(img.pixel(5, 5), page(5, 5)));

    key(Qt::Key_BracketRight);
    EXPECT_EQ(spot->radius(), r + Spotlight::kStep);
    img = shown();
    EXPECT_EQ(img.pixel(320 + r + 10, 260), page(320 + r + 10, 260));
    key(Qt::Key_BracketLeft);
    key(Qt::Key_BracketLeft);
    EXPECT_EQ(spot->radius(), r - Spotlight::kStep);

    // Drawing goes on inside the spot, as an item of the page; the spot itself is none.
    const int before = items();
    drag(300, 250, 340, 270);
    EXPECT_EQ(items(), before + 1);
    EXPECT_EQ(form->composedScreen().pixel(320, 260), page(320, 260));
    form->DeleteClick();
    EXPECT_EQ(items(), before);
    EXPECT_EQ(form->composedScreen(), saved);

    key(Qt::Key_S);
    EXPECT_EQ(aid<Spotlight>(), nullptr);
    EXPECT_FALSE(form->menuAction("Spotlight")->isChecked());
    EXPECT_EQ(shown().pixel(5, 5), page(5, 5));
}

TEST_F(AidsTest, CurtainUncoversWhatItsDraggedEdgeLeaves)
{
    const QImage saved = form->composedScreen();
    key(Qt::Key_K);
    Curtain *curtain = aid<Curtain>();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(shown().pixel(200, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shown().pixel(200, 400), qRgb(0, 0, 0));
    // Taken by its top edge and pulled down 300 pixels.
    const QPoint top = curtain->mapFromParent(QPoint(200, 10));
    auto sendTo = [curtain](QEvent::Type type, const QPoint &at, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), curtain->mapToGlobal(QPointF(at)), b, held, Qt::NoModifier);
        QApplication::sendEvent(curtain, &e);
    };
    sendTo(QEvent::MouseButtonPress, top, Qt::LeftButton, Qt::LeftButton);
    sendTo(QEvent::MouseMove, top + QPoint(0, 300), Qt::NoButton, Qt::LeftButton);
    sendTo(QEvent::MouseButtonRelease, curtain->mapFromParent(QPoint(200, 310)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(curtain->covered().top(), 300);
    const QImage img = shown();
    EXPECT_EQ(img.pixel(200, 100), page(200, 100));
    EXPECT_EQ(img.pixel(200, 400), qRgb(0, 0, 0));
    // The saved screen is the page, with no curtain over any of it.
    EXPECT_EQ(form->composedScreen(), saved);
    key(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(aid<Curtain>(), nullptr);
    EXPECT_FALSE(form->menuAction("Curtain")->isChecked());
    EXPECT_EQ(shown().pixel(200, 400), page(200, 400));
}

TEST_F(AidsTest, LoupeMagnifiesThePageUnderThePointer)
{
    const QImage saved = form->composedScreen();
    key(Qt::Key_Z);
    Loupe *loupe = aid<Loupe>();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->zoom(), 2.0);
    hover(300, 200);
    const QImage view = loupe->view();
    const int c = view.width() / 2;
    // The centre pixel is the page's pixel under the pointer; at 2x the next page pixel
    // to the right starts two view pixels on.
    EXPECT_EQ(view.pixel(c, c), page(300, 200));
    EXPECT_EQ(view.pixel(c + 1, c), page(300, 200));
    EXPECT_EQ(view.pixel(c + 2, c), page(301, 200));
    EXPECT_EQ(view.pixel(c, c - 2), page(300, 199));
    EXPECT_EQ(shown().pixel(300, 200), page(300, 200));
    EXPECT_EQ(shown().pixel(304, 200), page(302, 200));

    // Ink drawn under it shows in it.
    drag(280, 200, 320, 200);
    hover(300, 200);
    EXPECT_EQ(loupe->view().pixel(c, c), page(300, 200));
    EXPECT_EQ(page(300, 200), qRgb(0, 0, 255));
    form->DeleteClick();

    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Plus);
    EXPECT_EQ(loupe->zoom(), Loupe::kMaxZoom);
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Minus);
    EXPECT_EQ(loupe->zoom(), Loupe::kMinZoom);
    EXPECT_EQ(form->composedScreen(), saved);
    key(Qt::Key_Z);
    EXPECT_EQ(aid<Loupe>(), nullptr);
}

TEST_F(AidsTest, NoneOfThemIsInACapture)
{
    key(Qt::Key_S);
    key(Qt::Key_K);
    Curtain *curtain = aid<Curtain>();
    ASSERT_NE(curtain, nullptr);
    curtain->setGeometry(0, 400, form->width(), form->height() - 400);
    key(Qt::Key_Z);
    form->N34Click();
    drag(10, 10, 200, 200);
    ASSERT_FALSE(form->Panels.empty());
    // The panel holds the page as it is, with nothing darkened, covered or magnified.
    const QImage captured = form->Panels.back()->picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(captured, form->canvasImage().copy(QRect(10, 10, captured.width(), captured.height())).convertToFormat(QImage::Format_RGB32));
}
