// The icon art and the About picture: present for every menu item, distinct, readable
// at 32 pixels on a light menu, and sharp at twice the size.
#include "app/MenuTable.h"
#include "resources/Icons.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

std::string key(int list, int index) { return std::to_string(list) + "/" + std::to_string(index); }

// Opaque pixels dark enough to stand out on a light grey menu.
int inkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            if (c.alpha() > 200 && qGray(c.rgb()) < 170)
                ++n;
        }
    return n;
}

QRect opaqueBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128)
                r |= QRect(x, y, 1, 1);
    return r;
}

TEST(Icons, EveryMenuIconHasArtAndNothingElseDoes)
{
    std::set<std::string> used;
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        if (e.imageIndex < 0)
            continue;
        used.insert(key(e.imageList, e.imageIndex));
        EXPECT_FALSE(Icons::imageListIcon(e.imageList, e.imageIndex).isNull()) << e.name;
    }
    std::set<std::string> drawn;
    for (const auto &[list, index] : Icons::drawnIcons())
        drawn.insert(key(list, index));
    EXPECT_EQ(drawn, used);
    EXPECT_TRUE(Icons::imageListIcon(2, 3).isNull());
    EXPECT_TRUE(Icons::imageListPicture(4, 1, 32).isNull());
}

TEST(Icons, ReadableAtThirtyTwoPixelsAndAllDifferent)
{
    std::map<QByteArray, std::string> seen;
    for (const auto &[list, index] : Icons::drawnIcons()) {
        SCOPED_TRACE(key(list, index));
        const QImage small = Icons::imageListPicture(list, index, 32);
        ASSERT_EQ(small.size(), QSize(32, 32));
        // Fills most of its square, with enough dark ink to read on a light menu.
        const QRect bounds = opaqueBounds(small);
        EXPECT_GE(std::max(bounds.width(), bounds.height()), 24);
        EXPECT_GE(inkPixels(small), 20);
        // Transparent corners: the menu's own colour shows around the art.
        EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0);
        const QByteArray bytes(reinterpret_cast<const char *>(small.constBits()), int(small.sizeInBytes()));
        const auto [it, fresh] = seen.emplace(bytes, key(list, index));
        EXPECT_TRUE(fresh) << "same picture as " << it->second;
    }
}

TEST(Icons, LargeSizeIsDrawnNotScaledUp)
{
    // The 64-pixel picture carries detail a scaled-up 32-pixel one cannot: its
    // 2x2 blocks are not all of one colour.
    for (const auto &[list, index] : Icons::drawnIcons()) {
        const QImage big = Icons::imageListPicture(list, index, 64);
        ASSERT_EQ(big.size(), QSize(64, 64));
        const QImage scaled = Icons::imageListPicture(list, index, 32).scaled(64, 64);
        EXPECT_NE(big, scaled) << key(list, index);
        const QIcon icon = Icons::imageListIcon(list, index);
        EXPECT_EQ(icon.availableSizes().size(), 2) << key(list, index);
    }
}

TEST(Icons, AboutPictureIsSixtyByEightyFive)
{
    const QImage picture = Icons::aboutPicture();
    EXPECT_EQ(picture.size(), QSize(60, 85));
    EXPECT_FALSE(picture.hasAlphaChannel());
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);

    const QImage sharp = Icons::aboutPicture(2.0);
    EXPECT_EQ(sharp.size(), QSize(120, 170));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(60, 85));
}

} // namespace
