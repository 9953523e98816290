// The random roll call: flashes the names of the class list one after another in the
// top-left corner and stops on a randomly called student, whose name stays.
#pragma once

#include "ListFile.h"
#include "platform/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

class Host;

// Runs the roll call's next step later. The program uses a Qt timer; tests fire the
// steps themselves.
class RollCallClock {
public:
    virtual ~RollCallClock() = default;
    // Calls fire once, ms milliseconds from now, replacing anything scheduled before.
    virtual void schedule(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

class TimerClock : public RollCallClock {
public:
    TimerClock();
    void schedule(int ms, std::function<void()> fire) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// Where the called student comes from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // One of 0 .. n - 1, each equally likely; n is at least 1.
    virtual std::size_t below(std::size_t n) = 0;
};

class SeededRandom : public RandomSource {
public:
    // Seeded from the system's entropy source and the clock.
    SeededRandom();
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    std::size_t below(std::size_t n) override;

private:
    std::mt19937_64 m_engine;
};

// The lines that can be called: every line after the first with an item that shows.
std::size_t CallableLineCount(const ListFile::Lines &lines);
// Index of the k-th callable line (k counted from 0).
std::size_t CallableLine(const ListFile::Lines &lines, std::size_t k);
// How long each name stays: 2.5 s shared among the names, within 30 .. 300 ms.
int FlashInterval(std::size_t names);

class RollCall {
public:
    static constexpr std::size_t NoLine = std::size_t(-1);

    RollCall();
    RollCall(std::unique_ptr<RollCallClock> clock, std::unique_ptr<RandomSource> random);
    virtual ~RollCall();
    RollCall(const RollCall &) = delete;
    RollCall &operator=(const RollCall &) = delete;

    // Starts a roll call on the form; ignored while one is running.
    virtual void start(Host &form);
    virtual bool running() const { return m_running; }
    // Ends a running roll call where it is; the name on show stays.
    virtual void stop();

    // The line called by the last roll call that got as far as choosing, or NoLine.
    std::size_t calledLine() const { return m_called; }
    // How long each name of the current or last roll call stays, in milliseconds.
    int interval() const { return m_interval; }

private:
    // Starts calling from a list that has been read.
    void begin(Host &form, ListFile::Lines lines);
    void showNext();
    void finish();

    std::unique_ptr<RollCallClock> m_clock;
    std::unique_ptr<RandomSource> m_random;
    Host *m_form = nullptr;
    bool m_running = false;
    ListFile::Lines m_lines;
    std::size_t m_called = NoLine;
    std::size_t m_line = 0;  // line whose items are being flashed
    QStringList m_items;     // that line's items
    qsizetype m_next = 0;    // next of them to show
    int m_interval = 0;
    QImage m_before;         // the canvas as it was when the roll call began
    TRect m_shown;           // where the name on show was drawn
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with this roll call
};
