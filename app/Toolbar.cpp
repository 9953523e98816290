// The floating toolbar: its button table, its icons from the menu's icon set, docking by the
// handle, collapsing, and the settings file that remembers the side and the choice to show it.
#include "Toolbar.h"

#include "platform/SettingsFile.h"
#include "resources/Icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>

const ToolbarEntry kToolbarTable[] = {
    {"Pen", QT_TRANSLATE_NOOP("Toolbar", "画笔"), ToolbarIcon::Pen, "N16"},
    {"Palette", QT_TRANSLATE_NOOP("Toolbar", "选择颜色"), ToolbarIcon::Palette, "N5"},
    {"Red", QT_TRANSLATE_NOOP("Toolbar", "红色"), ToolbarIcon::Swatch, nullptr, 0xFFE02020},
    {"Blue", QT_TRANSLATE_NOOP("Toolbar", "蓝色"), ToolbarIcon::Swatch, nullptr, 0xFF0000FF},
    {"Black", QT_TRANSLATE_NOOP("Toolbar", "黑色"), ToolbarIcon::Swatch, nullptr, 0xFF000000},
    {"Green", QT_TRANSLATE_NOOP("Toolbar", "绿色"), ToolbarIcon::Swatch, nullptr, 0xFF00A000},
    {"Yellow", QT_TRANSLATE_NOOP("Toolbar", "黄色"), ToolbarIcon::Swatch, nullptr, 0xFFFFD000},
    {"Width", QT_TRANSLATE_NOOP("Toolbar", "画笔粗细"), ToolbarIcon::Width, "N6"},
    {"Eraser", QT_TRANSLATE_NOOP("Toolbar", "橡皮擦"), ToolbarIcon::Eraser, "Eraser"},
    {"Highlighter", QT_TRANSLATE_NOOP("Toolbar", "荧光笔"), ToolbarIcon::Highlighter, "Highlighter"},
    {"MultiWriter", QT_TRANSLATE_NOOP("Toolbar", "多人书写"), ToolbarIcon::MultiWriter, "MultiWriter"},
    {"Undo", QT_TRANSLATE_NOOP("Toolbar", "取消"), ToolbarIcon::Undo, "Delete"},
    {"Redo", QT_TRANSLATE_NOOP("Toolbar", "重做"), ToolbarIcon::Redo, "Redo"},
    {"WhiteBoard", QT_TRANSLATE_NOOP("Toolbar", "白板"), ToolbarIcon::WhiteBoard, "N15"},
    {"BlackBoard", QT_TRANSLATE_NOOP("Toolbar", "黑板"), ToolbarIcon::BlackBoard, "N20"},
    {"NewBoardPage", QT_TRANSLATE_NOOP("Toolbar", "新页"), ToolbarIcon::NewBoardPage, "NewBoardPage"},
    {"ExportLesson", QT_TRANSLATE_NOOP("Toolbar", "导出课堂"), ToolbarIcon::ExportLesson, "ExportLesson"},
    {"PrevBoardPage", QT_TRANSLATE_NOOP("Toolbar", "上一板页"), ToolbarIcon::PrevBoardPage, "PrevBoardPage"},
    {"NextBoardPage", QT_TRANSLATE_NOOP("Toolbar", "下一板页"), ToolbarIcon::NextBoardPage, "NextBoardPage"},
    {"Clear", QT_TRANSLATE_NOOP("Toolbar", "清除屏幕"), ToolbarIcon::Clear, "N4"},
    {"Capture", QT_TRANSLATE_NOOP("Toolbar", "采集/放大"), ToolbarIcon::Capture, "N34"},
    {"PrevPage", QT_TRANSLATE_NOOP("Toolbar", "上一页"), ToolbarIcon::PrevPage, "PrevPage"},
    {"NextPage", QT_TRANSLATE_NOOP("Toolbar", "下一页"), ToolbarIcon::NextPage, "NextPage"},
    {"RollCall", QT_TRANSLATE_NOOP("Toolbar", "随机提问"), ToolbarIcon::RollCall, "N28"},
    {"Timer", QT_TRANSLATE_NOOP("Toolbar", "计时器"), ToolbarIcon::Timer, "Timer"},
    {"DesktopMode", QT_TRANSLATE_NOOP("Toolbar", "桌面模式"), ToolbarIcon::DesktopMode, "DesktopMode"},
    {"Menu", QT_TRANSLATE_NOOP("Toolbar", "菜单"), ToolbarIcon::Menu, nullptr},
    {"Exit", QT_TRANSLATE_NOOP("Toolbar", "退出"), ToolbarIcon::Exit, "N1"},
    {"Collapse", QT_TRANSLATE_NOOP("Toolbar", "收起工具栏"), ToolbarIcon::Collapse, nullptr},
};
// The header declares the array without a bound, so code elsewhere needs this count to walk it. It
// follows the table by itself: 23 rows now.
const std::size_t kToolbarTableSize = sizeof(kToolbarTable) / sizeof(kToolbarTable[0]);

