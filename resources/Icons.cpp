// The menu icons and the About picture, drawn with QPainter. Every icon is drawn on a
// 64-unit square with the same ink, stroke width and accent colours, then rendered
// at 32 and 64 pixels so the menu picks the sharp one for the screen.
#include "Icons.h"

#include <QIconEngine>
#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <map>

namespace {

// Turns a (list, index) pair into a picture by looking up a drawing function in one table and
// running it through a painter scaled to the requested size. imageListIcon hands out an icon whose
// engine remembers just the pair; the drawing happens when a pixmap is asked for, and the engine
// keeps the result by its side in pixels. The drawing functions pass nothing to one another but
// the painter, and later shapes cover earlier ones, so the order of calls inside them is the
// stacking order. aboutPicture stays outside the table and paints in its own coordinates with the
// same colours and helpers.
const QColor kInk(0x26, 0x32, 0x40);
const QColor kBlue(0x2f, 0x6f, 0xd6);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kOrange(0xe8, 0x91, 0x2d);
const QColor kYellow(0xf4, 0xc4, 0x30);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kBoard(0x24, 0x4a, 0x3a);
const QColor kWood(0xb0, 0x7a, 0x45);

constexpr qreal kStroke = 4.0;

// Round caps and joins reach half the width beyond the given points, so shapes need that much
// margin inside the square. The ellipse tool's outline, 6 wide on a box from x 6 to 58, covers x 3
// to 61.
QPen inkPen(const QColor &c = kInk, qreal w = kStroke)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled triangle pointing along the direction from `from` to `tip`.
void arrowHead(QPainter &p, QPointF from, QPointF tip, qreal length, qreal halfWidth, const QColor &c)
{
    const qreal dx = tip.x() - from.x(), dy = tip.y() - from.y();
    const qreal len = std::hypot(dx, dy);
    // The two points must differ, since their distance is the divisor. Apart from that, `from`
    // gives only the direction and need not be where the shaft starts.
    const qreal ux = dx / len, uy = dy / len;
    const QPointF base(tip.x() - ux * length, tip.y() - uy * length);
    // The unit direction turned by 90 degrees and stretched to half the head's width. From (32,
    // 32) to (32, 4) with length 12 and half width 9, the direction is (0, -1), the base (32, 16)
    // and the corners (41, 16) and (23, 16).
    const QPointF n(-uy * halfWidth, ux * halfWidth);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({tip, base + n, base - n}));
}

// The left edge lies 0.8 of the half size from `centre` and the tip a full half size, so the
// balance point falls left of it. At size 14 around x 47 the triangle runs from 41.4 to 54 and
// balances at 45.6, close to the middle of the disc at 46 behind it.
void playTriangle(QPainter &p, QPointF centre, qreal size, const QColor &c)
{
    const qreal h = size / 2;
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(centre.x() - h * 0.8, centre.y() - h), QPointF(centre.x() - h * 0.8, centre.y() + h),
                             QPointF(centre.x() + h, centre.y())}));
}

// A pen lying from the lower left (its tip) to the upper right.
void pencil(QPainter &p, QPointF tip, qreal length, qreal width, const QColor &body)
{
    // Saving also keeps the caller's pen and brush, so a caller may go on drawing after this
    // without setting its transform again.
    p.save();
    // Moving before rotating makes the tip the pivot. From here x runs along the pencil, 0 at the
    // tip and `length` at the eraser, and y runs across it.
    p.translate(tip);
    p.rotate(-45);
    const qreal w = width / 2;
    const qreal point = width * 1.3;
    // body
    p.setPen(inkPen(kInk, 3));
    p.setBrush(body);
    // Fills what the point and the eraser leave. With length 56 and width 13 the point ends at
    // 16.9 and the eraser starts at 45.6, so the body is 28.7 long. The length must exceed 2.1
    // times the width for any body to remain.
    p.drawRect(QRectF(point, -w, length - point - width * 0.8, width));
    // eraser cap
    p.setBrush(QColor(0xf0, 0xa0, 0xa8));
    p.drawRoundedRect(QRectF(length - width * 0.8, -w, width * 0.8, width), 2, 2);
    // sharpened wood and the lead
    p.setBrush(QColor(0xf3, 0xd9, 0xae));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(point, -w), QPointF(point, w)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The same triangle as the wood at 0.4 of its size, so the lead's sides lie along the wood's.
    // It has no outline, which would widen it past them.
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(point * 0.4, -w * 0.4), QPointF(point * 0.4, w * 0.4)}));
    p.restore();
}

