// An item of a page as the lesson file keeps it: its bytes, a cheap fingerprint that
// changes whenever what it shows changes, and the item made again from its bytes.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>

class Host;
class PicturePanel;
class Unit;
struct ShapeToolState;
struct SlideSignature;

namespace ItemCodec {

// The kind code a picture panel is kept under (items use their own Kind).
constexpr int kPanelKind = 100;

QByteArray encode(const Unit &item);
std::uint64_t fingerprint(const Unit &item);
// Null for a kind this program does not know or bytes that do not read: a lesson
// written by a later version loses what it cannot show, not everything. A text item
// gets its box on the host's overlay (and is null without a host); drawn, it arms the
// text tool of `shapes` again, as a text drawn on the overlay does.
Unit *decode(int kind, const QByteArray &data, Host *host, ShapeToolState *shapes = nullptr);

// A text item's two points and words, without making its box (any thread).
struct TextRecord {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString words;
};
bool decodeText(const QByteArray &data, TextRecord &out);

QByteArray encodePanel(const PicturePanel &panel);
// A panel's place and size, read without a panel.
bool decodePanelGeometry(const QByteArray &data, QRect &geometry);
std::uint64_t fingerprint(const PicturePanel &panel);
// The panel's place and size, read back into the panel.
bool decodePanel(const QByteArray &data, PicturePanel &panel);

QByteArray encodeSignature(const SlideSignature &signature);
SlideSignature decodeSignature(const QByteArray &data);

} // namespace ItemCodec
