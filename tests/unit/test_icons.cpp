// The icon set and the About picture: present for every menu item, distinct, readable
// at 32 pixels on a light menu, drawn anew at twice the size, looking as their reference
// renderings do, and shared by the menu and the toolbar.
#include "app/MenuTable.h"
#include "app/Toolbar.h"
#include "resources/Icons.h"

#include <QPainter>
#include <cstring>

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

// Pixels of the picture that differ clearly from its reference rendering. A few may
// differ where a new rasteriser rounds an edge otherwise; a changed drawing moves many.
int differingFromReference(const QImage &img, const QString &name)
{
    const QImage reference(QStringLiteral(":/reference/%1.png").arg(name));
    if (reference.isNull() || reference.size() != img.size())
        return img.width() * img.height();
    return clearlyDifferentPixels(img, reference);
}

TEST(Icons, LookAsTheirReferenceRenderingsAtThirtyTwoPixels)
{
    for (const auto &[list, index] : Icons::drawnIcons()) {
        const QString name = Icons::imageListArt(list, index);
        SCOPED_TRACE(key(list, index) + " " + name.toStdString());
        EXPECT_LE(differingFromReference(Icons::imageListPicture(list, index, 32), name), 6);
    }
    EXPECT_LE(differingFromReference(Icons::aboutPicture(), QStringLiteral("about-picture")), 10);
    EXPECT_TRUE(Icons::picture(QStringLiteral("no-such-art"), 32).isNull());
}

// A toolbar icon as the toolbar draws it, on a transparent square.
QImage toolbarPicture(const ToolbarEntry &entry, int size, bool mirrored = false)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    drawToolbarIcon(p, QRectF(0, 0, size, size), entry.icon, entry.colour, mirrored);
    return img;
}

const MenuEntry *menuEntry(const char *name)
{
    for (std::size_t i = 0; i < kMenuTableSize; ++i)
        if (std::strcmp(kMenuTable[i].name, name) == 0)
            return &kMenuTable[i];
    return nullptr;
}

TEST(Icons, TheToolbarShowsTheMenusPictureOfTheCommandItTriggers)
{
    std::map<QByteArray, std::string> seen;
    int shared = 0;
    for (std::size_t i = 0; i < kToolbarTableSize; ++i) {
        const ToolbarEntry &entry = kToolbarTable[i];
        SCOPED_TRACE(entry.name);
        const QImage drawn = toolbarPicture(entry, 30);
        const MenuEntry *item = entry.menuItem ? menuEntry(entry.menuItem) : nullptr;
        if (entry.menuItem) {
            ASSERT_NE(item, nullptr) << entry.menuItem;
        }
        if (item && item->imageList != 0) {
            EXPECT_TRUE(drawn == Icons::imageListPicture(item->imageList, item->imageIndex, 30))
                << "not the picture of menu item " << entry.menuItem;
            ++shared;
        } else {
            // The toolbar's own pictures (compared with their references below) and the swatches.
            EXPECT_GE(inkPixels(drawn), 20);
        }
        const QByteArray bytes(reinterpret_cast<const char *>(drawn.constBits()), int(drawn.sizeInBytes()));
        const auto [it, fresh] = seen.emplace(bytes, entry.name);
        EXPECT_TRUE(fresh) << "same picture as " << it->second;
    }
    EXPECT_GE(shared, 8);
    for (const auto &[icon, art] : {std::pair{ToolbarIcon::Eraser, "eraser"}, {ToolbarIcon::Highlighter, "highlighter"},
                                   {ToolbarIcon::PrevPage, "page-previous"}, {ToolbarIcon::NextPage, "page-next"},
                                   {ToolbarIcon::DesktopMode, "desktop-mode"}, {ToolbarIcon::Menu, "menu"},
                                   {ToolbarIcon::Collapse, "collapse"}}) {
        SCOPED_TRACE(art);
        const ToolbarEntry entry{"", "", icon, nullptr};
        EXPECT_LE(differingFromReference(toolbarPicture(entry, 32), QString::fromLatin1(art)), 6);
    }
    // Redo is undo's arrow turned the other way, and the collapse chevron turns with the side.
    const QImage undo = toolbarPicture({"", "", ToolbarIcon::Undo, nullptr}, 32);
    // (Edges fall on other sub-pixel positions when mirrored, so a few pixels may differ.)
    const QImage redo = toolbarPicture({"", "", ToolbarIcon::Redo, nullptr}, 32);
    EXPECT_LE(clearlyDifferentPixels(redo, undo.mirrored(true, false)), 6);
    EXPECT_GE(clearlyDifferentPixels(redo, undo), 100);
    const QImage collapse = toolbarPicture({"", "", ToolbarIcon::Collapse, nullptr}, 32);
    const QImage turned = toolbarPicture({"", "", ToolbarIcon::Collapse, nullptr}, 32, true);
    EXPECT_LE(clearlyDifferentPixels(turned, collapse.mirrored(true, false)), 6);
    EXPECT_GE(clearlyDifferentPixels(turned, collapse), 40);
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