// ---- image list 2 ----

void penWidth(QPainter &p, qreal thickness)
{
    // A stroke of the width the item sets, with a ghost of the thickest for scale.
    p.setPen(QPen(QColor(0xd8, 0xdd, 0xe4), 20, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    // Thickness is in units of the 64-unit square, so 8 comes out as 4 pixels in a 32-pixel icon.
    // The ghost is 20 wide, so a thickness of 20 covers it.
    p.setPen(QPen(kInk, thickness, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
}

void clearScreen(QPainter &p)
{
    // An eraser sweeping a smudge away.
    p.setPen(QPen(QColor(0x9a, 0xa5, 0xb1), 3, Qt::DashLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 55), QPointF(36, 55));
    p.save();
    // The eraser's coordinates are relative to this point, which is also the pivot of the
    // rotation. Its two parts meet at x -4, so moving one edge means moving the other.
    p.translate(36, 34);
    p.rotate(-40);
    p.setPen(inkPen());
    p.setBrush(QColor(0xf0, 0x8c, 0x9a));
    p.drawRoundedRect(QRectF(-4, -13, 28, 26), 4, 4);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(-22, -13, 18, 26), 4, 4);
    p.restore();
}

void palette(QPainter &p)
{
    QPainterPath body;
    body.addEllipse(QRectF(6, 10, 52, 44));
    QPainterPath thumb;
    thumb.addEllipse(QRectF(34, 34, 12, 10));
    p.setPen(inkPen());
    p.setBrush(QColor(0xf6, 0xe7, 0xc8));
    // Subtracting leaves a real hole that shows the transparent ground and gets its own outline.
    // An ellipse painted on top would be an opaque patch.
    p.drawPath(body.subtracted(thumb));
    const QColor dots[] = {kRed, kYellow, kGreen, kBlue};
    const QPointF at[] = {{19, 24}, {31, 18}, {44, 22}, {18, 39}};
    p.setPen(Qt::NoPen);
    // The colours and positions are read in parallel, so this bound has to match the length of
    // both arrays.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 5.5, 5.5);
    }
}

void penType(QPainter &p)
{
    p.setPen(inkPen(kBlue, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath squiggle(QPointF(6, 58));
    squiggle.cubicTo(QPointF(14, 46), QPointF(22, 62), QPointF(30, 52));
    p.drawPath(squiggle);
    pencil(p, QPointF(12, 52), 56, 13, kYellow);
}

void textBox(QPainter &p)
{
    p.setPen(QPen(kInk, 2.5, Qt::DashLine, Qt::RoundCap));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 8, 52, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(16, 16, 32, 8));  // bar of the T
    p.drawRect(QRectF(27.5, 16, 9, 32)); // stem
}

void board(QPainter &p, const QColor &surface, const QColor &chalk)
{
    p.setPen(inkPen(kWood, 4));
    // The legs start at y 46, the board's lower edge, and are drawn first so the frame covers
    // their tops.
    p.drawLine(QPointF(20, 46), QPointF(12, 60));
    p.drawLine(QPointF(44, 46), QPointF(52, 60));
    p.setPen(inkPen(kWood, 5));
    p.setBrush(surface);
    p.drawRect(QRectF(5, 8, 54, 38));
    p.setPen(inkPen(chalk, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath s(QPointF(13, 34));
    s.cubicTo(QPointF(20, 18), QPointF(26, 38), QPointF(33, 24));
    p.drawPath(s);
    p.drawLine(QPointF(38, 20), QPointF(51, 20));
    p.drawLine(QPointF(38, 30), QPointF(48, 30));
}

void capture(QPainter &p)
{
    // A framed region under a magnifying glass.
    p.setPen(QPen(kInk, 2.5, Qt::DashLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 4, 40, 34));
    p.setPen(inkPen(kInk, 7));
    // The handle starts about 14.1 units from the lens centre, just inside its radius of 15, so
    // the filled lens drawn next hides the joint.
    p.drawLine(QPointF(40, 40), QPointF(57, 57));
    p.setPen(inkPen());
    p.setBrush(QColor(0xcf, 0xe3, 0xfa));
    p.drawEllipse(QPointF(30, 30), 15, 15);
    p.setPen(inkPen(kPaper, 3));
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: this glint runs
    // from 100 to 170 degrees, at the upper left.
    p.drawArc(QRectF(21, 21, 18, 18), 100 * 16, 70 * 16);
}

void save(QPainter &p)
{
    p.setPen(inkPen());
    p.setBrush(kBlue);
    QPainterPath disk;
    disk.moveTo(8, 10);
    disk.lineTo(48, 10);
    disk.lineTo(56, 18);
    disk.lineTo(56, 54);
    disk.lineTo(8, 54);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    p.drawRect(QRectF(18, 10, 26, 15)); // shutter
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(35, 13, 5, 9));
    p.setPen(inkPen(kInk, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(15, 33, 34, 21)); // label
    p.drawLine(QPointF(20, 41), QPointF(44, 41));
    p.drawLine(QPointF(20, 47), QPointF(38, 47));
}

// Body and head grow with `scale` from the head's centre, but the outline stays 3 wide. The
// shoulder curve only approaches its control points: at scale 1 they sit 12 below the centre, yet
// the curve peaks at 16.5, which leaves a neck gap below the head of radius 8.
void person(QPainter &p, QPointF head, qreal scale, const QColor &c)
{
    p.setPen(inkPen(kInk, 3));
    p.setBrush(c);
    QPainterPath shoulders;
    shoulders.moveTo(head.x() - 13 * scale, head.y() + 30 * scale);
    shoulders.cubicTo(QPointF(head.x() - 13 * scale, head.y() + 12 * scale),
                      QPointF(head.x() + 13 * scale, head.y() + 12 * scale),
                      QPointF(head.x() + 13 * scale, head.y() + 30 * scale));
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(QColor(0xf6, 0xd5, 0xb5));
    p.drawEllipse(head, 8 * scale, 8 * scale);
}

void classroom(QPainter &p)
{
    person(p, QPointF(16, 26), 0.8, kGreen);
    person(p, QPointF(48, 26), 0.8, kOrange);
    // The front figure comes last so that it overlaps the two smaller ones behind it.
    person(p, QPointF(32, 24), 1.0, kBlue);
}

void keyPoint(QPainter &p)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? 11.5 : 27;
        // Ten points 36 degrees apart alternate between the outer and inner radius. Since y grows
        // downwards, starting at minus 90 degrees puts the first tip on top: i = 0 gives (32, 7)
        // and i = 1 about (38.8, 24.7). The lower tips reach only y 55.8, so a centre at 34 rather
        // than 32 keeps the star near the middle.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(32 + r * std::cos(a), 34 + r * std::sin(a));
    }
    p.setPen(inkPen(kInk, 3));
    p.setBrush(kYellow);
    p.drawPolygon(star);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(29.5, 24, 5, 12), 2, 2);
    p.drawEllipse(QPointF(32, 41), 2.8, 2.8);
}

void playList(QPainter &p)
{
    p.setPen(inkPen(kInk, 4));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 12 + i * 12;
        // A point drawn with a round cap becomes a dot as wide as the pen, here 4 units.
        p.drawPoint(QPointF(8, y));
        p.drawLine(QPointF(16, y), QPointF(i % 2 ? 34 : 40, y));
    }
    // The paper-coloured rim separates the disc from the list lines whose ends it covers.
    p.setPen(inkPen(kPaper, 3));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(46, 46), 15, 15);
    playTriangle(p, QPointF(47, 46), 14, kPaper);
}

