// The spotlight, the loupe and the curtain: painting, following the pointer, sizes.
#include "PresentationAids.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <vector>
#include <cmath>

PointerAid::PointerAid(QWidget *overlay) : QWidget(overlay)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(overlay->rect());
    m_centre = overlay->mapFromGlobal(QCursor::pos());
    overlay->installEventFilter(this);
}

void PointerAid::follow(const QPoint &at)
{
    if (at == m_centre)
        return;
    const QPoint from = m_centre;
    m_centre = at;
    centreMoved(from);
}

bool PointerAid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        follow(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::TabletMove:
    case QEvent::TabletPress:
        follow(static_cast<QTabletEvent *>(event)->position().toPoint());
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (!touch->points().isEmpty())
            follow(touch->points().first().position().toPoint());
        break;
    }
    case QEvent::Resize:
        setGeometry(static_cast<QWidget *>(watched)->rect());
        break;
    case QEvent::Wheel: {
        const int steps = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        if (steps != 0)
            grow(steps);
        return true; // the wheel belongs to the aid while it is on
    }
    case QEvent::ShortcutOverride: {
        // The aid's own keys are its own while it is on, even where the menu gives them
        // to a command ([ and ] turn a board's pages otherwise).
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || isGrowKey(key) || isShrinkKey(key)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            emit endRequested();
            return true;
        }
        if (isGrowKey(key) || isShrinkKey(key)) {
            grow(isGrowKey(key) ? 1 : -1);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- spotlight ----

Spotlight::Spotlight(QWidget *overlay) : PointerAid(overlay)
{
    setObjectName(QStringLiteral("Spotlight"));
    show();
    raise();
}

void Spotlight::setRadius(int r)
{
    r = std::clamp(r, kMinRadius, kMaxRadius);
    if (r == m_radius)
        return;
    const QRect before = areaAround(m_centre);
    m_radius = r;
    update(before | areaAround(m_centre));
}

QRect Spotlight::areaAround(const QPoint &c) const
{
    return QRect(c.x() - m_radius - 2, c.y() - m_radius - 2, 2 * m_radius + 5, 2 * m_radius + 5);
}

void Spotlight::centreMoved(const QPoint &from)
{
    // Only the spot's old and new places change; the dark elsewhere stays as it is.
    update(areaAround(from) | areaAround(m_centre));
}

void Spotlight::paintEvent(QPaintEvent *event)
{
    // Outside the spot's square the dark is a plain fill; the square itself is a picture
    // of the dark with its round hole, made once per size, so a move never rasterises
    // the circle again.
    const QRect square = areaAround(m_centre);
    if (m_hole.isNull() || m_hole.size() != square.size()) {
        m_hole = QImage(square.size(), QImage::Format_ARGB32_Premultiplied);
        m_hole.fill(QColor(0, 0, 0, kDarkAlpha));
        QPainter hp(&m_hole);
        hp.setRenderHint(QPainter::Antialiasing);
        hp.setCompositionMode(QPainter::CompositionMode_Source);
        hp.setPen(Qt::NoPen);
        hp.setBrush(Qt::transparent);
        hp.drawEllipse(QPointF(m_centre - square.topLeft()), m_radius, m_radius);
    }
    QPainter p(this);
    const QColor dark(0, 0, 0, kDarkAlpha);
    for (const QRect &r : event->region() - QRegion(square))
        p.fillRect(r, dark);
    p.setClipRegion(event->region() & QRegion(square));
    p.drawImage(square.topLeft(), m_hole);
}

// ---- loupe ----

Loupe::Loupe(QWidget *overlay, std::function<const QImage &()> page) : PointerAid(overlay), m_page(std::move(page))
{
    setObjectName(QStringLiteral("Loupe"));
    show();
    raise();
}

void Loupe::setZoom(double z)
{
    z = std::clamp(z, kMinZoom, kMaxZoom);
    if (z == m_zoom)
        return;
    m_zoom = z;
    update(areaAround(m_centre));
}

QRect Loupe::areaAround(const QPoint &c) const
{
    const int r = kDiameter / 2;
    return QRect(c.x() - r - 3, c.y() - r - 3, kDiameter + 7, kDiameter + 7);
}

void Loupe::centreMoved(const QPoint &from) { update(areaAround(from) | areaAround(m_centre)); }

QImage Loupe::view() const
{
    const QImage &page = m_page();
    const qreal ratio = page.devicePixelRatio();
    const int side = int(std::lround(kDiameter * ratio));
    // Transparent outside the round glass, so painting it needs no clip path.
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // The page's device pixel under the pointer lands on the view's centre pixel, each
    // page pixel covering zoom × zoom view pixels. Every row maps its columns alike, so
    // the mapping is worked out once.
    const QPointF centre = QPointF(m_centre) * ratio;
    std::vector<int> columns(static_cast<size_t>(side));
    for (int x = 0; x < side; ++x)
        columns[size_t(x)] = int(std::floor(centre.x() + (x - side / 2) / m_zoom));
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y) {
        const int sy = int(std::floor(centre.y() + (y - side / 2) / m_zoom));
        const double dy = y + 0.5 - r;
        const int half = int(std::sqrt(std::max(0.0, r * r - dy * dy)));
        const int from = std::max(0, side / 2 - half), to = std::min(side, side / 2 + half + 1);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (sy < 0 || sy >= page.height()) {
            std::fill(dst + from, dst + to, qRgb(0, 0, 0));
            continue;
        }
        const auto *src = reinterpret_cast<const QRgb *>(page.constScanLine(sy));
        for (int x = from; x < to; ++x) {
            const int sx = columns[size_t(x)];
            dst[x] = sx >= 0 && sx < page.width() ? (src[sx] | 0xFF000000u) : qRgb(0, 0, 0);
        }
    }
    out.setDevicePixelRatio(ratio);
    return out;
}

