// List reads on a thread of their own. The window waits a moment for the result, so an
// ordinary file plays as if read in place; a read that takes longer is left running
// and its result is delivered through the event loop, or dropped once given up.
#include "ListReader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

struct ListReader::Request {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Result result;
    ListReader *reader = nullptr; // cleared when the reader goes; guarded by mutex
    QString command;
};

ListReader::ListReader(QObject *parent) : QObject(parent) {}

ListReader::~ListReader()
{
    // A read still running finds nobody to deliver to.
    for (auto &entry : m_pending) {
        std::lock_guard<std::mutex> lock(entry.second.request->mutex);
        entry.second.request->reader = nullptr;
    }
}

bool ListReader::read(const QString &command, const QString &path, Done done)
{
    if (pending(command))
        return false;
    auto request = std::make_shared<Request>();
    request->reader = this;
    request->command = command;
    std::function<void()> job = [request, path, load = load] {
        Result r;
        r.result = load(path, r.lines, r.message);
        std::lock_guard<std::mutex> lock(request->mutex);
        request->result = std::move(r);
        request->done = true;
        request->finished.notify_all();
        if (ListReader *reader = request->reader)
            QMetaObject::invokeMethod(
                reader, [reader, request] { reader->finish(request->command, request); }, Qt::QueuedConnection);
    };
    if (start)
        start(std::move(job));
    else
        std::thread(std::move(job)).detach();

    {
        std::unique_lock<std::mutex> lock(request->mutex);
        if (request->finished.wait_for(lock, std::chrono::milliseconds(timing.waitMs), [&] { return request->done; })) {
            request->reader = nullptr; // answered here; the queued delivery finds nothing
            Result r = std::move(request->result);
            lock.unlock();
            done(std::move(r));
            return true;
        }
    }
    m_pending[command] = {request, std::move(done), path};
    QTimer::singleShot(std::max(0, timing.noticeMs - timing.waitMs), this, [this, command, request, path] {
        auto it = m_pending.find(command);
        if (it != m_pending.end() && it->second.request == request && notify)
            notify(QCoreApplication::translate("ListReader", "正在读取“%1”，请稍候……").arg(path));
    });
    QTimer::singleShot(std::max(0, timing.giveUpMs - timing.waitMs), this,
                       [this, command, request] { giveUp(command, request); });
    return true;
}

void ListReader::finish(const QString &command, const std::shared_ptr<Request> &request)
{
    auto it = m_pending.find(command);
    if (it == m_pending.end() || it->second.request != request)
        return; // given up already, or answered while the window waited
    Done done = std::move(it->second.done);
    m_pending.erase(it);
    Result r;
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        r = std::move(request->result);
    }
    done(std::move(r));
}

void ListReader::giveUp(const QString &command, const std::shared_ptr<Request> &request)
{
    auto it = m_pending.find(command);
    if (it == m_pending.end() || it->second.request != request)
        return;
    Done done = std::move(it->second.done);
    const QString path = it->second.path;
    m_pending.erase(it);
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        request->reader = nullptr;
    }
    Result r;
    r.result = ListFile::LoadResult::Unreadable;
    r.message = QCoreApplication::translate("ListReader", "读取文件“%1”超过 %2 秒仍未完成，已放弃。").arg(path).arg(timing.giveUpMs / 1000);
    done(std::move(r));
}
