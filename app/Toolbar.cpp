// The floating toolbar: its button table, its icons drawn as vector art, docking by the
// handle, collapsing, and the settings file that remembers the side and the choice to show it.
#include "Toolbar.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <algorithm>
#include <array>
#include <cstring>

const ToolbarEntry kToolbarTable[] = {
    {"Pen", "画笔", ToolbarIcon::Pen, "N16"},
    {"Palette", "选择颜色", ToolbarIcon::Palette, "N5"},
    {"Red", "红色", ToolbarIcon::Swatch, nullptr, 0xFFE02020},
    {"Blue", "蓝色", ToolbarIcon::Swatch, nullptr, 0xFF0000FF},
    {"Black", "黑色", ToolbarIcon::Swatch, nullptr, 0xFF000000},
    {"Green", "绿色", ToolbarIcon::Swatch, nullptr, 0xFF00A000},
    {"Yellow", "黄色", ToolbarIcon::Swatch, nullptr, 0xFFFFD000},
    {"Width", "画笔粗细", ToolbarIcon::Width, "N6"},
    {"Eraser", "橡皮擦", ToolbarIcon::Eraser, "Eraser"},
    {"Highlighter", "荧光笔", ToolbarIcon::Highlighter, "Highlighter"},
    {"Undo", "取消", ToolbarIcon::Undo, "Delete"},
    {"Redo", "重做", ToolbarIcon::Redo, "Redo"},
    {"WhiteBoard", "白板", ToolbarIcon::WhiteBoard, "N15"},
    {"BlackBoard", "黑板", ToolbarIcon::BlackBoard, "N20"},
    {"NewBoardPage", "新页", ToolbarIcon::NewBoardPage, "NewBoardPage"},
    {"ExportLesson", "导出课堂", ToolbarIcon::ExportLesson, "ExportLesson"},
    {"PrevBoardPage", "上一板页", ToolbarIcon::PrevBoardPage, "PrevBoardPage"},
    {"NextBoardPage", "下一板页", ToolbarIcon::NextBoardPage, "NextBoardPage"},
    {"Clear", "清除屏幕", ToolbarIcon::Clear, "N4"},
    {"Capture", "采集/放大", ToolbarIcon::Capture, "N34"},
    {"PrevPage", "上一页", ToolbarIcon::PrevPage, "PrevPage"},
    {"NextPage", "下一页", ToolbarIcon::NextPage, "NextPage"},
    {"RollCall", "随机提问", ToolbarIcon::RollCall, "N28"},
    {"DesktopMode", "桌面模式", ToolbarIcon::DesktopMode, "DesktopMode"},
    {"Menu", "菜单", ToolbarIcon::Menu, nullptr},
    {"Exit", "退出", ToolbarIcon::Exit, "N1"},
    {"Collapse", "收起工具栏", ToolbarIcon::Collapse, nullptr},
};
const std::size_t kToolbarTableSize = sizeof(kToolbarTable) / sizeof(kToolbarTable[0]);

namespace {

// Keeps one choice in the settings file. A file that cannot be read as settings holds
// nothing worth keeping: it is replaced by a fresh one, so later choices are kept again.
void writeSetting(const QString &path, const QString &key, const QVariant &value)
{
    if (path.isEmpty())
        return;
    {
        QSettings check(path, QSettings::IniFormat);
        if (check.status() == QSettings::NoError) {
            check.setValue(key, value);
            return;
        }
    }
    QFile::remove(path);
    QSettings fresh(path, QSettings::IniFormat);
    fresh.setValue(key, value);
}

int rowsFor(int columns)
{
    return int((kToolbarTableSize + std::size_t(columns) - 1) / std::size_t(columns));
}

QSize toolbarSize(bool collapsed, int columns)
{
    if (collapsed)
        return {Toolbar::kButton + 2 * Toolbar::kGap, Toolbar::kHandle + Toolbar::kButton + 2 * Toolbar::kGap};
    const int rows = rowsFor(columns);
    return {columns * Toolbar::kButton + (columns + 1) * Toolbar::kGap,
            Toolbar::kHandle + rows * Toolbar::kButton + (rows + 1) * Toolbar::kGap};
}

// A button of the table: no focus ever (Space and Return belong to the overlay), its
// icon painted as vector art so it is sharp at any device pixel ratio.
class ToolbarButton : public QAbstractButton {
public:
    ToolbarButton(const ToolbarEntry &entry, QWidget *parent) : QAbstractButton(parent), m_entry(entry)
    {
        setObjectName(QString::fromLatin1(entry.name));
        setToolTip(QString::fromUtf8(entry.tooltip));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(Toolbar::kButton, Toolbar::kButton);
        setCursor(Qt::ArrowCursor);
    }
    bool mirrored = false; // the collapse chevron points the other way

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(isDown() ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xF4, 0xF4, 0xF4));
        p.drawRoundedRect(r, 6, 6);
        drawToolbarIcon(p, r.adjusted(8, 8, -8, -8), m_entry.icon, m_entry.colour, mirrored);
    }