namespace {

// Keeps one choice in the settings file. A file that cannot be read as settings holds
// nothing worth keeping: it is replaced by a fresh one, so later choices are kept again.
// The toolbar goes on as the teacher left it whether or not that could be saved; a
// failure is said on stderr once, not at every move of the toolbar.
void writeSetting(const QString &path, const QString &key, const QVariant &value)
{
    if (path.isEmpty())
        return;
    static bool told = false;
    QString error;
    if (SettingsFile::setValue(path, key, value, error))
        told = false;
    else if (!told) {
        told = true;
        std::fprintf(stderr, "quorvel: %s\n", error.toLocal8Bit().constData());
    }
}

// Rounds up, so a partly filled last row still counts: 23 buttons in 2 columns give (23 + 1) / 2 =
// 12 rows, in 3 columns 25 / 3 = 8. The column count must not be zero.
int rowsFor(int columns)
{
    return int((kToolbarTableSize + std::size_t(columns) - 1) / std::size_t(columns));
}

// The toolbar's lengths at a display size.
struct Lengths {
    int button, handle, gap;
    explicit Lengths(qreal scale)
        : button(qRound(Toolbar::kButton * scale)), handle(qRound(Toolbar::kHandle * scale)),
          gap(qRound(Toolbar::kGap * scale))
    {
    }
    // Where the button in column `col` and row `row` sits on the toolbar.
    QPoint at(int col, int row) const { return {gap + col * (button + gap), handle + gap + row * (button + gap)}; }
};

QSize toolbarSize(bool collapsed, int columns, qreal scale)
{
    const Lengths l(scale);
    if (collapsed)
        return {l.button + 2 * l.gap, l.handle + l.button + 2 * l.gap};
    const int rows = rowsFor(columns);
    return {columns * l.button + (columns + 1) * l.gap, l.handle + rows * l.button + (rows + 1) * l.gap};
}

// A button of the table: no focus ever (Space and Return belong to the overlay), its
// icon drawn from the SVG art at the device's resolution, so it is sharp at any ratio.
class ToolbarButton : public QAbstractButton {
public:
    ToolbarButton(const ToolbarEntry &entry, QWidget *parent) : QAbstractButton(parent), m_entry(entry)
    {
        setObjectName(QString::fromLatin1(entry.name));
        setToolTip(QCoreApplication::translate("Toolbar", entry.tooltip));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(Toolbar::kButton, Toolbar::kButton);
        setCursor(Qt::ArrowCursor);
    }
    bool mirrored = false; // the collapse chevron points the other way
    int penWidth = 0;      // the width button draws the pen's width under its picture

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Insets are given for the usual size and grow with the button.
        const qreal k = width() / qreal(Toolbar::kButton);
        // What is chosen now stands pressed, with a blue frame, as a down button does.
        const bool on = isChecked();
        p.setPen(on ? QPen(QColor(0x30, 0x60, 0xC0), 3 * k) : QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(isDown() || on ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xF4, 0xF4, 0xF4));
        p.drawRoundedRect(on ? r.adjusted(k, k, -k, -k) : r, 6 * k, 6 * k);
        if (penWidth > 0) {
            drawToolbarIcon(p, r.adjusted(10 * k, 4 * k, -10 * k, -16 * k), m_entry.icon, m_entry.colour, mirrored);
            const qreal w = std::min(penWidth, 10);
            p.setPen(QPen(QColor(0x30, 0x30, 0x30), w, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(r.left() + 10 * k, r.bottom() - 8 * k), QPointF(r.right() - 10 * k, r.bottom() - 8 * k));
            return;
        }
        drawToolbarIcon(p, r.adjusted(8 * k, 8 * k, -8 * k, -8 * k), m_entry.icon, m_entry.colour, mirrored);
    }

private:
    const ToolbarEntry &m_entry;
};

} // namespace

