// The overlay over a slide show: page keys passed on to the slide show with the overlay
// stepping aside meanwhile, and desktop mode, where the overlay waits hidden until the
// program is started again.
#include "Form1.h"
#include "platform/SettingsFile.h"
#include "platform/WindowHints.h"
#include "PageTurn.h"
#include "ReturnButton.h"

#include "classroom/RollCall.h"
#include "platform/DesktopFocus.h"
#include "platform/GlobalKey.h"
#include "platform/KeySender.h"
#include "platform/Screen.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace {

// Runs `then` once `dialog` has closed (hidden or gone), from the event loop after it.
class WhenDialogCloses : public QObject {
public:
    WhenDialogCloses(QWidget *dialog, QObject *owner, std::function<void()> then)
        : QObject(owner), m_dialog(dialog), m_then(std::move(then))
    {
        setObjectName(QStringLiteral("comeBackAfterDialog"));
        dialog->installEventFilter(this);
        connect(dialog, &QObject::destroyed, this, &WhenDialogCloses::fire);
    }
    void setThen(std::function<void()> then) { m_then = std::move(then); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Hide)
            fire();
        return false;
    }

private:
    void fire()
    {
        // Hidden and then destroyed: the first of the two counts.
        if (!m_then)
            return;
        if (m_dialog) {
            m_dialog->removeEventFilter(this);
            disconnect(m_dialog, nullptr, this, nullptr);
        }
        QTimer::singleShot(0, parent(), std::exchange(m_then, nullptr));
        deleteLater();
    }
    QPointer<QWidget> m_dialog;
    std::function<void()> m_then;
};

// How long the notice stays up before the overlay steps aside when a page key cannot be
// sent: long enough to read one line.
constexpr int kAsideNoticeMs = 1500;

} // namespace

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Only while the overlay itself has the keyboard: a text box keeps its keys, also
    // those it lets pass up (Return). The key turns the page once it is let go.
    QWidget *focus = QApplication::focusWidget();
    const bool overlayHasKeys = !focus || focus == this;
    if (overlayHasKeys && PageTurner::isPageKey(event->key(), event->modifiers())) {
        // Struck while a turn is under way: the overlay may be gone before the key is let
        // go, so it is queued now and sent once it is up.
        if (turningPage())
            turnPage(event->key(), event->modifiers());
        else
            m_pageKeys.press(event->key(), event->modifiers(), event->isAutoRepeat());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent *event)
{
    const PageKeyLatch::Strike strike = m_pageKeys.release(event->key(), event->isAutoRepeat());
    if (strike.times == 0 && !(event->isAutoRepeat() && m_pageKeys.holding())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Keys struck in quick succession each turn a page, as they would in the slide show;
    // a held key turns as often as the keyboard repeated it.
    for (int i = 0; i < strike.times; ++i)
        turnPage(strike.key, strike.modifiers);
}

void TForm1::turnPage(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_goingAside || !PageTurner::isPageKey(key, modifiers))
        return;
    if (!turningPage() && !canSendKeysToDesktop()) {
        // Nothing can strike the key for the teacher here (a Wayland desktop without a
        // virtual keyboard): the overlay gets out of the way as in desktop mode, ink
        // kept, and the next start of the program brings it back on the slide then shown.
        showNotice(QCoreApplication::translate("SlideShow", "此桌面不能代为翻页：请直接翻页，再启动 Quorvel 回来"));
        m_goingAside = true;
        QTimer::singleShot(kAsideNoticeMs, this, [this] {
            m_goingAside = false;
            enterDesktopMode();
        });
        return;
    }
    if (!m_pageTurner) {
        PageTurner::Hooks hooks;
        hooks.hideOverlay = [this] { stepAside(); };
        hooks.showOverlay = [this](const QImage &shot) { showOverSnapshot(shot); };
        hooks.sendKey = [](int sentKey, Qt::KeyboardModifiers sentModifiers) {
            // The keyboard goes back to whoever had it before the overlay took it (the
            // slide show, or PointerRoot on a bare server) for the key; showing the
            // overlay again takes it back.
            DesktopFocus::giveBack();
            return sendKeyToDesktop(sentKey, sentModifiers);
        };
        hooks.keyDown = keyIsDown;
        // The screen the overlay covers, which need not be the primary one.
        hooks.grab = [this] { return grabScreen(screen()); };
        hooks.lastSnapshot = [this] { return Background; };
        hooks.notice = [this](const QString &text) { showNotice(text); };
        m_pageTurner = std::make_unique<PageTurner>(std::move(hooks));
    }
    m_pageTurner->turn(key, modifiers);
}

bool TForm1::turningPage() const
{
    return m_goingAside || (m_pageTurner && m_pageTurner->busy());
}

