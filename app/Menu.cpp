// Builds the pop-up command menu from its table and carries out the simple commands:
// tool choice, pen width and colour, the capture-storage toggle, help and exit.
#include "Form1.h"
#include "DisplaySize.h"
#include "MenuTable.h"
#include "HelpPage.h"

#include "classroom/ClassTimer.h"
#include "classroom/PresentationAids.h"
#include "classroom/Classroom.h"
#include "classroom/RollCall.h"
#include "platform/Application.h"
#include "platform/SettingsFile.h"
#include "platform/Sound.h"
#include "resources/Icons.h"
#include "scene/Scene.h"
#include "shapes/ShapeTools.h"
#include "touch/TouchClock.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <exception>

// Where the settings file keeps whether 笔锋 is on.
constexpr char kBrushTipKey[] = "pen/brushTip";

namespace {

// The menu's style: the platform style with 32-pixel item icons. Opened by touch, its
// items are at least minItemHeight tall, enough for a finger.
// At another display size, icons, rows and the finger's minimum grow with it.
class MenuIconStyle : public QProxyStyle {
public:
    explicit MenuIconStyle(int minItemHeight = 0) : m_minItemHeight(minItemHeight) {}
    void setScale(qreal scale) { m_scale = scale; }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return qRound(32 * m_scale);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The platform style sizes a check box by the icon column, which makes it taller
    // than a row without an icon ("采集存储"), so the row's clip cut it off. Such an
    // item is drawn plain, and its check box at the height of its own row.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable ||
            !item->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain = *item;
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &plain, painter, widget);

        const QRect row = item->rect;
        const int side = std::max(row.height() - 2 * kCheckMargin, 1);
        const int column = std::max(item->maxIconWidth, side);
        const QRect box(row.left() + kCheckMargin + (column - side) / 2, row.top() + (row.height() - side) / 2, side,
                        side);
        QStyleOptionButton indicator;
        indicator.QStyleOption::operator=(*option);
        indicator.state &= ~(State_On | State_Off);
        indicator.state |= item->checked ? State_On : State_Off;
        indicator.rect = visualRect(item->direction, row, box);
        const bool exclusive = item->checkType == QStyleOptionMenuItem::Exclusive;
        proxy()->drawPrimitive(exclusive ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &indicator, painter,
                               widget);
    }

private:
    static constexpr int kCheckMargin = 4;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator) {
            // The platform style's margins around the text and icon grow too, so a row
            // is as many times its usual height as the display size says.
            const int margins = s.height() - size.height();
            s.setHeight(std::max(size.height() + qRound(margins * m_scale), qRound(m_minItemHeight * m_scale)));
        }
        return s;
    }

private:
    int m_minItemHeight;
    qreal m_scale = 1.0;
};