private:
    const ToolbarEntry &m_entry;
};

QPointF at(const QRectF &r, qreal fx, qreal fy)
{
    return {r.left() + r.width() * fx, r.top() + r.height() * fy};
}

void drawArrowTurn(QPainter &p, const QRectF &r, bool redo)
{
    // A hook arrow: a half loop with its head pointing back (undo) or forward (redo).
    p.save();
    if (redo) {
        p.translate(r.center());
        p.scale(-1, 1);
        p.translate(-r.center());
    }
    QPainterPath path;
    path.moveTo(at(r, 0.2, 0.4));
    path.lineTo(at(r, 0.6, 0.4));
    path.cubicTo(at(r, 1.0, 0.4), at(r, 1.0, 0.9), at(r, 0.6, 0.9));
    path.lineTo(at(r, 0.35, 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(at(r, 0.05, 0.4));
    head.lineTo(at(r, 0.35, 0.15));
    head.lineTo(at(r, 0.35, 0.65));
    head.closeSubpath();
    p.setBrush(p.pen().color());
    p.drawPath(head);
    p.restore();
}

} // namespace

void drawToolbarIcon(QPainter &p, const QRectF &r, ToolbarIcon icon, QRgb colour, bool mirrored)
{
    const QColor ink(0x30, 0x30, 0x30);
    const qreal w = std::max<qreal>(1.5, r.width() / 12);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ToolbarIcon::Pen: {
        // A pencil lying from the bottom left to the top right.
        QPainterPath body;
        body.moveTo(at(r, 0.1, 0.9));
        body.lineTo(at(r, 0.18, 0.62));
        body.lineTo(at(r, 0.7, 0.1));
        body.lineTo(at(r, 0.9, 0.3));
        body.lineTo(at(r, 0.38, 0.82));
        body.closeSubpath();
        p.setBrush(QColor(0xF0, 0xC0, 0x40));
        p.drawPath(body);
        p.drawLine(at(r, 0.18, 0.62), at(r, 0.38, 0.82));
        break;
    }
    case ToolbarIcon::Swatch:
        p.setBrush(QColor::fromRgb(colour));
        p.drawEllipse(r.adjusted(r.width() * 0.05, r.height() * 0.05, -r.width() * 0.05, -r.height() * 0.05));
        break;
    case ToolbarIcon::Palette: {
        // Four quarters of a disc in four colours.
        const QRectF disc = r.adjusted(r.width() * 0.05, r.height() * 0.05, -r.width() * 0.05, -r.height() * 0.05);
        const QColor quarters[] = {QColor(0xE0, 0x20, 0x20), QColor(0xFF, 0xD0, 0x00), QColor(0x00, 0xA0, 0x00),
                                   QColor(0x00, 0x00, 0xFF)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(quarters[i]);
            p.drawPie(disc, i * 90 * 16, 90 * 16);
        }
        p.setPen(QPen(ink, w));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
        break;
    }
    case ToolbarIcon::Width:
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(ink, w * (0.6 + i), Qt::SolidLine, Qt::RoundCap));
            const qreal y = 0.2 + 0.3 * i;
            p.drawLine(at(r, 0.1, y), at(r, 0.9, y));
        }
        break;
    case ToolbarIcon::Eraser: {
        // A block eraser lying on its edge: a pink rubber end and a blue sleeve.
        p.save();
        p.translate(r.center());
        p.rotate(-35);
        const qreal len = r.width() * 0.9, thick = r.height() * 0.38;
        const QRectF block(-len / 2, -thick / 2, len, thick);
        p.setBrush(QColor(0x40, 0x70, 0xC0));
        p.drawRoundedRect(block, thick * 0.15, thick * 0.15);
        p.setBrush(QColor(0xF0, 0x90, 0xA0));
        p.drawRoundedRect(QRectF(block.left(), block.top(), len * 0.4, thick), thick * 0.15, thick * 0.15);
        p.restore();
        break;
    }
    case ToolbarIcon::Highlighter: {
        // A marker with a chisel tip over a broad yellow stripe.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xE0, 0x30, 0xC0));
        p.drawRect(QRectF(at(r, 0.0, 0.78), at(r, 0.75, 0.98)));
        p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath body;
        body.moveTo(at(r, 0.3, 0.72));
        body.lineTo(at(r, 0.75, 0.1));
        body.lineTo(at(r, 0.95, 0.27));
        body.lineTo(at(r, 0.5, 0.86));
        body.closeSubpath();
        p.setBrush(QColor(0xFF, 0xE0, 0x30));
        p.drawPath(body);
        QPainterPath tip;
        tip.moveTo(at(r, 0.3, 0.72));
        tip.lineTo(at(r, 0.18, 0.9));
        tip.lineTo(at(r, 0.32, 0.95));
        tip.lineTo(at(r, 0.5, 0.86));
        p.setBrush(ink);
        p.drawPath(tip);
        break;
    }
    case ToolbarIcon::PrevPage:
    case ToolbarIcon::NextPage: {
        // A sheet with an arrowhead pointing to the page before or after.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(r, 0.22, 0.05), at(r, 0.78, 0.95)));
        const bool next = icon == ToolbarIcon::NextPage;
        const qreal tipX = next ? 0.66 : 0.34, backX = next ? 0.38 : 0.62;
        p.setBrush(QColor(0x20, 0x70, 0xD0));
        p.setPen(QPen(QColor(0x20, 0x70, 0xD0), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF{at(r, backX, 0.3), at(r, tipX, 0.5), at(r, backX, 0.7)});
        break;
    }
    case ToolbarIcon::DesktopMode: {
        // A monitor showing a window: the live desktop.
        p.setBrush(QColor(0xD8, 0xE8, 0xF8));
        p.drawRoundedRect(QRectF(at(r, 0.05, 0.1), at(r, 0.95, 0.72)), w, w);
        p.drawLine(at(r, 0.5, 0.72), at(r, 0.5, 0.88));
        p.drawLine(at(r, 0.3, 0.9), at(r, 0.7, 0.9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(r, 0.25, 0.25), at(r, 0.75, 0.58)));
        p.drawLine(at(r, 0.25, 0.34), at(r, 0.75, 0.34));
        break;
    }
    case ToolbarIcon::Undo:
    case ToolbarIcon::Redo:
        drawArrowTurn(p, r, icon == ToolbarIcon::Redo);
        break;
    case ToolbarIcon::WhiteBoard:
    case ToolbarIcon::BlackBoard:
        p.setBrush(icon == ToolbarIcon::WhiteBoard ? Qt::white : Qt::black);
        p.setPen(QPen(QColor(0x80, 0x50, 0x20), w));
        p.drawRect(QRectF(at(r, 0.05, 0.15), at(r, 0.95, 0.8)));
        p.drawLine(at(r, 0.3, 0.8), at(r, 0.2, 0.98));
        p.drawLine(at(r, 0.7, 0.8), at(r, 0.8, 0.98));
        break;
    case ToolbarIcon::NewBoardPage:
    case ToolbarIcon::PrevBoardPage:
    case ToolbarIcon::NextBoardPage: {
        // A board with a plus on it, or with an arrow to its page before or after.
        p.setBrush(QColor(0x2E, 0x5E, 0x3E));
        p.setPen(QPen(QColor(0x80, 0x50, 0x20), w));
        p.drawRect(QRectF(at(r, 0.05, 0.15), at(r, 0.95, 0.85)));
        p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (icon == ToolbarIcon::NewBoardPage) {
            p.drawLine(at(r, 0.5, 0.3), at(r, 0.5, 0.7));
            p.drawLine(at(r, 0.3, 0.5), at(r, 0.7, 0.5));
        } else {
            const bool next = icon == ToolbarIcon::NextBoardPage;
            const qreal tipX = next ? 0.68 : 0.32, backX = next ? 0.4 : 0.6;
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF{at(r, backX, 0.32), at(r, tipX, 0.5), at(r, backX, 0.68)});
        }
        break;
    }
    case ToolbarIcon::ExportLesson: {
        // A page with an arrow leaving it downwards into a tray.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(r, 0.25, 0.05), at(r, 0.75, 0.55)));
        p.setPen(QPen(QColor(0x20, 0x70, 0xD0), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(at(r, 0.5, 0.2), at(r, 0.5, 0.8));
        p.drawLine(at(r, 0.35, 0.65), at(r, 0.5, 0.8));
        p.drawLine(at(r, 0.65, 0.65), at(r, 0.5, 0.8));
        p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{at(r, 0.1, 0.7), at(r, 0.1, 0.95), at(r, 0.9, 0.95), at(r, 0.9, 0.7)});
        break;
    }
    case ToolbarIcon::Clear: {
        // A waste bin.
        p.drawLine(at(r, 0.1, 0.2), at(r, 0.9, 0.2));
        p.drawLine(at(r, 0.4, 0.08), at(r, 0.6, 0.08));
        QPainterPath bin;
        bin.moveTo(at(r, 0.2, 0.2));
        bin.lineTo(at(r, 0.28, 0.95));
        bin.lineTo(at(r, 0.72, 0.95));
        bin.lineTo(at(r, 0.8, 0.2));
        p.drawPath(bin);
        p.drawLine(at(r, 0.42, 0.38), at(r, 0.44, 0.8));
        p.drawLine(at(r, 0.58, 0.38), at(r, 0.56, 0.8));
        break;
    }
    case ToolbarIcon::Capture: {
        // Corner marks of a framed region and a magnifying glass in it.
        const qreal c = 0.25;
        for (auto [fx, fy, dx, dy] : {std::array<qreal, 4>{0.05, 0.05, 1, 1}, {0.95, 0.05, -1, 1}, {0.05, 0.95, 1, -1},
                                      {0.95, 0.95, -1, -1}}) {
            p.drawLine(at(r, fx, fy), at(r, fx + dx * c, fy));
            p.drawLine(at(r, fx, fy), at(r, fx, fy + dy * c));
        }
        p.drawEllipse(QRectF(at(r, 0.3, 0.3), at(r, 0.62, 0.62)));
        p.drawLine(at(r, 0.6, 0.6), at(r, 0.75, 0.75));
        break;
    }
    case ToolbarIcon::RollCall:
        // A person: head and shoulders.
        p.setBrush(QColor(0x40, 0x80, 0xD0));
        p.drawEllipse(QRectF(at(r, 0.33, 0.05), at(r, 0.67, 0.42)));
        p.drawChord(QRectF(at(r, 0.1, 0.5), at(r, 0.9, 1.3)), 0, 180 * 16);
        break;
    case ToolbarIcon::Menu:
        for (qreal y : {0.2, 0.5, 0.8})
            p.drawLine(at(r, 0.12, y), at(r, 0.88, y));
        break;
    case ToolbarIcon::Exit:
        // A power sign.
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), w * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12), 120 * 16, -240 * 16);
        p.drawLine(at(r, 0.5, 0.05), at(r, 0.5, 0.5));
        break;
    case ToolbarIcon::Collapse: {
        // A chevron towards the edge the toolbar folds to.
        const qreal a = mirrored ? 0.65 : 0.35, b = mirrored ? 0.35 : 0.65;
        p.drawPolyline(QPolygonF{at(r, b, 0.15), at(r, a, 0.5), at(r, b, 0.85)});
        break;
    }
    }
    p.restore();
}