void TForm1::PrevPageClick() { turnPage(Qt::Key_PageUp); }
void TForm1::NextPageClick() { turnPage(Qt::Key_PageDown); }

void TForm1::DesktopModeClick()
{
    if (turningPage())
        return;
    enterDesktopMode();
}

void TForm1::enterDesktopMode()
{
    stepAside();
    m_desktopMode = true;
    offerWayBack();
}

void TForm1::offerWayBack()
{
    // On Wayland no window stays above a full-screen one; the teacher starts the program
    // again (the README says how to put that on a key).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    if (!m_returnButton)
        m_returnButton = std::make_unique<ReturnButton>([this] { comeBack(); });
    m_returnButton->showOn(m_screen ? m_screen.data() : screen());
    if (!m_returnKey) {
        m_returnKey = std::make_unique<GlobalKey>([this] { comeBack(); });
        QString text = QStringLiteral("F9");
        // Read as every setting is, without ever waiting on something that is no file.
        const QString path = settingsPath();
        const QVariant chosen = path.isEmpty() ? QVariant() : SettingsFile::value(path, QStringLiteral("slides/returnKey"));
        if (chosen.isValid())
            text = chosen.toString();
        if (!m_returnKey->setKey(text))
            m_wayBackNotice = QCoreApplication::translate("SlideShow", "设置文件里的返回键“%1”无法识别：请用屏幕边上的按钮返回").arg(text);
    }
    if (m_returnKey->grab() == GlobalKey::Grab::Taken && !m_returnKeyReported) {
        m_returnKeyReported = true;
        m_wayBackNotice =
            QCoreApplication::translate("SlideShow", "返回键 %1 已被其他程序占用：请用屏幕边上的按钮返回").arg(m_returnKey->key());
    }
}

void TForm1::withdrawWayBack()
{
    if (m_returnButton)
        m_returnButton->hideNow();
    if (m_returnKey)
        m_returnKey->ungrab();
}

void TForm1::comeBack(QScreen *to)
{
    if (turningPage())
        return;
    // One of the overlay's own dialogs is open: it stays on top with the keyboard. Put
    // under the overlay it would be hidden and, being modal, leave every key and click
    // dead; a move to another screen waits until it has closed.
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        WindowHints::activate(dialog);
        if (to && to != m_screen) {
            QPointer<QScreen> target(to);
            auto later = [this, target] {
                if (!target)
                    return;
                comeBack(target);
            };
            if (auto *waiting = findChild<WhenDialogCloses *>(QStringLiteral("comeBackAfterDialog"),
                                                              Qt::FindDirectChildrenOnly))
                waiting->setThen(later);
            else
                new WhenDialogCloses(dialog, this, later);
        }
        return;
    }
    // The button is never in the snapshot: it is off the screen before the grab.
    withdrawWayBack();
    if (to && to != m_screen) {
        // Brought to another screen: its own page, on a picture of it.
        const bool wasAside = m_desktopMode;
        m_desktopMode = false;
        moveToScreen(to, false);
        if (wasAside || !isActiveWindow())
            WindowHints::activate(this);
        setFocus(Qt::OtherFocusReason);
        if (m_coverWatch)
            m_coverWatch->setEnabled(true);
        return;
    }
    if (!m_desktopMode) {
        // Already on the screen: only brought to the front.
        WindowHints::activate(this);
        return;
    }
    m_desktopMode = false;
    showOverSnapshot(grabScreen(screen()));
}

void TForm1::stepAside()
{
    finishOpenGesture();
    interruptRollCall();
    if (PopupMenu1)
        PopupMenu1->hide();
    // Stepping aside on purpose: the slide show may have the screen now.
    if (m_coverWatch)
        m_coverWatch->setEnabled(false);
    hide();
    // The screen is grabbed only once the server has unmapped the overlay.
    syncWithDisplay();
}

void TForm1::showOverSnapshot(const QImage &snapshot)
{
    const bool wasBoard = BoardMode;
    finishOpenGesture();
    // A board ends: the new picture is the slide's.
    m_scene->newSnapshot(fittedSnapshot(snapshot, Background.size(), Background.devicePixelRatio()));
    if (wasBoard)
        canvas().Pen.Color = ColorDialog1Color;
    EditBox = nullptr;
    afterHistoryStep();
    // The overlay comes back on top with the keyboard, full screen over the slides.
    WindowHints::showCoveringScreen(this);
    setFocus(Qt::OtherFocusReason);
    if (m_coverWatch && !m_desktopMode)
        m_coverWatch->setEnabled(true);
    if (!m_wayBackNotice.isEmpty()) {
        showNotice(m_wayBackNotice);
        m_wayBackNotice.clear();
    }
}
