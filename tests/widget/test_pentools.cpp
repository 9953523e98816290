// The eraser, highlighter and laser on a real overlay: keys and menu items, the laser's
// trail painted over the canvas and gone after its time, and the PNG choice of save.
#include "FormFixture.h"

#include "shapes/InkTools.h"
#include "shapes/LaserTool.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

int redPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120;
        }
    return n;
}

QImage plain(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(1);
    return out;
}

} // namespace

using PenToolsTest = FormTest;

TEST_F(PenToolsTest, LaserTrailFadesAndIsNeverSavedOrKept)
{
    auto *laser = dynamic_cast<LaserTool *>(form->toolFor(ToolLaser));
    ASSERT_TRUE(laser);
    qint64 now = 1000;
    laser->setClock([&] { return now; });
    const QImage canvasBefore = form->canvasImage().copy();
    const QImage shownBefore = plain(form->grab().toImage());
    // The desktop picture has no strong red anywhere.
    ASSERT_EQ(redPixels(shownBefore, QRect(50, 50, 400, 300)), 0);

    form->menuAction("Laser")->trigger();
    ASSERT_EQ(form->Tool, ToolLaser);
    press(100, 100);
    for (int i = 1; i <= 10; ++i) {
        now += 16;
        move(100 + 20 * i, 100 + 10 * i);
    }
    now += 16;
    release(300, 200);

    // The dot and its trail show in the window, over the canvas only.
    const QImage shown = plain(form->grab().toImage());
    EXPECT_GT(redPixels(shown, QRect(290, 190, 20, 20)), 50) << "no dot under the pointer";
    EXPECT_GT(redPixels(shown, QRect(150, 110, 100, 80)), 50) << "no trail";
    EXPECT_EQ(form->canvasImage(), canvasBefore);
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_FALSE(form->scene().canUndo());

    // A save while the trail shows has no trail in it.
    QTemporaryDir tmp;
    const QString name = tmp.filePath(QStringLiteral("during.bmp"));
    dialogs.saveNames = {name};
    form->menuAction("N12")->trigger();
    const QImage saved(name);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(plain(saved), plain(canvasBefore));
    EXPECT_EQ(plain(form->composedScreen()), plain(canvasBefore));

    // Half a second later it is fading; 1.2 s after the pointer stopped, nothing is left.
    now += 500;
    laser->tick(*form);
    EXPECT_LT(redPixels(plain(form->grab().toImage()), QRect(90, 90, 230, 130)), redPixels(shown, QRect(90, 90, 230, 130)));
    now += 700;
    laser->tick(*form);
    EXPECT_FALSE(laser->showing());
    EXPECT_EQ(plain(form->grab().toImage()), shownBefore);
    EXPECT_EQ(form->canvasImage(), canvasBefore);
}

// However the pointer turns, the trail covers its path and stays close to it: a bend
// joined at its mitre must not shoot out, nor a sharp turn back twist into a wedge.
TEST_F(PenToolsTest, LaserTrailFollowsThePathThroughEveryTurn)
{
    auto *laser = dynamic_cast<LaserTool *>(form->toolFor(ToolLaser));
    ASSERT_TRUE(laser);
    qint64 now = 1000;
    laser->setClock([&] { return now; });
    const QImage shownBefore = plain(form->grab().toImage());
    form->menuAction("Laser")->trigger();
    const struct {
        const char *name;
        std::vector<QPoint> path;
    } cases[] = {
        {"gentle bends", {{100, 100}, {140, 110}, {180, 130}, {220, 140}, {260, 170}}},
        {"zigzag of sharp turns", {{100, 200}, {140, 240}, {150, 200}, {190, 245}, {195, 200}}},
        {"straight back", {{100, 300}, {200, 300}, {120, 300}, {220, 301}}},
        {"nearly straight back", {{100, 400}, {200, 400}, {110, 406}}},
        {"resting and one-pixel steps", {{300, 100}, {300, 100}, {301, 100}, {301, 101}, {340, 140}, {340, 140}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        press(c.path.front().x(), c.path.front().y());
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            now += 16;
            move(c.path[i].x(), c.path[i].y());
        }
        const QImage shown = plain(form->grab().toImage());
        const double reach = LaserTool::kDotRadius + 3;
        int far = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == shownBefore.pixel(x, y))
                    continue;
                bool nearPath = false;
                for (std::size_t i = 1; i < c.path.size() && !nearPath; ++i) {
                    const QLineF l(c.path[i - 1], c.path[i]);
                    const QPointF p(x + 0.5, y + 0.5);
                    const double len2 = l.dx() * l.dx() + l.dy() * l.dy();
                    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - l.p1(), l.p2() - l.p1()) / len2, 0.0, 1.0) : 0;
                    nearPath = QLineF(p, l.pointAt(t)).length() <= reach;
                }
                far += !nearPath;
            }
        EXPECT_EQ(far, 0) << "pixels changed away from the path";
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            const QPoint mid = (c.path[i - 1] + c.path[i]) / 2;
            EXPECT_NE(shown.pixel(mid), shownBefore.pixel(mid)) << "no trail between points " << i - 1 << " and " << i;
        }
        release(c.path.back().x(), c.path.back().y());
        form->menuAction("N16")->trigger(); // the pen: the trail goes
        form->menuAction("Laser")->trigger();
        ASSERT_EQ(plain(form->grab().toImage()), shownBefore);
    }
}