// While a text box has the focus, the window's shortcut keys belong to it: Ctrl+Z and
// Ctrl+X undo and cut inside the typed text, and no key of the menu fires behind the
// teacher's back. The text box lets a key it does not use pass up to the window, where
// this takes it before the window's shortcuts can.
class TextBoxKeys : public QObject {
public:
    explicit TextBoxKeys(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::ShortcutOverride &&
            qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
            m_window->isAncestorOf(QApplication::focusWidget())) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

const MenuEntry kMenuTable[] = {
    {"N4", QT_TRANSLATE_NOOP("Menu", "清除屏幕"), 0, 2, 10, "", &TForm1::N4Click},
    {"N6", QT_TRANSLATE_NOOP("Menu", "画笔粗细"), 0, 2, 42, "", nullptr},
    {"N7", QT_TRANSLATE_NOOP("Menu", "最大"), 1, 2, 42, "", &TForm1::N7Click, MenuCheckable | MenuPenWidth},
    {"N8", QT_TRANSLATE_NOOP("Menu", "较大"), 1, 2, 36, "", &TForm1::N8Click, MenuCheckable | MenuPenWidth},
    {"N9", QT_TRANSLATE_NOOP("Menu", "一般"), 1, 2, 35, "", &TForm1::N9Click, MenuCheckable | MenuPenWidth | MenuChecked},
    {"N10", QT_TRANSLATE_NOOP("Menu", "较小"), 1, 2, 48, "", &TForm1::N10Click, MenuCheckable | MenuPenWidth},
    {"N11", QT_TRANSLATE_NOOP("Menu", "最小"), 1, 2, 49, "", &TForm1::N11Click, MenuCheckable | MenuPenWidth},
    {"N5", QT_TRANSLATE_NOOP("Menu", "画笔颜色"), 0, 2, 21, "", &TForm1::N5Click},
    {"N13", QT_TRANSLATE_NOOP("Menu", "画笔类型"), 0, 2, 33, "", nullptr},
    {"N16", QT_TRANSLATE_NOOP("Menu", "曲线"), 1, 4, 0, "", &TForm1::N16Click},
    {"N23", QT_TRANSLATE_NOOP("Menu", "闭线"), 1, 4, 2, "", &TForm1::N23Click},
    {"N17", "-", 1, 0, -1, "", nullptr},
    {"Line", QT_TRANSLATE_NOOP("Menu", "直线"), 1, 4, 5, "", &TForm1::LineClick},
    {"Rectt", QT_TRANSLATE_NOOP("Menu", "矩形"), 1, 4, 4, "", &TForm1::RecttClick},
    {"N18", QT_TRANSLATE_NOOP("Menu", "圆形"), 1, 4, 6, "", &TForm1::N18Click},
    {"N24", QT_TRANSLATE_NOOP("Menu", "方向"), 1, 4, 7, "", &TForm1::N24Click},
    {"N19", QT_TRANSLATE_NOOP("Menu", "输入文字"), 0, 2, 31, "", &TForm1::N19Click},
    {"N15", QT_TRANSLATE_NOOP("Menu", "白板"), 0, 2, 8, "", &TForm1::N15Click},
    {"N20", QT_TRANSLATE_NOOP("Menu", "黑板"), 0, 2, 9, "", &TForm1::N20Click},
    {"N34", QT_TRANSLATE_NOOP("Menu", "采集/放大"), 0, 2, 58, "", &TForm1::N34Click},
    {"N12", QT_TRANSLATE_NOOP("Menu", "保存"), 0, 2, 7, "", &TForm1::N12Click},
    {"N3", QT_TRANSLATE_NOOP("Menu", "课堂管理"), 0, 2, 1, "", nullptr},
    {"N27", QT_TRANSLATE_NOOP("Menu", "标注重点"), 1, 2, 34, "", &TForm1::N27Click},
    {"N30", QT_TRANSLATE_NOOP("Menu", "播放重点"), 1, 2, 4, "", &TForm1::N30Click},
    {"N31", QT_TRANSLATE_NOOP("Menu", "播放文件"), 1, 2, 56, "", &TForm1::N31Click},
    {"N29", "-", 1, 0, -1, "", nullptr},
    {"N28", QT_TRANSLATE_NOOP("Menu", "随机提问"), 1, 2, 40, "", &TForm1::N28Click, MenuKeepsRollCall},
    {"N32", "-", 1, 0, -1, "", nullptr},
    {"N33", QT_TRANSLATE_NOOP("Menu", "字体设置"), 1, 0, -1, "", &TForm1::N33Click},
    {"N35", QT_TRANSLATE_NOOP("Menu", "采集存储"), 1, 0, -1, "", &TForm1::N35Click, MenuCheckable | MenuOwnsCheck},
    {"RollCallSeparator", "-", 1, 0, -1, "", nullptr},
    {"ChooseClass", QT_TRANSLATE_NOOP("Menu", "选择班级…"), 1, 0, -1, "", &TForm1::ChooseClassClick},
    {"Absence", QT_TRANSLATE_NOOP("Menu", "缺席设置…"), 1, 0, -1, "", &TForm1::AbsentClick},
    {"RestartRound", QT_TRANSLATE_NOOP("Menu", "重新开始本轮"), 1, 0, -1, "", &TForm1::RestartRoundClick},
    {"Timer", QT_TRANSLATE_NOOP("Menu", "计时器…"), 1, 5, 14, "", &TForm1::TimerClick},
    {"N14", QT_TRANSLATE_NOOP("Menu", "移动"), 0, 2, 14, "Ctrl+M", &TForm1::N14Click},
    {"Delete", QT_TRANSLATE_NOOP("Menu", "取消"), 0, 2, 22, "Ctrl+Z", &TForm1::DeleteClick},
    {"N2", "-", 0, 0, -1, "", nullptr},
    {"N22", QT_TRANSLATE_NOOP("Menu", "帮助"), 0, 2, 57, "", &TForm1::N22Click},
    {"N25", QT_TRANSLATE_NOOP("Menu", "使用说明"), 1, 4, 9, "", &TForm1::N25Click},
    {"N26", QT_TRANSLATE_NOOP("Menu", "关于"), 1, 4, 10, "", &TForm1::N26Click},
    {"More", QT_TRANSLATE_NOOP("Menu", "更多"), 0, 0, -1, "", nullptr},
    {"Redo", QT_TRANSLATE_NOOP("Menu", "重做"), 1, 5, 0, "Ctrl+Y; Ctrl+Shift+Z", &TForm1::RedoClick},
    {"Eraser", QT_TRANSLATE_NOOP("Menu", "橡皮擦"), 1, 5, 1, "E", nullptr, 0, ToolEraser},
    {"Highlighter", QT_TRANSLATE_NOOP("Menu", "荧光笔"), 1, 5, 2, "H", nullptr, 0, ToolHighlighter},
    {"Laser", QT_TRANSLATE_NOOP("Menu", "激光笔"), 1, 5, 3, "L", nullptr, 0, ToolLaser},
    {"CopyScreen", QT_TRANSLATE_NOOP("Menu", "复制屏幕"), 1, 5, 4, "Ctrl+C", &TForm1::CopyScreenClick},
    {"N36", "-", 1, 0, -1, "", nullptr},
    {"PrevPage", QT_TRANSLATE_NOOP("Menu", "上一页"), 1, 5, 5, "", &TForm1::PrevPageClick},
    {"NextPage", QT_TRANSLATE_NOOP("Menu", "下一页"), 1, 5, 6, "", &TForm1::NextPageClick},
    {"DesktopMode", QT_TRANSLATE_NOOP("Menu", "桌面模式"), 1, 5, 7, "Ctrl+D", &TForm1::DesktopModeClick},
    {"SwitchScreen", QT_TRANSLATE_NOOP("Menu", "切换屏幕"), 1, 5, 8, "Ctrl+Tab", &TForm1::SwitchScreenClick},
    {"Toolbar", QT_TRANSLATE_NOOP("Menu", "工具栏"), 1, 5, 9, "Ctrl+T", &TForm1::ToolbarClick, MenuCheckable | MenuOwnsCheck},
    {"Spotlight", QT_TRANSLATE_NOOP("Menu", "聚光灯"), 1, 5, 10, "S", &TForm1::SpotlightClick, MenuCheckable | MenuOwnsCheck},
    {"Curtain", QT_TRANSLATE_NOOP("Menu", "幕布"), 1, 5, 11, "K", &TForm1::CurtainClick, MenuCheckable | MenuOwnsCheck},
    {"Magnifier", QT_TRANSLATE_NOOP("Menu", "放大镜"), 1, 5, 12, "Z", &TForm1::MagnifierClick, MenuCheckable | MenuOwnsCheck},
    {"InkToShape", QT_TRANSLATE_NOOP("Menu", "图形识别"), 1, 5, 13, "", &TForm1::InkToShapeClick, MenuCheckable | MenuOwnsCheck},
    {"N37", "-", 1, 0, -1, "", nullptr},
    {"NewBoardPage", QT_TRANSLATE_NOOP("Menu", "新页"), 1, 5, 15, "Ctrl+N", &TForm1::NewBoardPageClick},
    {"PrevBoardPage", QT_TRANSLATE_NOOP("Menu", "上一板页"), 1, 5, 16, "[", &TForm1::PrevBoardPageClick},
    {"NextBoardPage", QT_TRANSLATE_NOOP("Menu", "下一板页"), 1, 5, 17, "]", &TForm1::NextBoardPageClick},
    {"ExportLesson", QT_TRANSLATE_NOOP("Menu", "导出课堂…"), 1, 5, 18, "Ctrl+E", &TForm1::ExportLessonClick},
    {"BrushTip", QT_TRANSLATE_NOOP("Menu", "笔锋"), 1, 5, 19, "", &TForm1::BrushTipClick, MenuCheckable | MenuOwnsCheck},
    {"MultiWriter", QT_TRANSLATE_NOOP("Menu", "多人书写"), 1, 5, 20, "", &TForm1::MultiWriterClick, MenuCheckable | MenuOwnsCheck},
    {"DisplaySize", QT_TRANSLATE_NOOP("Menu", "显示大小"), 1, 0, -1, "", nullptr},
    {"DisplaySize10", QT_TRANSLATE_NOOP("Menu", "1.0倍"), 2, 0, -1, "", &TForm1::DisplaySize10Click, MenuCheckable | MenuDisplaySize | MenuChecked},
    {"DisplaySize15", QT_TRANSLATE_NOOP("Menu", "1.5倍"), 2, 0, -1, "", &TForm1::DisplaySize15Click, MenuCheckable | MenuDisplaySize},
    {"DisplaySize20", QT_TRANSLATE_NOOP("Menu", "2.0倍"), 2, 0, -1, "", &TForm1::DisplaySize20Click, MenuCheckable | MenuDisplaySize},
    {"N21", "-", 0, 0, -1, "", nullptr},
    {"N1", QT_TRANSLATE_NOOP("Menu", "退出"), 0, 2, 6, "Ctrl+X", &TForm1::N1Click},
};
const std::size_t kMenuTableSize = sizeof(kMenuTable) / sizeof(kMenuTable[0]);

QString menuCaption(const MenuEntry &entry) { return QCoreApplication::translate("Menu", entry.caption); }

void TForm1::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto *widths = new QActionGroup(this);
    widths->setExclusive(true);
    auto *sizes = new QActionGroup(this);
    sizes->setExclusive(true);