Toolbar::Toolbar(QWidget *overlay, Commands commands, const QString &settingsPath)
    : QWidget(overlay), m_commands(std::move(commands)), m_settingsPath(settingsPath)
{
    setObjectName(QStringLiteral("Toolbar"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(QStringLiteral("拖动此处可停靠到左侧或右侧"));
    for (std::size_t i = 0; i < kToolbarTableSize; ++i) {
        const ToolbarEntry &entry = kToolbarTable[i];
        auto *b = new ToolbarButton(entry, this);
        connect(b, &QAbstractButton::clicked, this, [this, &entry, b] { clicked(entry, b); });
        m_buttons.push_back(b);
    }
    m_side = savedSide(settingsPath).value_or(Right);
    layoutButtons();
    dock();
    // The overlay takes its screen's size after the toolbar is made, and again when it
    // moves to another screen: the toolbar docks to the new edges each time.
    if (overlay)
        overlay->installEventFilter(this);
}

bool Toolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        dock();
    return QWidget::eventFilter(watched, event);
}

QAbstractButton *Toolbar::button(const char *name) const
{
    for (QAbstractButton *b : m_buttons)
        if (b->objectName() == QLatin1String(name))
            return b;
    return nullptr;
}

void Toolbar::clicked(const ToolbarEntry &entry, QAbstractButton *b)
{
    if (entry.icon == ToolbarIcon::Collapse) {
        setCollapsed(!m_collapsed);
    } else if (entry.icon == ToolbarIcon::Swatch) {
        if (m_commands.setPenColour)
            m_commands.setPenColour(entry.colour);
    } else if (entry.icon == ToolbarIcon::Menu || entry.icon == ToolbarIcon::Width) {
        // Opens beside the button, towards the middle of the screen.
        const QPoint corner = m_side == Left ? b->rect().topRight() : b->rect().topLeft();
        if (m_commands.popup)
            m_commands.popup(entry.icon == ToolbarIcon::Menu ? nullptr : entry.menuItem, b->mapToGlobal(corner));
    } else if (entry.menuItem && m_commands.run) {
        m_commands.run(entry.menuItem);
    }
}

void Toolbar::setSide(Side side)
{
    m_side = side;
    writeSetting(m_settingsPath, QStringLiteral("toolbar/side"), side == Left ? QStringLiteral("left") : QStringLiteral("right"));
    layoutButtons();
    dock();
}

void Toolbar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    layoutButtons();
    dock();
}