void playFile(QPainter &p)
{
    p.setPen(inkPen());
    p.setBrush(kPaper);
    QPainterPath page;
    page.moveTo(10, 4);
    page.lineTo(36, 4);
    page.lineTo(48, 16);
    page.lineTo(48, 58);
    page.lineTo(10, 58);
    page.closeSubpath();
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(36, 4), QPointF(36, 16), QPointF(48, 16)}));
    p.setPen(inkPen(kInk, 3));
    p.drawLine(QPointF(17, 16), QPointF(29, 16));
    p.drawLine(QPointF(17, 25), QPointF(40, 25));
    p.setPen(inkPen(kPaper, 3));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(44, 44), 15, 15);
    playTriangle(p, QPointF(45, 44), 14, kPaper);
}

void rollCall(QPainter &p)
{
    person(p, QPointF(22, 30), 1.0, kBlue);
    p.setPen(inkPen(kInk, 3));
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(46, 17), 14, 14);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // A pixel size follows the painter's scale, so 22 becomes 11 pixels in a 32-pixel icon. A
    // point size would also depend on the image's resolution.
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(32, 3, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
}

void move(QPainter &p)
{
    p.setPen(inkPen(kInk, 4));
    // Both shafts run from 14 to 50 while the heads' bases lie at 16 and 48, so the ends disappear
    // under the heads without gaps.
    p.drawLine(QPointF(32, 14), QPointF(32, 50));
    p.drawLine(QPointF(14, 32), QPointF(50, 32));
    arrowHead(p, QPointF(32, 32), QPointF(32, 4), 12, 9, kInk);
    arrowHead(p, QPointF(32, 32), QPointF(32, 60), 12, 9, kInk);
    arrowHead(p, QPointF(32, 32), QPointF(4, 32), 12, 9, kInk);
    arrowHead(p, QPointF(32, 32), QPointF(60, 32), 12, 9, kInk);
}