    // The menu each depth's rows go into: the last one opened a level up.
    QMenu *menus[3] = {PopupMenu1, nullptr, nullptr};
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        const QString caption = menuCaption(e);
        QMenu *parent = menus[e.depth];
        QAction *action = nullptr;
        const bool opensSubmenu = e.depth < 2 && i + 1 < kMenuTableSize && kMenuTable[i + 1].depth == e.depth + 1;
        if (caption == QLatin1String("-")) {
            action = parent->addSeparator();
        } else if (opensSubmenu) {
            menus[e.depth + 1] = parent->addMenu(caption);
            action = menus[e.depth + 1]->menuAction();
        } else {
            action = parent->addAction(caption);
        }
        action->setObjectName(QString::fromLatin1(e.name));
        if (e.imageIndex >= 0)
            action->setIcon(Icons::imageListIcon(e.imageList, e.imageIndex));
        if (*e.shortcut) {
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(e.shortcut)));
            // The labelled keys work with the menu closed too; a focused text box
            // keeps its own undo and cut keys.
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        if (e.flags & MenuCheckable) {
            action->setCheckable(true);
            action->setChecked(e.flags & MenuChecked);
        }
        if (e.flags & MenuPenWidth)
            widths->addAction(action);
        if (e.flags & MenuDisplaySize)
            sizes->addAction(action);
        if (e.handler || e.tool) {
            const auto handler = e.handler;
            const int tool = e.tool;
            // An item whose handler toggles its own check mark has the toggle Qt applies
            // before emitting triggered taken back first.
            const bool ownsCheck = e.flags & MenuOwnsCheck;
            const bool keepsRollCall = e.flags & MenuKeepsRollCall;
            connect(action, &QAction::triggered, this, [this, handler, tool, action, ownsCheck, keepsRollCall] {
                if (ownsCheck)
                    action->setChecked(!action->isChecked());
                if (!keepsRollCall)
                    interruptRollCall();
                // Caught here, not in the application's notify: an exception must not
                // unwind through Qt's signal delivery, which skips Qt's own clean-up.
                const int toolBefore = Tool;
                try {
                    if (handler)
                        (this->*handler)();
                    else
                        chooseTool(tool);
                    toolLeft(toolBefore);
                } catch (const std::exception &error) {
                    Application::reportException(QString::fromLocal8Bit(error.what()));
                } catch (...) {
                    Application::reportException(QCoreApplication::translate("Menu", "未知错误"));
                }
            });
        }
    }
    // Icons show at 32x32 in the menu and every submenu.
    auto *style = new MenuIconStyle;
    style->setParent(PopupMenu1);
    style->setObjectName(QStringLiteral("MenuStyle"));
    PopupMenu1->setStyle(style);
    for (QMenu *m : PopupMenu1->findChildren<QMenu *>())
        m->setStyle(style);
    // The same with items tall enough for a finger, for a menu opened by touch.
    auto *touchStyle = new MenuIconStyle(40);
    touchStyle->setParent(PopupMenu1);
    touchStyle->setObjectName(QStringLiteral("TouchMenuStyle"));
    installEventFilter(new TextBoxKeys(this));
    // 笔锋 is as the teacher left it in the last run.
    const QString settings = settingsPath();
    if (!settings.isEmpty() && SettingsFile::value(settings, QLatin1String(kBrushTipKey)).toString() == QLatin1String("true"))
        setBrushTip(true);
}

