// Small value types shared by every layer: colours in 0x00BBGGRR form, rectangles,
// pen/brush/font enumerations and the pointer button and shift-state codes.
#pragma once

#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;

inline QColor toQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline TColor fromQColor(const QColor &c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// The same colour as a pixel of an RGB32 image, for quick pixel comparisons.
inline std::uint32_t toRgb32(TColor c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

enum TPenStyle { psSolid, psDot };
enum TPenMode { pmCopy, pmNot };
enum TBrushStyle { bsSolid, bsClear };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

constexpr int DEFAULT_CHARSET = 1;
constexpr int GB2312_CHARSET = 134;

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(TPoint a, TPoint b) { return !(a == b); }
};

// (Left, Top) is inside, (Right, Bottom) is just outside, as on the original platform.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect &a, const TRect &b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = int;
