// Presentation aids over the overlay: the spotlight, the curtain and the live loupe.
// Each is a child widget of the overlay, never an item, never an undo step, and never
// part of a saved, copied or captured picture (those take only the canvas, text boxes
// and panels). The spotlight and the loupe let the pointer through, so drawing goes on
// beneath them; they follow it through an event filter on the overlay.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>


// Shared by the aids that follow the pointer: the filter on the overlay, the size keys
// and the wheel, and Esc to end.
class PointerAid : public QWidget {
    Q_OBJECT
public:
    explicit PointerAid(QWidget *overlay);
    QPoint centre() const { return m_centre; }
    // Moves the aid's centre (overlay coordinates); the filter calls it at each move.
    void follow(const QPoint &at);

signals:
    // Esc while the aid is on: the owner takes it away.
    void endRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One step bigger (+1) or smaller (-1), from the wheel or the keys.
    virtual void grow(int steps) = 0;
    // The key pair that grows and shrinks this aid.
    virtual bool isGrowKey(int key) const = 0;
    virtual bool isShrinkKey(int key) const = 0;
    // The area to repaint around a centre.
    virtual QRect areaAround(const QPoint &centre) const = 0;
    virtual void centreMoved(const QPoint &from) = 0;

    QPoint m_centre;
};

// Everything but a round spot around the pointer darkened by 80 %.
class Spotlight : public PointerAid {
    Q_OBJECT
public:
    explicit Spotlight(QWidget *overlay);
    int radius() const { return m_radius; }
    void setRadius(int r);
    static constexpr int kMinRadius = 40;
    static constexpr int kMaxRadius = 600;
    static constexpr int kStep = 20;
    static constexpr int kDarkAlpha = 204; // 80 % of 255

protected:
    void paintEvent(QPaintEvent *event) override;
    void grow(int steps) override { setRadius(m_radius + steps * kStep); }
    bool isGrowKey(int key) const override { return key == Qt::Key_BracketRight; }
    bool isShrinkKey(int key) const override { return key == Qt::Key_BracketLeft; }
    QRect areaAround(const QPoint &c) const override;
    void centreMoved(const QPoint &from) override;

private:
    int m_radius = 150;
    QImage m_hole;
};

// A round loupe centred on the pointer showing the page beneath it (snapshot and ink)
// magnified, from the canvas's own device pixels, so it is sharp on any scale.
class Loupe : public PointerAid {
    Q_OBJECT
public:
    Loupe(QWidget *overlay, std::function<const QImage &()> page);
    double zoom() const { return m_zoom; }
    void setZoom(double z);
    static constexpr double kMinZoom = 1.5;
    static constexpr double kMaxZoom = 4.0;
    static constexpr int kDiameter = 260;
    // The loupe's picture as it paints it, in device pixels of the overlay's scale.
    QImage view() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void grow(int steps) override { setZoom(m_zoom + steps * 0.5); }
    bool isGrowKey(int key) const override { return key == Qt::Key_Plus || key == Qt::Key_Equal; }
    bool isShrinkKey(int key) const override { return key == Qt::Key_Minus; }
    QRect areaAround(const QPoint &c) const override;
    void centreMoved(const QPoint &from) override;

private:
    std::function<const QImage &()> m_page;
    double m_zoom = 2.0;
};

// An opaque curtain over the screen; dragging one of its edges uncovers what lies
// beneath, as a teacher uncovers a slide line by line.
class Curtain : public QWidget {
    Q_OBJECT
public:
    Curtain(QWidget *overlay, const QColor &colour);
    // The part of the overlay still covered.
    QRect covered() const { return geometry(); }
    // How close to an edge a press picks that edge up.
    static constexpr int kGrip = 48;

signals:
    void endRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor m_colour;
    Qt::Edges m_edge;
    QRect m_start;
    QPoint m_grabbed;
};
