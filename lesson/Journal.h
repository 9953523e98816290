// The lesson journal's writer: a thread of its own that writes each step handed to it
// as one transaction, so neither the pen nor a page turn ever waits for the disk.
#pragma once

#include "LessonFile.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSqlDatabase;
class QThread;

class Journal : public QObject {
    Q_OBJECT
public:
    // The file is made at the first step that holds an item (the steps before it are
    // written then), so a start where nothing was drawn leaves no lesson behind.
    explicit Journal(const QString &path, QObject *parent = nullptr);
    // What was handed in is written before the thread ends.
    ~Journal() override;

    const QString &path() const { return m_path; }
    // Hands a step to the writer; returns at once.
    void submit(LessonStep step);
    // Waits until every step handed in so far is in the file (tests, benchmarks).
    void flush();
    // Runs `job` on the writer's thread once every step handed in before it is written,
    // with the writer's connection (null when the file could not be opened).
    void whenWritten(std::function<void(QSqlDatabase *db)> job);
    // Steps handed in and steps written, for the benchmark's latency figures.
    std::uint64_t submitted() const;
    std::uint64_t written() const;

signals:
    // The file could not be made or written to; later steps are still tried. Delivered
    // on the thread that made the journal.
    void failed(const QString &why);

private:
    void run();

    QString m_path;
    std::unique_ptr<QThread> m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    struct Entry {
        LessonStep step;
        std::function<void(QSqlDatabase *)> job;
    };
    std::deque<Entry> m_queue;
    std::uint64_t m_submitted = 0, m_written = 0;
    bool m_stop = false;
};
