// The overlay on a touch panel: touch points and a pen's tablet events go through the
// gesture machine, whose answers become the primary button's steps, the menu, undo and
// redo; palms and, with "多人书写", every finger go to the hands' own ink; fingers the
// Wayland desktop took before Qt delivered them; and the floating toolbar ("工具栏").
#include "Form1.h"
#include "Toolbar.h"

#include "capture/PicturePanel.h"
#include "scene/Scene.h"
#include "platform/SettingsFile.h"
#include "platform/WaylandTouchWatch.h"
#include "shapes/HandInk.h"
#include "touch/MenuLiftGuard.h"
#include "touch/TouchClock.h"
#include "touch/TouchGestures.h"
#include "touch/TouchHands.h"

#include <QAction>
#include <QApplication>
#include <QInputDevice>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <cstring>
#include <QPointer>
#include <QStyle>
#include <QTabletEvent>
#include <QTouchEvent>

namespace {
// The pen's tip goes through the machine as a touch point of its own.
constexpr int kPenTipId = -100;

bool hasTouchScreen()
{
    for (const QInputDevice *device : QInputDevice::devices())
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            return true;
    return false;
}

// How wide a palm of `mm` is in the overlay's pixels on `screen`.
double palmPixels(double mm, const QScreen *screen)
{
    if (!screen)
        return TouchHands::pixelsFor(mm, 0, 0, 96);
    return TouchHands::pixelsFor(mm, screen->geometry().width(), screen->physicalSize().width(),
                                 screen->logicalDotsPerInchX());
}

TouchPoint::State stateOf(QEventPoint::State state)
{
    switch (state) {
    case QEventPoint::Pressed:
        return TouchPoint::Pressed;
    case QEventPoint::Released:
        return TouchPoint::Released;
    case QEventPoint::Updated:
        return TouchPoint::Moved;
    default:
        return TouchPoint::Stationary;
    }
}
} // namespace

QString TForm1::settingsPath() const
{
    return ExeDir.isEmpty() ? QString() : SettingsFile::pathFor(ExeDir);
}

void TForm1::setUpTouch(const Options &options)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_touch = std::make_unique<TouchGestures>();
    m_hands = std::make_unique<TouchHands>();
    m_handInk = std::make_unique<HandInk>(*this);
    // The settings file may set another width for a palm, or 0 for no palm erasing.
    bool ok = false;
    const double mm = SettingsFile::value(settingsPath(), QStringLiteral("touch/palmWidthMm")).toDouble(&ok);
    m_palmMm = ok && mm >= 0 ? mm : TouchHands::kPalmMm;
    if (options.touchClock) {
        m_touchClock = options.touchClock;
    } else {
        m_ownTouchClock = std::make_unique<SteadyTouchClock>();
        m_touchClock = m_ownTouchClock.get();
    }

    Toolbar::Commands commands;
    commands.run = [this](const char *item) {
        if (QAction *a = menuAction(item))
            a->trigger();
    };
    commands.setPenColour = [this](QRgb rgb) {
        interruptRollCall();
        canvas().Pen.Color = fromQColor(QColor::fromRgb(rgb));
    };
    commands.popup = [this](const char *item, const QPoint &global) {
        QAction *a = item ? menuAction(item) : nullptr;
        QMenu *menu = a && a->menu() ? a->menu() : PopupMenu1;
        showMenuAt(mapFromGlobal(global), true);
        if (menu != PopupMenu1) {
            PopupMenu1->hide();
            menu->popup(global);
        }
    };
    commands.isOn = [this](const ToolbarEntry &e) {
        if (e.icon == ToolbarIcon::Swatch)
            return toQColor(canvas().Pen.Color).rgb() == e.colour;
        // The buttons of the tools a press will use: the pen, eraser, highlighter, capture.
        static const std::pair<const char *, int> tools[] = {
            {"N16", ToolPen}, {"Eraser", ToolEraser}, {"Highlighter", ToolHighlighter}, {"N34", ToolCapture}};
        for (const auto &[item, tool] : tools)
            if (e.menuItem && std::strcmp(e.menuItem, item) == 0)
                return Tool == tool;
        return e.menuItem && std::strcmp(e.menuItem, "MultiWriter") == 0 && multiWriter();
    };
    commands.penWidth = [this] { return canvas().Pen.Width; };
    m_toolbar = new Toolbar(this, commands, settingsPath());
    auto taken = [this](const std::vector<QPoint> &points) { touchTakenUnseen(points); };
    if (options.touchesTaken)
        options.touchesTaken(taken);
    else
        m_touchWatch = WaylandTouchWatch::create(this, taken);
    m_menuLift = new MenuLiftGuard(this);
    // Shown at start on a touch screen; after that the teacher's last choice wins.
    const bool touchScreen = options.touchScreen ? *options.touchScreen : hasTouchScreen();
    const bool shown = Toolbar::savedShown(settingsPath()).value_or(touchScreen);
    m_toolbar->setVisible(shown);
    if (QAction *a = menuAction("Toolbar"))
        a->setChecked(shown);
}

