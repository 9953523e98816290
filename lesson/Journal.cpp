// The writer thread: takes steps off the queue oldest first, each into one transaction;
// a failure is reported once until writing works again, and nothing is dropped.
#include "Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>
#include <QUuid>

Journal::Journal(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("lesson journal"));
    m_thread->start(QThread::LowPriority);
}

Journal::~Journal()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void Journal::submit(LessonStep step)
{
    if (step.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({std::move(step), nullptr});
        ++m_submitted;
    }
    m_wake.notify_one();
}

void Journal::whenWritten(std::function<void(QSqlDatabase *)> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({LessonStep(), std::move(job)});
        ++m_submitted;
    }
    m_wake.notify_one();
}

void Journal::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::uint64_t target = m_submitted;
    m_done.wait(lock, [&] { return m_written >= target; });
}

std::uint64_t Journal::submitted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_submitted;
}

std::uint64_t Journal::written() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

void Journal::run()
{
    const QString connection = QStringLiteral("lesson-write-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db;
        bool opened = false, reported = false, worthKeeping = false;
        std::deque<LessonStep> unwritten;
        const auto report = [&](const QString &why) {
            if (reported)
                return;
            reported = true;
            QMetaObject::invokeMethod(this, [this, why] { emit failed(why); }, Qt::QueuedConnection);
        };
        for (;;) {
            LessonStep step;
            std::function<void(QSqlDatabase *)> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    break; // stopping, with everything written
                step = std::move(m_queue.front().step);
                job = std::move(m_queue.front().job);
                m_queue.pop_front();
            }
            // A step that could not be written waits with the ones after it, in order,
            // and all are tried again with the next step: each depends on the ones before.
            // The file is made once there is ink to keep: a start where nothing was drawn
            // must not leave a lesson that hides the last real one.
            worthKeeping = worthKeeping || !step.items.empty() || job;
            if (!step.empty())
                unwritten.push_back(std::move(step));
            QString error;
            if (!opened && worthKeeping) {
                QDir().mkpath(QFileInfo(m_path).absolutePath());
                opened = LessonFile::open(db, connection, m_path, error);
                if (!opened) {
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(connection);
                }
            }
            while (opened && !unwritten.empty() && LessonFile::write(db, unwritten.front(), error))
                unwritten.pop_front();
            // Steps waiting for the first item are not a failure.
            if (unwritten.empty())
                reported = false;
            else if (worthKeeping)
                report(error);
            if (job)
                job(opened ? &db : nullptr);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_written;
            }
            m_done.notify_all();
        }
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
