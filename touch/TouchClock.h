// The clock the touch gestures read: the time now and one wake-up call, so tests can
// move time by hand instead of waiting for a long press.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class TouchClock {
public:
    virtual ~TouchClock() = default;
    // Milliseconds from any fixed start.
    virtual long long now() = 0;
    // Calls `wake` once at `when` (on this clock); a later call replaces an earlier one.
    virtual void wakeAt(long long when, std::function<void()> wake) = 0;
    virtual void cancelWake() = 0;
};

// The real clock: a monotonic timer and one single-shot Qt timer.
class SteadyTouchClock : public TouchClock {
public:
    SteadyTouchClock()
    {
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_wake)
                std::exchange(m_wake, nullptr)();
        });
    }
    long long now() override { return m_elapsed.elapsed(); }
    void wakeAt(long long when, std::function<void()> wake) override
    {
        m_wake = std::move(wake);
        m_timer.start(static_cast<int>(std::max<long long>(0, when - now())));
    }
    void cancelWake() override
    {
        m_timer.stop();
        m_wake = nullptr;
    }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_wake;
};