void TForm1::tearDownTouch()
{
    m_touchWatch.reset();
    if (m_touchClock)
        m_touchClock->cancelWake();
    // Strokes still being written are kept, as a lifted finger's would be.
    if (m_handInk)
        m_handInk->liftAll();
}

void TForm1::MultiWriterClick()
{
    handSteps(m_hands->cancel());
    m_hands->setWriters(!m_hands->writers());
    if (QAction *a = menuAction("MultiWriter"))
        a->setChecked(m_hands->writers());
    if (m_toolbar)
        m_toolbar->refresh();
}

bool TForm1::multiWriter() const
{
    return m_hands && m_hands->writers();
}

void TForm1::paintHands(QPainter &painter, const QRect &area)
{
    if (m_handInk)
        m_handInk->paintOver(painter, area);
}

void TForm1::handSteps(const std::vector<HandStep> &steps)
{
    for (const HandStep &s : steps) {
        switch (s.kind) {
        case HandStep::PalmDown:
            m_handInk->palm(s.id, s.pos, s.diameter);
            break;
        case HandStep::PalmMove:
            m_handInk->palmTo(s.id, s.pos, s.diameter);
            break;
        case HandStep::PalmUp:
            m_handInk->palmLift(s.id);
            break;
        case HandStep::WriterDown:
            interruptRollCall();
            m_handInk->write(s.id, s.pos);
            break;
        case HandStep::WriterMove:
            m_handInk->writeTo(s.id, s.pos);
            break;
        case HandStep::WriterUp:
            m_handInk->lift(s.id);
            break;
        case HandStep::WriterDrop:
            m_handInk->drop(s.id);
            break;
        case HandStep::Menu:
            touchActions({{TouchAction::Menu, s.pos}});
            break;
        }
    }
}

void TForm1::ToolbarClick()
{
    const bool shown = m_toolbar->isHidden();
    m_toolbar->setVisible(shown);
    if (QAction *a = menuAction("Toolbar"))
        a->setChecked(shown);
    Toolbar::saveShown(settingsPath(), shown);
}

void TForm1::showMenuAt(const QPoint &pos, bool byTouch)
{
    if (!PopupMenu1)
        return;
    // Two styles are made with the menu; switching makes the menu measure its items again.
    auto *style = PopupMenu1->findChild<QStyle *>(byTouch ? QStringLiteral("TouchMenuStyle") : QStringLiteral("MenuStyle"));
    if (style) {
        if (PopupMenu1->style() != style)
            PopupMenu1->setStyle(style);
        for (QMenu *m : PopupMenu1->findChildren<QMenu *>())
            if (m->style() != style)
                m->setStyle(style);
    }
    PopupMenu1->popup(mapToGlobal(pos));
}