TEST_F(PenToolsTest, ChoosingAnotherToolTakesTheTrailAndTheCircleAway)
{
    auto *laser = dynamic_cast<LaserTool *>(form->toolFor(ToolLaser));
    ASSERT_TRUE(laser);
    laser->setClock([] { return qint64(0); }); // time stands still: only the tool change ends it
    const QImage shownBefore = plain(form->grab().toImage());
    form->menuAction("Laser")->trigger();
    move(200, 200, Qt::NoButton);
    move(240, 220, Qt::NoButton);
    EXPECT_TRUE(laser->showing());
    form->menuAction("Eraser")->trigger();
    EXPECT_FALSE(laser->showing());
    move(300, 300, Qt::NoButton);
    EXPECT_NE(plain(form->grab().toImage()), shownBefore) << "the eraser shows no circle";
    form->menuAction("N16")->trigger();
    EXPECT_EQ(plain(form->grab().toImage()), shownBefore);
}

TEST_F(PenToolsTest, EraserDragThroughTheWindowIsOneUndoStep)
{
    drag(100, 200, 500, 200, 20);
    form->menuAction("Rectt")->trigger();
    drag(150, 300, 400, 400);
    form->menuAction("Eraser")->trigger();
    ASSERT_EQ(form->Tool, ToolEraser);
    const QImage before = form->canvasImage().copy();
    drag(300, 150, 300, 250, 10);
    EXPECT_EQ(form->Shapes->Count(), 3); // two pieces and the rectangle
    drag(150, 340, 200, 340, 4);         // over the rectangle's left side
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    form->menuAction("Delete")->trigger();
    form->menuAction("Delete")->trigger();
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_EQ(form->canvasImage(), before);
}