void drawToolbarIcon(QPainter &p, const QRectF &r, ToolbarIcon icon, QRgb colour, bool mirrored)
{
    // The pictures come from the icon set the menu uses: a button that triggers a menu
    // item shows that item's picture, so a command looks the same in both places.
    const char *art = nullptr;
    switch (icon) {
    case ToolbarIcon::Pen: art = "curve"; break;
    case ToolbarIcon::Palette: art = "palette"; break;
    case ToolbarIcon::Width: art = "width-largest"; break;
    case ToolbarIcon::Eraser: art = "eraser"; break;
    case ToolbarIcon::Highlighter: art = "highlighter"; break;
    case ToolbarIcon::Undo: art = "undo"; break;
    case ToolbarIcon::Redo: art = "undo"; mirrored = true; break; // undo's arrow, turned the other way
    case ToolbarIcon::WhiteBoard: art = "board-white"; break;
    case ToolbarIcon::BlackBoard: art = "board-black"; break;
    case ToolbarIcon::Clear: art = "clear"; break;
    case ToolbarIcon::Capture: art = "capture"; break;
    case ToolbarIcon::PrevPage: art = "page-previous"; break;
    case ToolbarIcon::NextPage: art = "page-next"; break;
    case ToolbarIcon::RollCall: art = "roll-call"; break;
    case ToolbarIcon::Timer: art = "timer"; break;
    case ToolbarIcon::DesktopMode: art = "desktop-mode"; break;
    case ToolbarIcon::Menu: art = "menu"; break;
    case ToolbarIcon::Exit: art = "exit"; break;
    case ToolbarIcon::Collapse: art = "collapse"; break;
    case ToolbarIcon::NewBoardPage: art = "board-page-new"; break;
    case ToolbarIcon::PrevBoardPage: art = "board-page-previous"; break;
    case ToolbarIcon::NextBoardPage: art = "board-page-next"; break;
    case ToolbarIcon::ExportLesson: art = "export-lesson"; break;
    case ToolbarIcon::MultiWriter: art = "multi-writer"; break;
    case ToolbarIcon::Swatch: {
        // A swatch is the pen colour itself, not a picture: a disc of that colour.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max<qreal>(1.5, r.width() / 12)));
        p.setBrush(QColor::fromRgb(colour));
        p.drawEllipse(r.adjusted(r.width() * 0.05, r.height() * 0.05, -r.width() * 0.05, -r.height() * 0.05));
        p.restore();
        return;
    }
    }
    Icons::paint(p, r, QString::fromLatin1(art), mirrored);
}