void Toolbar::layoutButtons()
{
    const int columns = columnsFor(parentWidget() ? parentWidget()->height() : 0);
    int index = 0;
    for (QAbstractButton *b : m_buttons) {
        const bool isCollapse = b->objectName() == QLatin1String("Collapse");
        static_cast<ToolbarButton *>(b)->mirrored = isCollapse && ((m_side == Left) == m_collapsed);
        b->update();
        if (m_collapsed) {
            b->setVisible(isCollapse);
            if (isCollapse)
                b->move(kGap, kHandle + kGap);
            continue;
        }
        b->setVisible(true);
        b->move(kGap + (index % columns) * (kButton + kGap), kHandle + kGap + (index / columns) * (kButton + kGap));
        ++index;
    }
}

int Toolbar::columnsFor(int height)
{
    int columns = kMinColumns;
    while (std::size_t(columns) < kToolbarTableSize && toolbarSize(false, columns).height() > height)
        ++columns;
    return columns;
}

QRect Toolbar::geometryFor(Side side, const QSize &screen, bool collapsed)
{
    const QSize size = toolbarSize(collapsed, columnsFor(screen.height()));
    const int x = side == Left ? 0 : screen.width() - size.width();
    return {QPoint(x, std::max(0, (screen.height() - size.height()) / 2)), size};
}