// Each step of an eraser drag over crowded ink takes out exactly the strokes whose ink
// it reaches (the others stay the very same items) and leaves the pixels of a repaint
// from scratch, a quick jump across the page and a wide dot gone whole included.
TEST_F(PenToolsTest, EraserStepsTakeExactlyTheInkReachedAndRepaintExactly)
{
    form->Tool = ToolPen;
    const int widths[] = {1, 3, 5, 10, 2};
    const TColor colours[] = {clBlack, clRed, clBlue, 0x00AA00, 0x336699};
    for (int i = 0; i < 25; ++i) {
        form->canvas().Pen.Width = widths[i % 5];
        form->canvas().Pen.Color = colours[(i / 5) % 5];
        const int x = 120 + i * 13;
        drag(x, 120, x + (i % 3) * 7, 460, 12); // tall strokes side by side
        drag(100, 150 + i * 12, 480, 160 + i * 12, 10); // across them
    }
    form->canvas().Pen.Width = 10;
    drag(600, 300, 602, 300, 1); // a wide dot: its line can go while its ink reaches further
    form->Tool = ToolRect;
    form->canvas().Pen.Width = 3;
    drag(140, 330, 260, 420, 1);
    form->Tool = ToolHighlighter;
    drag(100, 380, 470, 250, 8);
    form->Repaint();

    form->canvas().Pen.Width = 1;
    form->menuAction("Eraser")->trigger();
    ASSERT_EQ(form->Tool, ToolEraser);
    const double radius = EraserTool::diameterFor(1) / 2.0;
    const QPoint path[] = {{150, 200}, {170, 205}, {200, 215}, {215, 240}, {230, 238},
                           {440, 420}, {450, 425}, {601, 306}, {130, 140}};
    QPoint last = path[0];
    for (std::size_t k = 0; k < std::size(path); ++k) {
        const QPoint p = path[k];
        SCOPED_TRACE("step " + std::to_string(k));
        // What the step must take: every stroke whose ink the eraser reaches on its way,
        // each giving its place to what is left of it. (The path keeps off the rectangle.)
        std::vector<Unit *> kept;
        int taken = 0, left = 0;
        for (const sUnit *n = form->Shapes->Head; n; n = n->Next == form->Shapes->Head ? nullptr : n->Next) {
            auto *stroke = dynamic_cast<UnitStroke *>(n->Shape);
            bool touched = false;
            if (stroke)
                left += int(InkGeometry::cutStroke(stroke->Points(), stroke->Erased, stroke->Pen.Width, last, p,
                                                   radius, touched)
                                .size());
            if (touched)
                ++taken;
            else
                kept.push_back(n->Shape);
        }
        const int count = form->Shapes->Count();
        if (k == 0)
            press(p.x(), p.y());
        else
            move(p.x(), p.y());
        for (Unit *u : kept)
            EXPECT_TRUE(form->Shapes->Contains(u));
        EXPECT_EQ(form->Shapes->Count(), count - taken + left);
        if (k == 1 || k == 7) {
            EXPECT_GT(taken, 0) << "the step should have met some ink";
        }
        EXPECT_EQ(form->canvasImage(), fullRepaint());
        last = p;
    }
    release(last.x(), last.y());
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    form->DeleteClick();
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

TEST_F(PenToolsTest, HighlighterStrokeIsAnItemThatUndoTakes)
{
    const QImage before = form->canvasImage().copy();
    form->menuAction("Highlighter")->trigger();
    drag(100, 200, 400, 260, 10);
    ASSERT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->Shapes->Newest()->Kind, 5);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    form->menuAction("Delete")->trigger();
    EXPECT_EQ(form->canvasImage(), before);
}

TEST_F(PenToolsTest, SaveWritesPngForAPngNameAndBmpOtherwise)
{
    drag(100, 200, 400, 260);
    QTemporaryDir tmp;
    const struct {
        const char *name;
        const char *magic;
    } cases[] = {{"shot.png", "\x89PNG"}, {"shot.PNG", "\x89PNG"}, {"shot.bmp", "BM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = tmp.filePath(QString::fromLatin1(c.name));
        dialogs.saveNames = {name};
        form->menuAction("N12")->trigger();
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith(c.magic));
        f.close();
        EXPECT_EQ(plain(QImage(name)), plain(form->composedScreen()));
        QFile::remove(name);
    }
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
}

// The new keys act while the overlay has the keyboard, and a focused text box keeps them.
TEST_F(PenToolsTest, KeysChooseTheToolsOnlyWithoutAFocusedTextBox)
{
    form->setAttribute(Qt::WA_QuitOnClose, false);
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    form->setFocus();
    const auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, k, mods, k == Qt::Key_C ? QString() : QString(QChar(k).toLower()));
        qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, k, mods);
    };
    const struct {
        int key;
        int tool;
    } cases[] = {{Qt::Key_E, ToolEraser}, {Qt::Key_H, ToolHighlighter}, {Qt::Key_L, ToolLaser}};
    for (const auto &c : cases) {
        form->Tool = ToolPen;
        key(c.key);
        EXPECT_EQ(form->Tool, c.tool) << c.key;
    }
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(plain(QGuiApplication::clipboard()->image()), plain(form->composedScreen()));
    EXPECT_EQ(form->lastNotice(), QStringLiteral("屏幕已复制到剪贴板"));

    auto *box = new QLineEdit(form.get());
    box->setGeometry(100, 100, 200, 30);
    box->show();
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    form->Tool = ToolPen;
    QGuiApplication::clipboard()->clear();
    for (const auto &c : cases)
        key(c.key);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form->Tool, ToolPen);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(box->text(), QStringLiteral("ehl"));
}