bool TForm1::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        break;
    default:
        return QWidget::event(e);
    }
    auto *t = static_cast<QTouchEvent *>(e);
    // A touch pad moves the mouse pointer; only a touch screen is handled here.
    if (t->device() && t->device()->type() != QInputDevice::DeviceType::TouchScreen)
        return QWidget::event(e);
    if (e->type() == QEvent::TouchCancel) {
        handSteps(m_hands->cancel());
        touchActions(m_touch->takenAway(m_touchClock->now()));
        armTouchWake();
        return true;
    }
    if (e->type() == QEvent::TouchBegin) {
        if (!m_hands->idle())
            handSteps(m_hands->cancel());
        if (!m_touch->idle())
            touchActions(m_touch->cancel());
        m_hands->setPalmWidth(palmPixels(m_palmMm, m_screen));
        if (t->points().isEmpty())
            return true;
        // A touch that lands on the toolbar or a text box belongs to it: ignored here,
        // Qt turns it into a mouse click there. A picture panel gets the finger's steps.
        QWidget *child = childAt(t->points().front().position().toPoint());
        auto *panel = qobject_cast<PicturePanel *>(child);
        if (child && !panel) {
            e->ignore();
            return true;
        }
        m_touchPanel = panel;
        m_touchTool = panel ? -1 : 0;
    }
    std::vector<TouchPoint> points;
    for (const QEventPoint &p : t->points()) {
        const QSizeF contact = p.ellipseDiameters();
        points.push_back({p.id(), p.position().toPoint(), stateOf(p.state()), std::max(contact.width(), contact.height())});
    }
    const long long now = m_touchClock->now();
    std::vector<HandStep> steps;
    // Palms and writers act on the page, not on a picture panel over it.
    points = m_hands->sort(points, now, steps, m_touchTool != -1);
    handSteps(steps);
    touchActions(m_touch->feed(points, now));
    armTouchWake();
    e->accept();
    return true;
}

void TForm1::tabletEvent(QTabletEvent *e)
{
    const QPoint pos = e->position().toPoint();
    TouchPoint::State state;
    switch (e->type()) {
    case QEvent::TabletPress:
        state = TouchPoint::Pressed;
        break;
    case QEvent::TabletMove:
        state = TouchPoint::Moved;
        break;
    case QEvent::TabletRelease:
        state = TouchPoint::Released;
        break;
    default:
        e->ignore();
        return;
    }
    // Hovering, or a pen over a panel, a text box or the toolbar: Qt makes mouse events
    // of it for whatever is under the pen.
    if ((state == TouchPoint::Moved && !m_touchDown) || (state == TouchPoint::Pressed && childAt(pos))) {
        e->ignore();
        return;
    }
    if (state == TouchPoint::Pressed) {
        if (!m_touch->idle())
            touchActions(m_touch->cancel());
        m_touchPanel = nullptr;
        // The tip draws and the other end rubs out, whatever tool the menu chose.
        m_touchTool = e->pointerType() == QPointingDevice::PointerType::Eraser ? ToolEraser : ToolPen;
    }
    // The tip's pressure goes with the steps this event makes, and with no others.
    const QPointingDevice *device = e->pointingDevice();
    const bool pressure = device && device->capabilities().testFlag(QInputDevice::Capability::Pressure) &&
                          e->pointerType() != QPointingDevice::PointerType::Eraser;
    Pressure = pressure ? e->pressure() : -1;
    touchActions(m_touch->feed({{kPenTipId, pos, state}}, m_touchClock->now()));
    Pressure = -1;
    armTouchWake();
    e->accept();
}

void TForm1::armTouchWake()
{
    auto when = m_touch->deadline();
    if (const auto hands = m_hands->deadline(); hands && (!when || *hands < *when))
        when = hands;
    if (when) {
        m_touchClock->wakeAt(*when, [this] {
            const long long now = m_touchClock->now();
            handSteps(m_hands->tick(now));
            touchActions(m_touch->tick(now));
            armTouchWake();
        });
    } else {
        m_touchClock->cancelWake();
    }
}