void undo(QPainter &p)
{
    p.setPen(inkPen(kRed, 6));
    p.setBrush(Qt::NoBrush);
    QPainterPath back(QPointF(22, 22));
    back.lineTo(38, 22);
    back.cubicTo(QPointF(60, 22), QPointF(60, 54), QPointF(38, 54));
    back.lineTo(18, 54);
    p.drawPath(back);
    // The head's base is at x 23 and the path starts at 22, so the two overlap. The first point
    // only sets the direction.
    arrowHead(p, QPointF(30, 22), QPointF(6, 22), 17, 13, kRed);
}

void exitDoor(QPainter &p)
{
    p.setPen(inkPen());
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    p.drawRect(QRectF(8, 6, 30, 52)); // frame
    p.setBrush(kWood);
    p.drawPolygon(QPolygonF({QPointF(8, 6), QPointF(26, 12), QPointF(26, 62), QPointF(8, 58)})); // open door
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(22, 36), 2.2, 2.2);
    p.setPen(inkPen(kRed, 5));
    // The shaft stops at 52, inside the head that spans 48 to 61. Carried on to the tip, its round
    // end would blunt the point.
    p.drawLine(QPointF(34, 32), QPointF(52, 32));
    arrowHead(p, QPointF(34, 32), QPointF(61, 32), 13, 10, kRed);
}

void roundSign(QPainter &p, const QColor &c, const QString &glyph, bool serif)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    // Where the family is not installed Qt substitutes another font, so the glyph's exact shape
    // can differ between machines while its centring holds.
    QFont f(serif ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(40);
    p.setFont(f);
    p.setPen(kPaper);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, glyph);
}

void help(QPainter &p) { roundSign(p, kBlue, QStringLiteral("?"), false); }

// ---- image list 4: the shape tools draw in the pen's blue ----

void curve(QPainter &p)
{
    p.setPen(inkPen(kBlue, 6));
    p.setBrush(Qt::NoBrush);
    QPainterPath s(QPointF(6, 48));
    s.cubicTo(QPointF(14, 4), QPointF(30, 6), QPointF(32, 32));
    // The control points on both sides of (32, 32) are offset from it by (2, 26) in opposite
    // directions, so the halves join without a kink. Moving one calls for moving the other.
    s.cubicTo(QPointF(34, 58), QPointF(50, 60), QPointF(58, 16));
    p.drawPath(s);
}

// Call this after the line is drawn: the paper filling hides the line inside the dots.
void vertexDots(QPainter &p, const QPolygonF &pts)
{
    p.setPen(inkPen(kInk, 2));
    p.setBrush(kPaper);
    for (const QPointF &pt : pts)
        p.drawEllipse(pt, 4.5, 4.5);
}

void closedLine(QPainter &p)
{
    const QPolygonF pts({QPointF(10, 20), QPointF(34, 8), QPointF(56, 28), QPointF(44, 56), QPointF(14, 50)});
    p.setPen(inkPen(kBlue, 5));
    p.setBrush(Qt::NoBrush);
    // drawPolygon joins the last point to the first, so the list does not repeat its start.
    p.drawPolygon(pts);
    vertexDots(p, pts);
}

void straightLine(QPainter &p)
{
    p.setPen(inkPen(kBlue, 6));
    p.drawLine(QPointF(10, 54), QPointF(54, 10));
    vertexDots(p, QPolygonF({QPointF(10, 54), QPointF(54, 10)}));
}

