// A page turn of the slide show beneath the overlay: the overlay steps aside, the key
// goes to the slide show, and once the screen has settled the overlay comes back on a
// new snapshot. Keys pressed meanwhile wait their turn.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <Qt>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class PageTurner : public QObject {
public:
    struct Hooks {
        // Takes the overlay off the screen; returns once it is unmapped.
        std::function<void()> hideOverlay;
        // Shows the overlay again over the snapshot, with the keyboard.
        std::function<void(const QImage &)> showOverlay;
        std::function<bool(int, Qt::KeyboardModifiers)> sendKey;
        // Whether the key is still held down on the keyboard (may be empty): a key is
        // sent once it is up, since a press of a key that is down never arrives.
        std::function<bool(int)> keyDown;
        std::function<QImage()> grab;
        // The picture beneath the overlay before the first key.
        std::function<QImage()> lastSnapshot;
        // The key could not be sent: a short message for the teacher.
        std::function<void(const QString &)> notice;
    };

    explicit PageTurner(Hooks hooks, QObject *parent = nullptr);

    // The keys that belong to the slide show: page and arrow keys, Space, Return,
    // Backspace, B and period (black screen), F5 and Shift+F5. Never Esc.
    static bool isPageKey(int key, Qt::KeyboardModifiers modifiers);
    struct PageKey {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    // Every page key with the modifiers it is taken with, in the order the help lists them.
    static const std::vector<PageKey> &pageKeys();
    // Queues the key; the first one starts the turn.
    void turn(int key, Qt::KeyboardModifiers modifiers);
    bool busy() const { return m_busy; }

    // How long the picture must stay unchanged to count as settled, the longest a key
    // may take, and how often the screen is looked at meanwhile.
    static constexpr int kStillMs = 100;
    static constexpr int kLimitMs = 1500;
    static constexpr int kPollMs = 10;

private:
    void sendNext();
    void poll();
    void finish();

    Hooks m_hooks;
    std::deque<std::pair<int, Qt::KeyboardModifiers>> m_queue;
    bool m_busy = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QImage m_before, m_last;
    qint64 m_lastChange = 0;
    bool m_changed = false;
    int m_keyUpWait = 0; // how long the next key has waited to be let go (ms)
};
