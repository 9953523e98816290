// The drawing surface every tool paints through: pen, brush and font state plus the
// classic canvas operations. RasterCanvas paints a QImage; RecordingCanvas logs calls.
#pragma once

#include "Types.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <functional>
#include <string>
#include <vector>

// A piece of a line whose width changes along it (a pressure or brush stroke): drawn
// round-ended at its own width, in pixels.
struct WidthSegment {
    QPoint a, b;
    double width;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return m_color; }
    // Choosing a colour makes a clear brush solid again, as the classic canvas does.
    void SetColor(TColor c)
    {
        m_color = c;
        m_style = bsSolid;
    }
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle s) { m_style = s; }

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};

struct TFont {
    QString Name = QStringLiteral("sans-serif");
    int Size = 8; // points
    TColor Color = clBlack;
    int Charset = DEFAULT_CHARSET;
    TFontStyles Style = 0;

    // Points become pixels at 96 dots per inch whatever the desktop says, so layouts
    // computed from point sizes hold on every screen.
    int PixelHeight() const { return (Size * 96 + 36) / 72; }
};

class Canvas {
public:
    virtual ~Canvas() = default;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TPoint PenPos() const { return m_penPos; }
    virtual void MoveTo(int x, int y) { m_penPos = {x, y}; }
    // Draws from the pen position to (x, y) and moves the pen there; a 1-pixel pen
    // leaves the end pixel out so chained segments do not overlap.
    virtual void LineTo(int x, int y) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void TextOut(int x, int y, const QString &text) = 0;
    virtual int TextWidth(const QString &text) = 0;
    virtual int TextHeight(const QString &text) = 0;
    virtual void FillRect(const TRect &r) = 0;
    virtual TRect ClipRect() const = 0;
    virtual void Draw(int x, int y, const QImage &picture) = 0;
    // Copies src's rectangle into dest; the picture is stretched when sizes differ.
    virtual void CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect) = 0;
    // A see-through marker along the points with the pen's colour and width: the
    // whole path is laid once at half strength, multiplied into what lies below, or,
    // with lighten, only brightening it (a dark board). Where the path crosses itself
    // it is no darker than anywhere else.
    virtual void Highlight(const std::vector<QPoint> &points, bool lighten)
    {
        (void)points;
        (void)lighten;
    }

protected:
    TPoint m_penPos;
};

// Paints into a QImage held elsewhere (the overlay's canvas image or a bitmap).
// Coordinates are logical pixels; the image may have a device-pixel ratio above 1.
// Every operation adds what it touched to the damage region.
class RasterCanvas : public Canvas {
public:
    explicit RasterCanvas(QImage *target = nullptr);

    void setTarget(QImage *target) { m_target = target; }

    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const QString &text) override;
    int TextWidth(const QString &text) override;
    int TextHeight(const QString &text) override;
    void FillRect(const TRect &r) override;
    TRect ClipRect() const override;
    void Draw(int x, int y, const QImage &picture) override;
    void CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect) override;
    void Highlight(const std::vector<QPoint> &points, bool lighten) override;
    // The segments a[i]-b[i] of a wide pen drawn as LineTo draws each (same pixels), with
    // one painter for all of them; the pen ends at the last b.
    void WideSegments(const std::vector<std::pair<QPoint, QPoint>> &segments);
    // Segments of widths of their own in the pen's colour (its width is not used), with
    // one painter for all of them; the pen ends at the last b.
    void VaryingSegments(const std::vector<WidthSegment> &segments);
    // Every rectangle of area as CopyRect puts it from the same place of src, or as
    // FillRect fills it, with one painter for all: a round area is dozens of rows.
    void CopyRegion(const QRegion &area, const QImage &src);
    void FillRegion(const QRegion &area);

    // Restricts every operation to this region (logical pixels); empty means no limit.
    void setClipRegion(const QRegion &r) { m_clip = r; }
    const QRegion &clipRegion() const { return m_clip; }

    // Damage in logical pixels since the last take.
    QRegion takeDamage();
    const QRegion &damage() const { return m_damage; }
    // Called with each damaged rectangle as it happens (the window schedules a paint).
    std::function<void(const QRect &)> onDamage;

    QFont qfont() const;

private:
    void addDamage(const QRect &r);
    void addDamage(const QRegion &area);
    qreal dpr() const;
    void plotPixels(const std::vector<QPoint> &pts);
    void fillRegion(const QRegion &region, TColor color, bool invert);
    void begin(class QPainter &p) const;

    QImage *m_target = nullptr;
    QRegion m_damage;
    QRegion m_clip;
};

// Logs every call as a line of text with the state that matters to it, for exact
// geometry tests without pixels.
class RecordingCanvas : public Canvas {
public:
    std::vector<std::string> log;
    TRect clip{0, 0, 1920, 1080};

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const QString &text) override;
    int TextWidth(const QString &text) override;
    int TextHeight(const QString &text) override;
    void FillRect(const TRect &r) override;
    TRect ClipRect() const override { return clip; }
    void Draw(int x, int y, const QImage &picture) override;
    void CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect) override;
};