void rectangle(QPainter &p)
{
    // Square caps and mitred joins keep the corners sharp; inkPen would round them.
    p.setPen(QPen(kBlue, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(8, 14, 48, 36));
}

void ellipse(QPainter &p)
{
    p.setPen(inkPen(kBlue, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 14, 52, 36));
}

void arrow(QPainter &p)
{
    p.setPen(inkPen(kBlue, 6));
    p.drawLine(QPointF(8, 56), QPointF(46, 18));
    p.setPen(inkPen(kBlue, 6));
    p.drawLine(QPointF(56, 8), QPointF(34, 12));
    p.drawLine(QPointF(56, 8), QPointF(52, 30));
    // Carries the shaft, which ends at (46, 18), on to the tip along the same diagonal. The two
    // barbs mirror each other across that diagonal.
    p.drawLine(QPointF(56, 8), QPointF(44, 20));
}

void instructions(QPainter &p)
{
    // An open book.
    p.setPen(inkPen(kInk, 3));
    p.setBrush(kPaper);
    QPainterPath left(QPointF(32, 16));
    left.cubicTo(QPointF(24, 10), QPointF(12, 10), QPointF(4, 14));
    left.lineTo(4, 52);
    left.cubicTo(QPointF(12, 48), QPointF(24, 48), QPointF(32, 54));
    left.closeSubpath();
    // The right page mirrors the left about x 32, so an x on one side becomes 64 - x on the other.
    QPainterPath right(QPointF(32, 16));
    right.cubicTo(QPointF(40, 10), QPointF(52, 10), QPointF(60, 14));
    right.lineTo(60, 52);
    right.cubicTo(QPointF(52, 48), QPointF(40, 48), QPointF(32, 54));
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(inkPen(kBlue, 2.5));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 24 + i * 8;
        p.drawLine(QPointF(10, y), QPointF(26, y));
        p.drawLine(QPointF(38, y), QPointF(54, y));
    }
}

void about(QPainter &p) { roundSign(p, kGreen, QStringLiteral("i"), true); }

using Art = void (*)(QPainter &);

// The one place that decides which pairs have art; the lookups and drawnIcons all read it, so a
// new entry needs no second list. It is built on the first call. The lambdas must stay without
// captures, or they would not convert to the plain function pointer.
const std::map<std::pair<int, int>, Art> &artTable()
{
    static const std::map<std::pair<int, int>, Art> table = {
        {{2, 1}, classroom},
        {{2, 4}, playList},
        {{2, 6}, exitDoor},
        {{2, 7}, save},
        {{2, 8}, [](QPainter &p) { board(p, kPaper, kInk); }},
        {{2, 9}, [](QPainter &p) { board(p, kBoard, kPaper); }},
        {{2, 10}, clearScreen},
        {{2, 14}, move},
        {{2, 21}, palette},
        {{2, 22}, undo},
        {{2, 31}, textBox},
        {{2, 33}, penType},
        {{2, 34}, keyPoint},
        {{2, 35}, [](QPainter &p) { penWidth(p, 8); }},
        {{2, 36}, [](QPainter &p) { penWidth(p, 12); }},
        {{2, 40}, rollCall},
        {{2, 42}, [](QPainter &p) { penWidth(p, 20); }},
        {{2, 48}, [](QPainter &p) { penWidth(p, 5); }},
        {{2, 49}, [](QPainter &p) { penWidth(p, 2.5); }},
        {{2, 56}, playFile},
        {{2, 57}, help},
        {{2, 58}, capture},
        {{4, 0}, curve},
        {{4, 2}, closedLine},
        {{4, 4}, rectangle},
        {{4, 5}, straightLine},
        {{4, 6}, ellipse},
        {{4, 7}, arrow},
        {{4, 9}, instructions},
        {{4, 10}, about},
    };
    return table;
}

} // namespace