void TForm1::scaleMenu(qreal scale)
{
    if (!PopupMenu1)
        return;
    for (const char *name : {"MenuStyle", "TouchMenuStyle"})
        if (auto *style = PopupMenu1->findChild<QStyle *>(QLatin1String(name)))
            static_cast<MenuIconStyle *>(style)->setScale(scale);
    // Submenus are windows of their own, which take no font from the menu.
    const QFont font = DisplaySize::scaled(QApplication::font(PopupMenu1), scale);
    PopupMenu1->setFont(font);
    for (QMenu *m : PopupMenu1->findChildren<QMenu *>())
        m->setFont(font);
}

QAction *TForm1::menuAction(const char *componentName) const
{
    if (!PopupMenu1)
        return nullptr;
    return PopupMenu1->findChild<QAction *>(QString::fromLatin1(componentName), Qt::FindChildrenRecursively);
}

bool TForm1::captureStorageChecked() const
{
    QAction *a = menuAction("N35");
    return a && a->isChecked();
}

void TForm1::interruptRollCall()
{
    if (m_rollCall && m_rollCall->running())
        m_rollCall->stop();
}

void TForm1::setPenWidth(int width, const char *item)
{
    canvas().Pen.Width = width;
    if (QAction *a = menuAction(item))
        a->setChecked(true);
}

