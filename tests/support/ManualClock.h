// Time that moves only when a test moves it, for both clocks the program takes: the
// roll call's steps and the touch gestures' wake-up.
#pragma once

#include "classroom/RollCall.h"
#include "touch/TouchClock.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class ManualClock : public RollCallClock, public TouchClock {
public:
    // The touch gestures read the time and ask for one wake-up.
    long long now() override { return m_now; }
    void wakeAt(long long when, std::function<void()> wake) override
    {
        m_when = when;
        m_wake = std::move(wake);
    }
    void cancelWake() override { m_wake = nullptr; }

    // The roll call's next step waits here until fire() or advance() reaches it.
    void schedule(int ms, std::function<void()> fire) override
    {
        delays.push_back(ms);
        m_stepAt = m_now + ms;
        pending = std::move(fire);
    }
    void cancel() override { pending = nullptr; }

    // Runs the roll call's waiting step now, time moving on to it; false when none waits.
    bool fire()
    {
        if (!pending)
            return false;
        m_now = std::max(m_now, m_stepAt);
        std::exchange(pending, nullptr)();
        return true;
    }
    // Moves time on by `ms`, running the wake-up and the step that fall due.
    void advance(long long ms)
    {
        m_now += ms;
        if (m_wake && m_now >= m_when)
            std::exchange(m_wake, nullptr)();
        if (pending && m_now >= m_stepAt)
            fire();
    }

    std::function<void()> pending; // the roll call's next step
    std::vector<int> delays;        // every delay the roll call asked for, in order

private:
    long long m_now = 1000;
    long long m_when = 0;
    long long m_stepAt = 0;
    std::function<void()> m_wake;
};
