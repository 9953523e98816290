// The page turn's steps, driven by a timer so the event loop keeps running (and more
// keys can queue) while the slide show draws its next page.
#include "PageTurn.h"

#include <QCoreApplication>

PageTurner::PageTurner(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

const std::vector<PageTurner::PageKey> &PageTurner::pageKeys()
{
    // The keys a presenter's clicker sends, and the keyboard's own page keys. Esc is
    // never among them: it always belongs to the overlay.
    static const std::vector<PageKey> keys = {
        {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},    {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::NoModifier},    {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_B, Qt::NoModifier},        {Qt::Key_Period, Qt::NoModifier},
        {Qt::Key_F5, Qt::NoModifier},       {Qt::Key_F5, Qt::ShiftModifier},
    };
    return keys;
}

bool PageTurner::isPageKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    for (const PageKey &k : pageKeys())
        if (k.key == key && k.modifiers == modifiers)
            return true;
    return false;
}

void PageTurner::turn(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isPageKey(key, modifiers))
        return;
    m_queue.emplace_back(key, modifiers & ~Qt::KeypadModifier);
    if (m_busy)
        return;
    m_busy = true;
    m_hooks.hideOverlay();
    m_last = m_hooks.lastSnapshot();
    sendNext();
}

void PageTurner::sendNext()
{
    // A key struck again while the last one was on its way may still be down.
    if (m_hooks.keyDown && m_keyUpWait < kLimitMs && m_hooks.keyDown(m_queue.front().first)) {
        m_keyUpWait += kPollMs;
        QTimer::singleShot(kPollMs, this, [this] { sendNext(); });
        return;
    }
    m_keyUpWait = 0;
    const auto [key, modifiers] = m_queue.front();
    m_queue.pop_front();
    m_before = m_last;
    m_changed = false;
    if (!m_hooks.sendKey(key, modifiers)) {
        m_queue.clear();
        if (m_hooks.notice)
            m_hooks.notice(QCoreApplication::translate("PageTurn", "无法把翻页键送到幻灯片"));
        finish();
        return;
    }
    m_clock.start();
    m_lastChange = 0;
    m_timer.start();
}

void PageTurner::poll()
{
    const QImage now = m_hooks.grab();
    const qint64 t = m_clock.elapsed();
    if (!now.isNull() && now != m_last) {
        m_last = now;
        m_lastChange = t;
        m_changed = now != m_before;
    }
    const bool settled = m_changed && t - m_lastChange >= kStillMs;
    if (!settled && t < kLimitMs) {
        m_timer.start();
        return;
    }
    // A key that changed nothing (the last slide reached) would not do more the next
    // times: the keys queued behind it, a held key's repeats, are dropped.
    if (!m_changed)
        m_queue.clear();
    // The next queued key goes out with the overlay still away: no snapshot is taken of
    // slides only passed through.
    if (!m_queue.empty())
        sendNext();
    else
        finish();
}

void PageTurner::finish()
{
    m_busy = false;
    QImage shot = m_last.isNull() ? m_hooks.lastSnapshot() : m_last;
    m_last = QImage();
    m_before = QImage();
    m_hooks.showOverlay(shot);
}
