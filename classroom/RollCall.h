// The random roll call: flashes the names of the class list one after another in the
// top-left corner and stops on the student called, whose name stays; and the commands
// around it (choosing the class, absence marks, a new round).
#pragma once

#include "ListFile.h"
#include "RollRounds.h"
#include "RollSession.h"
#include "platform/Types.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClassroomHost;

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

// The lines that can be called: every line after the first with an item that shows.
std::size_t CallableLineCount(const ListFile::Lines &lines);
// Index of the k-th callable line (k counted from 0).
std::size_t CallableLine(const ListFile::Lines &lines, std::size_t k);
// How long each name stays: 2.5 s shared among the names, within 30 .. 300 ms.
int FlashInterval(std::size_t names);
// Which of `names` names to flash so the whole flash stays within 2.5 s: all of them
// when they fit, else an evenly spread selection; the last one, the name called, is
// always the last shown.
std::vector<std::size_t> FlashSelection(std::size_t names);

class RollCall {
public:
    static constexpr std::size_t NoLine = std::size_t(-1);

    RollCall();
    RollCall(std::unique_ptr<RollCallClock> clock, std::unique_ptr<RandomSource> random);
    ~RollCall();
    RollCall(const RollCall &) = delete;
    RollCall &operator=(const RollCall &) = delete;

    // Where notices for the teacher go (the class called from, a file that could not
    // be written); without one they go to the host's notice line.
    void setNotice(std::function<void(const QString &)> notice) { m_notice = std::move(notice); }
    // The clock for absence marks and the history (the system clock by default).
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Starts a roll call on the form; ignored while one is running.
    void start(ClassroomHost &form);
    // "选择班级…": any list file becomes the class list from now on.
    void chooseClass(ClassroomHost &form);
    // "缺席设置…": marks who is absent for the rest of the day.
    void editAbsent(ClassroomHost &form);
    // "重新开始本轮": a new round at once.
    void restartRound(ClassroomHost &form);
    bool running() const { return m_running; }
    // Ends a running roll call where it is; the name on show stays.
    void stop();

    // The line called by the last roll call that got as far as choosing, or NoLine.
    std::size_t calledLine() const { return m_called; }

private:
    void showNext();
    void finish();
    // Reads the class list (the chosen one, else the default) and hands it to `use`,
    // later if the read takes long; a list that is missing or cannot be read is
    // reported instead. `command` names the read, so a repeat while it runs is ignored.
    using UseClass = std::function<void(const QString &path, ListFile::Lines lines)>;
    void withClass(ClassroomHost &form, const QString &command, const UseClass &use);
    // Calls from a list that has been read.
    void begin(ClassroomHost &form, const QString &path, ListFile::Lines lines);
    void rememberClass(ClassroomHost &form, const QString &path, const ListFile::Lines &lines);
    void askAbsent(ClassroomHost &form, const QString &path, const ListFile::Lines &lines);
    RollSession &session(const ClassroomHost &form);
    void notify(const QString &text);

    std::unique_ptr<RollCallClock> m_clock;
    std::unique_ptr<RandomSource> m_random;
    std::function<void(const QString &)> m_notice;
    std::function<QDateTime()> m_now;
    std::unique_ptr<RollSession> m_session;
    QString m_unsavedChoice; // a class chosen when the settings file could not be written
    ClassroomHost *m_host = nullptr;  // the window of the command in progress, for notices
    ClassroomHost *m_form = nullptr;
    bool m_running = false;
    std::size_t m_called = NoLine;
    QStringList m_names;     // the names to flash, the called one last
    qsizetype m_next = 0;    // next of them to show
    int m_interval = 0;
    QImage m_before;         // the canvas as it was when the roll call began
    TRect m_shown;           // where the name on show was drawn
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with this roll call
    // A long list being worked out off the window thread; what waits for it goes with
    // the roll call.
    bool m_preparing = false;
    std::unique_ptr<QObject> m_waiting = std::make_unique<QObject>();
    // The name left in the corner by the last roll call: where, on which window, its
    // pixels and the pixels it covers.
    TRect m_left;
    const ClassroomHost *m_leftOn = nullptr;
    QImage m_leftDrawn;
    QImage m_leftUnder;
};