Toolbar::Toolbar(QWidget *overlay, Commands commands, const QString &settingsPath)
    : QWidget(overlay), m_commands(std::move(commands)), m_settingsPath(settingsPath)
{
    setObjectName(QStringLiteral("Toolbar"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(QCoreApplication::translate("Toolbar", "拖动此处可停靠到左侧或右侧"));
    for (std::size_t i = 0; i < kToolbarTableSize; ++i) {
        const ToolbarEntry &entry = kToolbarTable[i];
        auto *b = new ToolbarButton(entry, this);
        b->setCheckable(true); // pressed while it stands for what is chosen (refresh)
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
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            dock();
            break;
        // A tool or colour chosen from the menu or by a key shows by the next move or key.
        // Not while a button is held: a stroke never changes the tool (a choice waits for
        // its release), and the pen's moves stay as cheap as they were.
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
                break;
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Enter:
        case QEvent::Show:
            if (isVisible())
                refresh();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Toolbar::refresh()
{
    for (std::size_t i = 0; i < m_buttons.size() && i < kToolbarTableSize; ++i) {
        auto *b = static_cast<ToolbarButton *>(m_buttons[i]);
        const ToolbarEntry &entry = kToolbarTable[i];
        const bool on = m_commands.isOn && m_commands.isOn(entry);
        if (b->isChecked() != on)
            b->setChecked(on);
        if (entry.icon == ToolbarIcon::Width && m_commands.penWidth && b->penWidth != m_commands.penWidth()) {
            b->penWidth = m_commands.penWidth();
            b->update();
        }
    }
}

// Finds a button by its table name, and gives null for a name that is not in the table.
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
    refresh();
}

// The side is set before the layout, because the chevron's direction depends on it. The choice is
// written on each call, even when the side stays the same.
void Toolbar::setSide(Side side)
{
    m_side = side;
    writeSetting(m_settingsPath, QStringLiteral("toolbar/side"), side == Left ? QStringLiteral("left") : QStringLiteral("right"));
    layoutButtons();
    dock();
}

// The collapsed state is not written to the settings, so a new toolbar starts expanded.
void Toolbar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    layoutButtons();
    dock();
}

void Toolbar::setScale(qreal scale)
{
    m_scale = scale;
    const int side = Lengths(scale).button;
    for (QAbstractButton *b : m_buttons)
        b->setFixedSize(side, side);
    dock();
}

void Toolbar::layoutButtons()
{
    const Lengths l(m_scale);
    const int columns = columnsFor(parentWidget() ? parentWidget()->height() : 0, m_scale);
    int index = 0;
    for (QAbstractButton *b : m_buttons) {
        const bool isCollapse = b->objectName() == QLatin1String("Collapse");
        static_cast<ToolbarButton *>(b)->mirrored = isCollapse && ((m_side == Left) == m_collapsed);
        b->update();
        if (m_collapsed) {
            b->setVisible(isCollapse);
            if (isCollapse)
                b->move(l.at(0, 0));
            continue;
        }
        b->setVisible(true);
        b->move(l.at(index % columns, index / columns));
        ++index;
    }
}

int Toolbar::columnsFor(int height, qreal scale)
{
    int columns = kMinColumns;
    while (std::size_t(columns) < kToolbarTableSize && toolbarSize(false, columns, scale).height() > height)
        ++columns;
    return columns;
}

QRect Toolbar::geometryFor(Side side, const QSize &screen, bool collapsed, qreal scale)
{
    const QSize size = toolbarSize(collapsed, columnsFor(screen.height(), scale), scale);
    const int x = side == Left ? 0 : screen.width() - size.width();
    return {QPoint(x, std::max(0, (screen.height() - size.height()) / 2)), size};
}

QRect Toolbar::buttonRectFor(const char *name, Side side, const QSize &screen, qreal scale)
{
    const QPoint origin = geometryFor(side, screen, false, scale).topLeft();
    const Lengths l(scale);
    for (std::size_t i = 0; i < kToolbarTableSize; ++i)
        if (std::strcmp(kToolbarTable[i].name, name) == 0) {
            const int columns = columnsFor(screen.height(), scale);
            return {origin + l.at(int(i) % columns, int(i) / columns), QSize(l.button, l.button)};
        }
    return {};
}

void Toolbar::dock()
{
    QWidget *overlay = parentWidget();
    if (!overlay)
        return;
    layoutButtons();
    QRect g = geometryFor(m_side, overlay->size(), m_collapsed, m_scale);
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
    const qreal k = m_scale, step = 8 * k, x0 = (width() - (dots - 1) * step) / 2.0;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < dots; ++i)
            p.drawEllipse(QPointF(x0 + i * step, Lengths(k).handle / 2.0 + (row * 6 - 3) * k), 1.6 * k, 1.6 * k);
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
    // The event position is relative to the toolbar, which itself moves during the drag, so it is
    // mapped to the overlay first. Taking off the grab point keeps the same spot of the handle
    // under the pointer. Limits apply only on release.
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
    // setSide() also docks and saves. A plain click on the handle comes through here too and fixes
    // the current height in place of the centred one.
    setSide(geometry().center().x() < middle ? Left : Right);
}

std::optional<bool> Toolbar::savedShown(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return std::nullopt;
    const QString value = SettingsFile::value(settingsPath, QStringLiteral("toolbar/shown")).toString();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void Toolbar::saveShown(const QString &settingsPath, bool shown)
{
    // The bool is stored in the INI file as the text true or false, the exact words savedShown()
    // compares with.
    writeSetting(settingsPath, QStringLiteral("toolbar/shown"), shown);
}

std::optional<Toolbar::Side> Toolbar::savedSide(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return std::nullopt;
    const QString value = SettingsFile::value(settingsPath, QStringLiteral("toolbar/side")).toString();
    if (value == QLatin1String("left"))
        return Left;
    if (value == QLatin1String("right"))
        return Right;
    return std::nullopt;
}