QRect Toolbar::buttonRectFor(const char *name, Side side, const QSize &screen)
{
    const QPoint origin = geometryFor(side, screen, false).topLeft();
    for (std::size_t i = 0; i < kToolbarTableSize; ++i)
        if (std::strcmp(kToolbarTable[i].name, name) == 0) {
            const int columns = columnsFor(screen.height());
            const int col = int(i) % columns, row = int(i) / columns;
            return {origin + QPoint(kGap + col * (kButton + kGap), kHandle + kGap + row * (kButton + kGap)),
                    QSize(kButton, kButton)};
        }
    return {};
}

void Toolbar::dock()
{
    QWidget *overlay = parentWidget();
    if (!overlay)
        return;
    layoutButtons();
    QRect g = geometryFor(m_side, overlay->size(), m_collapsed);
    if (m_top >= 0)
        g.moveTop(std::clamp(m_top, 0, std::max(0, overlay->height() - g.height())));
    setGeometry(g);
}

void Toolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(QColor(0xDC, 0xDC, 0xDC));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The handle: two rows of grip dots.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x70, 0x70, 0x70));
    const int dots = m_collapsed ? 3 : 6;
    const qreal step = 8, x0 = (width() - (dots - 1) * step) / 2.0;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < dots; ++i)
            p.drawEllipse(QPointF(x0 + i * step, kHandle / 2.0 - 3 + row * 6), 1.6, 1.6);
}

void Toolbar::mousePressEvent(QMouseEvent *e)
{
    // Only the handle (what is not a button) drags; the overlay never sees the press.
    e->accept();
    if (e->button() == Qt::LeftButton)
        m_grab = e->position().toPoint();
}

void Toolbar::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    if (!m_grab)
        return;
    const QPoint topLeft = mapToParent(e->position().toPoint()) - *m_grab;
    move(topLeft);
}

void Toolbar::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (!m_grab)
        return;
    m_grab.reset();
    // Docks to the nearer edge at the height it was dropped.
    m_top = y();
    const int middle = parentWidget() ? parentWidget()->width() / 2 : 0;
    setSide(geometry().center().x() < middle ? Left : Right);
}

std::optional<bool> Toolbar::savedShown(const QString &settingsPath)
{
    if (settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile())
        return std::nullopt;
    QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    const QString value = settings.value(QStringLiteral("toolbar/shown")).toString();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void Toolbar::saveShown(const QString &settingsPath, bool shown)
{
    writeSetting(settingsPath, QStringLiteral("toolbar/shown"), shown);
}

std::optional<Toolbar::Side> Toolbar::savedSide(const QString &settingsPath)
{
    if (settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile())
        return std::nullopt;
    QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    const QString value = settings.value(QStringLiteral("toolbar/side")).toString();
    if (value == QLatin1String("left"))
        return Left;
    if (value == QLatin1String("right"))
        return Right;
    return std::nullopt;
}
