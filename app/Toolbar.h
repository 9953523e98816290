// The floating toolbar for touch panels: one large button per command, docked to the
// left or right edge of the overlay, collapsible to one button. Its buttons are a table;
// most of them trigger the menu item of the same command.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

enum class ToolbarIcon {
    Pen, Swatch, Palette, Width, Eraser, Highlighter, Undo, Redo, WhiteBoard, BlackBoard, Clear, Capture, PrevPage,
    NextPage, RollCall, Timer, DesktopMode, Menu, Exit, Collapse, NewBoardPage, PrevBoardPage, NextBoardPage, ExportLesson,
    MultiWriter,
};

// One row per button, in the order shown (two columns, row by row).
struct ToolbarEntry {
    const char *name;     // object name of the button
    const char *tooltip;  // shown on hover
    ToolbarIcon icon;
    const char *menuItem; // the menu item it triggers; null when it does something of its own
    QRgb colour = 0;      // the pen colour a swatch sets
};
extern const ToolbarEntry kToolbarTable[];
extern const std::size_t kToolbarTableSize;

// Draws a toolbar icon as vector art in `area`, sharp at any scale.
class QPainter;
void drawToolbarIcon(QPainter &p, const QRectF &area, ToolbarIcon icon, QRgb colour, bool mirrored);

class Toolbar : public QWidget {
    Q_OBJECT
public:
    enum Side { Left, Right };
    // Logical pixels at the usual display size: a button's side, the fewest columns, the
    // drag handle's height, the gap between buttons and the frame around them. At
    // another display size ("显示大小") every length is that many times as long.
    static constexpr int kButton = 48;
    static constexpr int kMinColumns = 2;
    static constexpr int kHandle = 24;
    static constexpr int kGap = 4;

    struct Commands {
        std::function<void(const char *menuItem)> run;
        std::function<void(QRgb colour)> setPenColour;
        // Opens the submenu of `menuItem` (the whole menu when null) at a global point.
        std::function<void(const char *menuItem, const QPoint &global)> popup;
        // Whether the button stands for what is chosen now (the armed tool, the pen's
        // colour): it is shown pressed.
        std::function<bool(const ToolbarEntry &entry)> isOn;
        // The pen's width, drawn under the width button's picture.
        std::function<int()> penWidth;
    };

    // `settingsPath`: the settings file that remembers the side; empty: nothing kept.
    Toolbar(QWidget *overlay, Commands commands, const QString &settingsPath);

    Side side() const { return m_side; }
    void setSide(Side side);
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    QAbstractButton *button(const char *name) const;

    // The display size: buttons, handle and gaps grow with it.
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    // Columns of the expanded toolbar on an overlay `height` logical pixels tall: two, or
    // more where two would not fit (a short screen).
    static int columnsFor(int height, qreal scale = 1.0);
    // Where the toolbar sits on an overlay of `screen` logical pixels, at its start height.
    static QRect geometryFor(Side side, const QSize &screen, bool collapsed, qreal scale = 1.0);
    // Where button `name` of the expanded toolbar sits on that overlay.
    static QRect buttonRectFor(const char *name, Side side, const QSize &screen, qreal scale = 1.0);

    // The settings file: the side and whether the toolbar is shown, read forgivingly
    // (a missing or unreadable file gives nothing).
    static std::optional<bool> savedShown(const QString &settingsPath);
    static void saveShown(const QString &settingsPath, bool shown);
    static std::optional<Side> savedSide(const QString &settingsPath);

    // Docks again after the overlay's size changed or the toolbar was dragged.
    void dock();
    // Shows pressed the buttons of what is chosen now, and the pen's width; done by
    // itself after a click and whenever the pointer or a key acts on the overlay.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void clicked(const ToolbarEntry &entry, QAbstractButton *button);
    void layoutButtons();

    Commands m_commands;
    QString m_settingsPath;
    Side m_side = Right;
    bool m_collapsed = false;
    qreal m_scale = 1.0;
    int m_top = -1; // logical y of the top edge; -1: centred
    std::vector<QAbstractButton *> m_buttons;
    // Dragging by the handle: where the press was, relative to the toolbar.
    std::optional<QPoint> m_grab;
};
