// The icon set's index: which SVG file of the resource (resources/icons) each image list
// index shows; the drawing of that art, and the icon engine that draws it for the menu.
#include "Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// Image list 2 holds the top-level and the class-management pictures, list 4 the pen
// types and help, list 5 the commands the program adds; only the indices the menu
// names have art.
const std::map<std::pair<int, int>, const char *> &artTable()
{
    // Built on the first call and kept until the program ends. The map sorts its keys by list and
    // then by index, and drawnIcons() takes its order from that.
    static const std::map<std::pair<int, int>, const char *> table = {
        {{2, 1}, "classroom"},       {{2, 4}, "play-list"},      {{2, 6}, "exit"},
        {{2, 7}, "save"},            {{2, 8}, "board-white"},    {{2, 9}, "board-black"},
        {{2, 10}, "clear"},          {{2, 14}, "move"},          {{2, 21}, "palette"},
        {{2, 22}, "undo"},           {{2, 31}, "text-box"},      {{2, 33}, "pen-type"},
        {{2, 34}, "key-point"},      {{2, 35}, "width-normal"},  {{2, 36}, "width-large"},
        {{2, 40}, "roll-call"},      {{2, 42}, "width-largest"}, {{2, 48}, "width-small"},
        {{2, 49}, "width-smallest"}, {{2, 56}, "play-file"},     {{2, 57}, "help"},
        {{2, 58}, "capture"},        {{4, 0}, "curve"},          {{4, 2}, "closed-line"},
        {{4, 4}, "rectangle"},       {{4, 5}, "straight-line"},  {{4, 6}, "ellipse"},
        {{4, 7}, "arrow"},           {{4, 9}, "instructions"},   {{4, 10}, "about"},
        // List 5: the pictures of the commands the program adds ("更多", the timer).
        {{5, 0}, "redo"},            {{5, 1}, "eraser"},         {{5, 2}, "highlighter"},
        {{5, 3}, "laser"},           {{5, 4}, "copy-screen"},    {{5, 5}, "page-previous"},
        {{5, 6}, "page-next"},       {{5, 7}, "desktop-mode"},   {{5, 8}, "switch-screen"},
        {{5, 9}, "toolbar"},         {{5, 10}, "spotlight"},     {{5, 11}, "curtain"},
        {{5, 12}, "magnifier"},      {{5, 13}, "ink-to-shape"},  {{5, 14}, "timer"},
        {{5, 15}, "board-page-new"}, {{5, 16}, "board-page-previous"}, {{5, 17}, "board-page-next"},
        {{5, 18}, "export-lesson"},  {{5, 19}, "brush-tip"},
        {{5, 20}, "multi-writer"},
    };
    return table;
}

// Each file is parsed once, when it is first drawn, and kept: the toolbar repaints its
// buttons often. Only the window's thread draws icons.
QSvgRenderer *renderer(const QString &name)
{
    // The map owns the renderers, so callers borrow the pointer and must not delete it. Later
    // insertions leave earlier pointers good.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(name);
    if (it == renderers.end()) {
        auto r = std::make_unique<QSvgRenderer>(QStringLiteral(":/icons/%1.svg").arg(name));
        // A file that is missing or does not parse is stored as null, so the name is not tried
        // again at each repaint and callers must test for null.
        if (!r->isValid())
            r.reset();
        it = renderers.emplace(name, std::move(r)).first;
    }
    return it->second.get();
}

// Turns one art name into pixmaps on demand. Mode and state are ignored throughout, so a disabled
// or checked icon gets the same picture as a normal one.
class ArtIconEngine : public QIconEngine {
public:
    explicit ArtIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device counts as ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // paint() and pixmap() both end here. The art is square, so the shorter side decides: 32x24 at
    // scale 2 gives a picture of 48x48 device pixels. A scale below 1 counts as 1.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        const int side = qRound(std::min(size.width(), size.height()) * std::max<qreal>(1.0, scale));
        auto it = m_cache.find(side);
        if (it == m_cache.end())
            it = m_cache.emplace(side, QPixmap::fromImage(Icons::picture(m_name, side))).first;
        // The ratio is set on a copy, since one cached picture may serve several ratios: 32 at
        // scale 2 and 64 at scale 1 both use the entry for 64.
        QPixmap pm = it->second;
        pm.setDevicePixelRatio(std::max<qreal>(1.0, scale));
        return pm;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(32, 32), QSize(64, 64)}; }
    // The copy starts with an empty cache, but the parsed file is shared through renderer().
    QIconEngine *clone() const override { return new ArtIconEngine(m_name); }
    QString key() const override { return QStringLiteral("quorvel-art"); }

private:
    QString m_name;
    // Keyed by side in device pixels; entries stay as long as the engine does.
    std::map<int, QPixmap> m_cache;
};

} // namespace

namespace Icons {

QString imageListArt(int list, int index)
{
    const auto it = artTable().find({list, index});
    // The empty string is what imageListPicture() and imageListIcon() test for to return a null
    // result.
    return it == artTable().end() ? QString() : QString::fromLatin1(it->second);
}

QImage picture(const QString &name, int size)
{
    QSvgRenderer *r = renderer(name);
    if (!r || size <= 0)
        return {};
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the art is blended in.
    img.fill(Qt::transparent);
    QPainter p(&img);
    r->render(&p);
    return img;
}

bool paint(QPainter &painter, const QRectF &area, const QString &name, bool mirrored)
{
    // Looked up before the painter is touched, so a false return leaves its state as it was.
    QSvgRenderer *r = renderer(name);
    if (!r)
        return false;
    painter.save();
    // Flips about the centre of the area, so the art stays inside it: with the centre at x = 50, a
    // point at 40 lands on 60.
    if (mirrored) {
        painter.translate(area.center());
        painter.scale(-1, 1);
        painter.translate(-area.center());
    }
    r->render(&painter, area);
    painter.restore();
    return true;
}

QImage imageListPicture(int list, int index, int size)
{
    const QString name = imageListArt(list, index);
    return name.isEmpty() ? QImage() : picture(name, size);
}

QIcon imageListIcon(int list, int index)
{
    const QString name = imageListArt(list, index);
    // The QIcon takes ownership of the engine.
    return name.isEmpty() ? QIcon() : QIcon(new ArtIconEngine(name));
}

std::vector<std::pair<int, int>> drawnIcons()
{
    std::vector<std::pair<int, int>> out;
    for (const auto &entry : artTable())
        out.push_back(entry.first);
    return out;
}

QImage aboutPicture(qreal devicePixelRatio)
{
    // A ratio of zero or less counts as 1. At 1.5 the image is 90x128 device pixels, 127.5 being
    // rounded up.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage img(QSize(qRound(60 * ratio), qRound(85 * ratio)), QImage::Format_RGB32);
    // Set before the painter opens, so that the 60x85 rectangle below is in logical pixels and
    // fills the image at any ratio.
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    // Without the art the result is a plain white picture, not a null one.
    if (QSvgRenderer *r = renderer(QStringLiteral("about-picture"))) {
        QPainter p(&img);
        r->render(&p, QRectF(0, 0, 60, 85));
    }
    return img;
}

} // namespace Icons
