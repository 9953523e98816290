// The icon art and the About picture: present for every menu item, distinct, readable
// at 32 pixels on a light menu, and drawn anew, not scaled up, at twice the size.
#include "app/MenuTable.h"
#include "resources/Icons.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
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

// Pixels where two pictures of one size differ by more than rounding, in any channel.
int clearlyDifferentPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            n += d > 40;
        }
    return n;
}

TEST(Icons, LargeSizeIsDrawnNotScaledUp)
{
    // The 64-pixel picture is drawn at its size: its edges are sharper than any
    // upscale of the 32-pixel one, blocky (nearest neighbour) or blurred (smooth), so
    // many of its pixels differ clearly from both.
    for (const auto &[list, index] : Icons::drawnIcons()) {
        SCOPED_TRACE(key(list, index));
        const QImage big = Icons::imageListPicture(list, index, 64);
        ASSERT_EQ(big.size(), QSize(64, 64));
        const QImage small = Icons::imageListPicture(list, index, 32);
        for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
            const QImage scaled = small.scaled(64, 64, Qt::IgnoreAspectRatio, mode);
            const int differing = clearlyDifferentPixels(big, scaled);
            const bool smooth = mode == Qt::SmoothTransformation;
            // Thick straight strokes on whole pixels look alike blocky, so fewer differ there.
            EXPECT_GE(differing, smooth ? 100 : 16) << (smooth ? "smooth" : "nearest-neighbour") << " upscale";
        }
        const QIcon icon = Icons::imageListIcon(list, index);
        EXPECT_EQ(icon.availableSizes().size(), 2);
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
