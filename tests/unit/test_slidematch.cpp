// The rule that tells whether a new snapshot shows a slide seen before: a table of
// picture pairs that must and must not count as the same slide.
#include "scene/SlideMatch.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A slide as a presentation program draws one: a coloured title bar, lines of dark text
// on a light page, a picture block, and a clock in the top-right corner.
QImage slide(QSize size, QColor title, int variant, const QString &clock = QStringLiteral("09:41"))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(245, 245, 240));
    QPainter p(&img);
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w, h / 8, title);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Sans"), h / 40));
    for (int line = 0; line < 6; ++line)
        p.fillRect(w / 12, h / 4 + line * h / 12, (w / 2) * (3 + (line * 7 + variant * 3) % 5) / 7, h / 60,
                   QColor(40, 40, 40));
    p.fillRect(w * 2 / 3, h / 3 + (variant % 3) * h / 12, w / 4, h / 4, QColor(60, 120, 200));
    p.setPen(Qt::white);
    p.drawText(QRect(w - w / 12, 0, w / 12, h / 30), Qt::AlignCenter, clock);
    return img;
}

} // namespace

TEST(SlideMatch, SameSlideDespiteClockAndCursorButNotAnotherSlide)
{
    const QSize fullHd(1920, 1080), xga(1024, 768);
    const QImage base = slide(fullHd, QColor(180, 40, 40), 0);
    struct Case {
        const char *what;
        std::function<QImage()> other;
        bool same;
    };
    const std::vector<Case> cases = {
        {"equal pictures", [&] { return base.copy(); }, true},
        {"the clock in the corner ticked", [&] { return slide(fullHd, QColor(180, 40, 40), 0, QStringLiteral("10:58")); },
         true},
        {"a one-pixel text cursor blinked on",
         [&] {
             QImage img = base.copy();
             for (int y = 300; y < 330; ++y)
                 img.setPixel(700, y, qRgb(0, 0, 0));
             return img;
         },
         true},
        {"a small tray notification in a corner",
         [&] {
             QImage img = base.copy();
             QPainter(&img).fillRect(1800, 1040, 110, 36, QColor(30, 30, 30));
             return img;
         },
         true},
        {"the next slide: other text and picture, same title colour",
         [&] { return slide(fullHd, QColor(180, 40, 40), 1); }, false},
        {"another slide of another colour", [&] { return slide(fullHd, QColor(40, 90, 180), 2); }, false},
        {"a black screen", [&] {
             QImage img(fullHd, QImage::Format_RGB32);
             img.fill(Qt::black);
             return img;
         },
         false},
        {"a build step: one more line of text",
         [&] {
             QImage img = base.copy();
             QPainter(&img).fillRect(160, 820, 900, 18, QColor(40, 40, 40));
             return img;
         },
         false},
        {"the same slide at another size", [&] { return slide(xga, QColor(180, 40, 40), 0); }, false},
        {"the same slide one pixel narrower", [&] { return slide(QSize(1919, 1080), QColor(180, 40, 40), 0); }, false},
    };
    const SlideSignature a = slideSignature(base);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SlideSignature b = slideSignature(c.other());
        EXPECT_EQ(sameSlide(a, b), c.same) << "cells changed: " << changedCells(a, b);
        EXPECT_EQ(sameSlide(b, a), c.same);
    }
}

// A cell counts as changed only when a channel moves by more than the tolerance: by
// exactly the tolerance it is still the same, one level more and it differs.
TEST(SlideMatch, ACellChangesOnlyBeyondTheTolerance)
{
    const QSize size(640, 400);
    QImage base(size, QImage::Format_RGB32);
    base.fill(qRgb(100, 100, 100));
    const SlideSignature a = slideSignature(base);
    const int cells = int(a.cells.size() / 3);
    struct Case {
        const char *what;
        int red, green, blue;
        int changed;
    };
    const Case cases[] = {
        {"red up by the tolerance", 100 + kSlideCellTolerance, 100, 100, 0},
        {"green down by the tolerance", 100, 100 - kSlideCellTolerance, 100, 0},
        {"blue up by the tolerance", 100, 100, 100 + kSlideCellTolerance, 0},
        {"all channels by the tolerance", 100 + kSlideCellTolerance, 100 - kSlideCellTolerance,
         100 + kSlideCellTolerance, 0},
        {"red up by one more", 101 + kSlideCellTolerance, 100, 100, cells},
        {"green down by one more", 100, 99 - kSlideCellTolerance, 100, cells},
        {"blue up by one more", 100, 100, 101 + kSlideCellTolerance, cells},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage other(size, QImage::Format_RGB32);
        other.fill(qRgb(c.red, c.green, c.blue));
        const SlideSignature b = slideSignature(other);
        EXPECT_EQ(changedCells(a, b), c.changed);
        EXPECT_EQ(changedCells(b, a), c.changed);
        EXPECT_EQ(sameSlide(a, b), c.changed == 0);
    }
}

TEST(SlideMatch, TheSignatureIsSmallAndEdgeCasesAreSafe)
{
    for (const QSize size : {QSize(7680, 4320), QSize(1920, 1080), QSize(1080, 1920), QSize(3, 2), QSize(5000, 1)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::gray);
        const SlideSignature s = slideSignature(img);
        EXPECT_FALSE(s.isNull());
        EXPECT_LE(s.bytes(), 64u * 1024u);
        EXPECT_TRUE(sameSlide(s, slideSignature(img.copy())));
    }
    // Two plain slides of about the same brightness but another colour are two slides.
    QImage amber(1280, 800, QImage::Format_RGB32), green(1280, 800, QImage::Format_RGB32);
    amber.fill(QColor::fromHsv(47, 160, 200));
    green.fill(QColor::fromHsv(94, 160, 200));
    EXPECT_FALSE(sameSlide(slideSignature(amber), slideSignature(green)));
    // No picture matches nothing, not even another missing picture.
    EXPECT_TRUE(slideSignature(QImage()).isNull());
    EXPECT_FALSE(sameSlide(slideSignature(QImage()), slideSignature(QImage())));
}