void TForm1::N7Click() { setPenWidth(10, "N7"); }
void TForm1::N8Click() { setPenWidth(5, "N8"); }
void TForm1::N9Click() { setPenWidth(3, "N9"); }
void TForm1::N10Click() { setPenWidth(2, "N10"); }
void TForm1::N11Click() { setPenWidth(1, "N11"); }

void TForm1::N5Click()
{
    TColor c = ColorDialog1Color;
    if (m_dialogs->chooseColor(c)) {
        ColorDialog1Color = c;
        canvas().Pen.Color = c;
    }
}

void TForm1::N16Click()
{
    Tool = ToolPen;
    ShapeToolChosen = false;
}
void TForm1::N23Click() { Tool = ToolChain; }
void TForm1::LineClick()
{
    Tool = ToolLine;
    ShapeToolChosen = true;
}
void TForm1::RecttClick()
{
    Tool = ToolRect;
    ShapeToolChosen = true;
}
void TForm1::N18Click()
{
    Tool = ToolEllipse;
    ShapeToolChosen = true;
}
void TForm1::N24Click() { Tool = ToolArrow; }
void TForm1::N19Click()
{
    Tool = ToolText;
    TextArmed = true;
}
void TForm1::N34Click() { Tool = ToolCapture; }
void TForm1::N14Click()
{
    // During a gesture the key waits for the release, so the gesture ends as it began.
    if (Pressed)
        PendingTool = ToolMove;
    else
        Tool = ToolMove;
}

void TForm1::N35Click()
{
    if (QAction *a = menuAction("N35"))
        a->setChecked(!a->isChecked());
}

void TForm1::DeleteClick()
{
    // A gesture in progress is not a step yet; undoing under it would pull the page
    // from beneath the tool.
    if (gestureOpen())
        return;
    if (m_scene->undo())
        afterHistoryStep();
}

