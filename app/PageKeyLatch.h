// A page key struck on the overlay is passed on once it is let go, with as many turns
// as the keyboard's own repeat gave while it was held.
#pragma once

#include <Qt>

// Why on release: while the teacher's key (or the clicker's) is still down, the X server
// drops a press of that same key from XTest and the slide show sees only its release,
// so it never turns. Once the key is up the forwarded press and release arrive whole.
class PageKeyLatch {
public:
    struct Strike {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        int times = 0; // 0: nothing to pass on
    };
    // A page key goes down, or repeats while held.
    void press(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
    {
        if (autoRepeat && m_held.key == key && m_held.times > 0) {
            ++m_held.times;
            return;
        }
        m_held = {key, modifiers, 1};
    }
    // A key comes up: what to pass on (times 0 when it was not the held page key). The
    // repeats some servers send as release-and-press pairs are not a letting go.
    Strike release(int key, bool autoRepeat)
    {
        if (autoRepeat || key != m_held.key)
            return {};
        const Strike s = m_held;
        m_held = {};
        return s;
    }
    bool holding() const { return m_held.times > 0; }
    void clear() { m_held = {}; }

private:
    Strike m_held;
};