void TForm1::touchActions(const std::vector<TouchAction> &actions)
{
    for (const TouchAction &a : actions) {
        const int x = a.pos.x(), y = a.pos.y();
        const bool onPanel = m_touchTool == -1;
        const QPoint inPanel = m_touchPanel ? m_touchPanel->mapFrom(this, a.pos) : QPoint();
        switch (a.kind) {
        case TouchAction::Press:
            m_touchDown = true;
            m_touchStart = a.pos;
            if (onPanel) {
                if (m_touchPanel)
                    Image0MouseDown(m_touchPanel, mbLeft, ssLeft, inPanel.x(), inPanel.y());
                break;
            }
            // As a click does: a touch outside a text box gives the keyboard back.
            if (QWidget *focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus))
                setFocus(Qt::OtherFocusReason);
            pressWith(m_touchTool ? m_touchTool : Tool, x, y);
            break;
        case TouchAction::Move:
            if (!m_touchDown)
                break;
            if (!onPanel)
                FormMouseMove(ssLeft, x, y);
            else if (m_touchPanel)
                Image0MouseMove(m_touchPanel, ssLeft, inPanel.x(), inPanel.y());
            break;
        case TouchAction::Release:
            if (!m_touchDown)
                break;
            m_touchDown = false;
            if (!onPanel)
                FormMouseUp(mbLeft, 0, x, y);
            else if (m_touchPanel)
                Image0MouseUp(m_touchPanel, mbLeft, 0, inPanel.x(), inPanel.y());
            break;
        case TouchAction::TakeBack:
            touchTakeBack();
            break;
        case TouchAction::Menu:
            showMenuAt(a.pos, true);
            // The finger (or pen) that held is still down on the menu's first item.
            if (m_menuLift && PopupMenu1 && PopupMenu1->isVisible())
                m_menuLift->arm(PopupMenu1);
            break;
        case TouchAction::Undo:
        case TouchAction::Redo:
            if (QAction *action = menuAction(a.kind == TouchAction::Undo ? "Delete" : "Redo"))
                action->trigger();
            break;
        }
    }
}

void TForm1::touchTakenUnseen(const std::vector<QPoint> &points)
{
    // With several writers every finger writes alone: no taps.
    if (multiWriter())
        return;
    // Fingers on the toolbar or a text box are theirs, as the touches Qt delivers are.
    std::vector<QPoint> onPage;
    for (const QPoint &p : points) {
        QWidget *child = childAt(p);
        if (!child || qobject_cast<PicturePanel *>(child))
            onPage.push_back(p);
        else if (onPage.empty())
            return;
    }
    if (onPage.size() < 2)
        return;
    touchActions(m_touch->takenUnseen(onPage.front()));
    armTouchWake();
}

void TForm1::touchTakeBack()
{
    if (!m_touchDown)
        return;
    m_touchDown = false;
    if (m_touchTool == -1) {
        // A panel nudged by the held finger goes back where it was.
        if (m_touchPanel) {
            const QPoint start = m_touchPanel->mapFrom(this, m_touchStart);
            Image0MouseMove(m_touchPanel, ssLeft, start.x(), start.y());
            Image0MouseUp(m_touchPanel, mbLeft, 0, start.x(), start.y());
        }
        return;
    }
    if (!gestureOpen())
        return;
    // The gesture goes back to where it began (a shape being moved returns), then the
    // tool drops what it made; nothing becomes a step of the page.
    FormMouseMove(ssLeft, m_touchStart.x(), m_touchStart.y());
    if (m_gesture == m_tools[ToolCapture].get()) {
        // A region of no size captures nothing; the release takes its outline away and
        // puts the pen back to plain drawing.
        FormMouseUp(mbLeft, 0, m_touchStart.x(), m_touchStart.y());
        return;
    }
    ToolHandler *tool = m_gesture;
    m_gesture = nullptr;
    const QPointer<QLineEdit> box = EditBox;
    const std::uint64_t steps = m_scene->stepsRecorded();
    if (tool)
        tool->Abandon(*this);
    // An eraser keeps what it rubbed out when abandoned; a held finger erased nothing.
    if (m_scene->stepsRecorded() != steps)
        m_scene->takeBack();
    if (!box)
        EditBox = nullptr;
    Pressed = false;
    PenDown = false;
    m_scene->Repaint();
}