void TForm1::RedoClick()
{
    if (gestureOpen())
        return;
    if (m_scene->redo())
        afterHistoryStep();
}

void TForm1::chooseTool(int code)
{
    // During a gesture the choice waits for the release like the move key, so a gesture
    // ends under the tool that began it.
    if (gestureOpen())
        PendingTool = code;
    else
        Tool = code;
}

void TForm1::N22Click() {}
void TForm1::N25Click()
{
    if (auto *open = findChild<HelpPage *>(QString(), Qt::FindDirectChildrenOnly)) {
        open->raise();
        return;
    }
    new HelpPage(this, helpPageHtml({QDir::toNativeSeparators(ExeDir)}), UiScale);
}
void TForm1::N1Click() { close(); }

void TForm1::N27Click() { Classroom::Stamp(*this); }
void TForm1::N30Click() { Classroom::PlayKeyPoints(*this); }
void TForm1::N31Click() { Classroom::PlayFile(*this); }
void TForm1::N33Click() { Classroom::ChooseFont(*this); }
RollCall &TForm1::ensureRollCall()
{
    if (!m_rollCall)
        m_rollCall = std::make_unique<RollCall>();
    return *m_rollCall;
}

void TForm1::N28Click() { ensureRollCall().start(*this); }
void TForm1::ChooseClassClick() { ensureRollCall().chooseClass(*this); }
void TForm1::AbsentClick() { ensureRollCall().editAbsent(*this); }
void TForm1::RestartRoundClick() { ensureRollCall().restartRound(*this); }
namespace {

// Shows the aid of type T over the overlay, or takes it away if it is on; its menu row
// is checked while it shows, and Esc ends it as the command does.
template <typename T, typename Make>
void toggleAid(TForm1 &form, const char *item, Make make)
{
    QAction *action = form.menuAction(item);
    if (T *on = form.findChild<T *>(QString(), Qt::FindDirectChildrenOnly)) {
        delete on;
        if (action)
            action->setChecked(false);
        return;
    }
    T *aid = make();
    QObject::connect(aid, &T::endRequested, aid, [aid, action] {
        aid->deleteLater();
        if (action)
            action->setChecked(false);
    });
    if (action)
        action->setChecked(true);
}

} // namespace

void TForm1::SpotlightClick()
{
    toggleAid<Spotlight>(*this, "Spotlight", [this] { return new Spotlight(this); });
}
void TForm1::CurtainClick()
{
    toggleAid<Curtain>(*this, "Curtain", [this] { return new Curtain(this, Qt::black); });
}
void TForm1::MagnifierClick()
{
    toggleAid<Loupe>(*this, "Magnifier", [this] {
        Scene *scene = m_scene.get();
        return new Loupe(this, [scene]() -> const QImage & { return scene->image(); });
    });
}

void TForm1::InkToShapeClick()
{
    auto *pen = static_cast<PenTool *>(toolFor(ToolPen));
    pen->setInkToShape(!pen->inkToShape());
    if (QAction *a = menuAction("InkToShape"))
        a->setChecked(pen->inkToShape());
}

void TForm1::BrushTipClick()
{
    setBrushTip(!static_cast<PenTool *>(toolFor(ToolPen))->brushTip());
    const QString path = settingsPath();
    QString error;
    if (!path.isEmpty() && !SettingsFile::setValue(path, QLatin1String(kBrushTipKey), brushTipOn(), error))
        showNotice(error);
}

bool TForm1::brushTipOn() const
{
    return static_cast<PenTool *>(toolFor(ToolPen))->brushTip();
}

void TForm1::setBrushTip(bool on)
{
    static_cast<PenTool *>(toolFor(ToolPen))->setBrushTip(on);
    if (QAction *a = menuAction("BrushTip"))
        a->setChecked(on);
}

void TForm1::TimerClick()
{
    // One timer at a time: choosing it again brings the running one's chooser back.
    if (auto *timer = findChild<ClassTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        timer->showChooser();
        timer->raise();
        return;
    }
    TouchClock *clock = m_touchClock;
    new ClassTimer(
        this, [clock] { return clock->now(); }, m_timerRing ? m_timerRing : std::function<void()>(playAlarmSound));
}