namespace Icons {

QImage imageListPicture(int list, int index, int size)
{
    const auto &table = artTable();
    const auto it = table.find({list, index});
    // An unknown pair or a size of zero or less gives a null image, so no painter is opened on an
    // empty one.
    if (it == table.end() || size <= 0)
        return {};
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn over it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here the drawing functions work in 64 units whatever the size. At 32 pixels the factor
    // is 0.5 and the usual stroke of 4 becomes 2 pixels.
    p.scale(size / 64.0, size / 64.0);
    it->second(p);
    return img;
}

namespace {

// Draws an icon only when the menu first shows it, at the size and pixel ratio asked
// for. Drawing every icon up front would load the font machinery before the overlay's
// first paint and slow the start.
class ArtIconEngine : public QIconEngine {
public:
    ArtIconEngine(int list, int index) : m_list(list), m_index(index) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Takes the ratio of the device being painted on: a 32 by 32 rectangle at ratio 2 gets a
        // 64-pixel picture that fills it pixel for pixel.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // Mode and state do not change the drawing, so the side in pixels is enough as the cache key.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        // The shorter edge decides, because the art is square, and a scale below 1 counts as 1. A
        // size of 24 by 32 at scale 2 gives a side of 48.
        const int side = qRound(std::min(size.width(), size.height()) * std::max<qreal>(1.0, scale));
        auto it = m_cache.find(side);
        if (it == m_cache.end()) {
            QPixmap pm = QPixmap::fromImage(imageListPicture(m_list, m_index, side));
            // An entry stays for the life of the engine, one for each different side asked for.
            it = m_cache.emplace(side, pm).first;
        }
        // The ratio goes on a copy, so the cached pixmap keeps its own. That lets one 64-pixel
        // entry serve both size 32 at scale 2 and size 64 at scale 1.
        QPixmap pm = it->second;
        pm.setDevicePixelRatio(std::max<qreal>(1.0, scale));
        return pm;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    // These are the sizes reported to callers that ask; scaledPixmap draws other sizes as well.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(32, 32), QSize(64, 64)}; }
    // The copy starts with an empty cache and draws again when asked. The caller owns it.
    QIconEngine *clone() const override { return new ArtIconEngine(m_list, m_index); }
    QString key() const override { return QStringLiteral("quorvel-art"); }

private:
    int m_list;
    int m_index;
    std::map<int, QPixmap> m_cache;
};

} // namespace

QIcon imageListIcon(int list, int index)
{
    // Checked here so that an unknown pair gives a null icon, which callers can test for, instead
    // of an icon that paints nothing.
    if (artTable().find({list, index}) == artTable().end())
        return {};
    // QIcon takes ownership of the engine and deletes it with the last icon sharing it.
    return QIcon(new ArtIconEngine(list, index));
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
    // A pen resting against a small chalkboard on its stand.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Fractional sizes are rounded: a ratio of 1.5 gives 90 by 128 pixels, the height coming from
    // 127.5. The format has no transparency, so the paper fill is the visible ground.
    QImage img(QSize(qRound(60 * ratio), qRound(85 * ratio)), QImage::Format_RGB32);
    // Set before the painter opens, so that the coordinates below are logical units and the
    // strokes thicken with the ratio.
    img.setDevicePixelRatio(ratio);
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // stand
    p.setPen(inkPen(kWood, 4));
    // The legs start at the board's lower edge, y 46, and go first so that the frame covers their
    // tops.
    p.drawLine(QPointF(18, 46), QPointF(8, 80));
    p.drawLine(QPointF(42, 46), QPointF(52, 80));
    p.drawLine(QPointF(30, 46), QPointF(30, 74));
    p.setPen(inkPen(kWood, 3));
    p.drawLine(QPointF(12, 66), QPointF(48, 66));
    // board with a sum and a tick in chalk
    p.setPen(inkPen(kWood, 4));
    p.setBrush(kBoard);
    p.drawRect(QRectF(4, 6, 52, 40));
    p.setPen(inkPen(kPaper, 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(10, 13), QPointF(10, 22)); // 1 + 1
    p.drawLine(QPointF(14, 18), QPointF(20, 18));
    p.drawLine(QPointF(17, 15), QPointF(17, 21));
    p.drawLine(QPointF(24, 13), QPointF(24, 22));
    p.drawLine(QPointF(28, 16), QPointF(34, 16)); // =
    p.drawLine(QPointF(28, 20), QPointF(34, 20));
    p.setPen(inkPen(kYellow, 2));
    QPainterPath two(QPointF(38, 15)); // 2
    two.cubicTo(QPointF(40, 11), QPointF(46, 13), QPointF(43, 17));
    two.lineTo(38, 22);
    two.lineTo(45, 22);
    p.drawPath(two);
    p.setPen(inkPen(kRed, 2.5));
    p.drawPolyline(QPolygonF({QPointF(10, 34), QPointF(15, 39), QPointF(26, 28)}));
    // the pen, its tip on the board
    pencil(p, QPointF(31, 40), 36, 9, kBlue);
    // Closes the painter before the image is handed out, so nothing is still drawing on it.
    p.end();
    return img;
}

} // namespace Icons