void Loupe::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int r = kDiameter / 2;
    const QRectF target(m_centre.x() - r, m_centre.y() - r, kDiameter, kDiameter);
    p.drawImage(target.topLeft(), view());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.drawEllipse(target);
}

// ---- curtain ----

Curtain::Curtain(QWidget *overlay, const QColor &colour) : QWidget(overlay), m_colour(colour)
{
    setObjectName(QStringLiteral("Curtain"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(overlay->rect());
    overlay->installEventFilter(this);
    show();
    raise();
}

bool Curtain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit endRequested();
        return true;
    }
    return false;
}

void Curtain::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), m_colour);
    // A grip in the middle of each side says where the curtain can be taken.
    const QColor grip = m_colour.lightness() < 128 ? QColor(110, 110, 110) : QColor(150, 150, 150);
    const int w = width(), h = height(), len = 80, t = 8;
    p.fillRect(QRect(w / 2 - len / 2, 6, len, t), grip);
    p.fillRect(QRect(w / 2 - len / 2, h - 6 - t, len, t), grip);
    p.fillRect(QRect(6, h / 2 - len / 2, t, len), grip);
    p.fillRect(QRect(w - 6 - t, h / 2 - len / 2, t, len), grip);
}

void Curtain::mousePressEvent(QMouseEvent *event)
{
    // The right button opens the command menu on the overlay beneath, as anywhere else.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_edge = {};
    if (at.y() < kGrip)
        m_edge |= Qt::TopEdge;
    else if (at.y() >= height() - kGrip)
        m_edge |= Qt::BottomEdge;
    if (at.x() < kGrip)
        m_edge |= Qt::LeftEdge;
    else if (at.x() >= width() - kGrip)
        m_edge |= Qt::RightEdge;
    m_start = geometry();
    m_grabbed = mapToParent(at);
    event->accept();
}

void Curtain::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_edge || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint d = mapToParent(event->position().toPoint()) - m_grabbed;
    QRect r = m_start;
    // Never smaller than a grip, so an uncovered curtain can still be taken back.
    if (m_edge & Qt::TopEdge)
        r.setTop(std::min(m_start.top() + d.y(), r.bottom() - kGrip));
    if (m_edge & Qt::BottomEdge)
        r.setBottom(std::max(m_start.bottom() + d.y(), r.top() + kGrip));
    if (m_edge & Qt::LeftEdge)
        r.setLeft(std::min(m_start.left() + d.x(), r.right() - kGrip));
    if (m_edge & Qt::RightEdge)
        r.setRight(std::max(m_start.right() + d.x(), r.left() + kGrip));
    if (QWidget *overlay = parentWidget())
        r = r.intersected(overlay->rect());
    setGeometry(r);
    update();
    event->accept();
}

void Curtain::mouseReleaseEvent(QMouseEvent *event)
{
    m_edge = {};
    event->accept();
}
