// A canvas that draws as vectors through any QPainter (a PDF page): items drawn on it
// stay lines and curves at any zoom. Chained LineTo calls with one pen become one path.
#pragma once

#include "platform/Canvas.h"

#include <QPainterPath>
#include <QRect>

class QPainter;

class PainterCanvas : public Canvas {
public:
    // `area` is the page in the painter's coordinates (logical pixels).
    PainterCanvas(QPainter &painter, const QRect &area);
    ~PainterCanvas() override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const QString &text) override;
    int TextWidth(const QString &text) override;
    int TextHeight(const QString &text) override;
    void FillRect(const TRect &r) override;
    TRect ClipRect() const override { return {m_area.left(), m_area.top(), m_area.right() + 1, m_area.bottom() + 1}; }
    void Draw(int x, int y, const QImage &picture) override;
    void CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect) override;
    // Half-strength ink over what lies below (a PDF has no multiplying blend here).
    void Highlight(const std::vector<QPoint> &points, bool lighten) override;
    // Draws the path waiting for more segments.
    void flush();

private:
    QPen qpen() const;
    QPainter &m_painter;
    QRect m_area;
    QPainterPath m_path;
    TPen m_pathPen;
    bool m_pathOpen = false;
};
