// Reading list files off the window thread: a slow network share or a file that never
// answers must not freeze the overlay. Short reads finish before anyone notices.
#pragma once

#include "ListFile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class ListReader : public QObject {
public:
    struct Result {
        ListFile::LoadResult result = ListFile::LoadResult::Unreadable;
        ListFile::Lines lines;
        QString message; // set when result is not Ok
    };
    using Done = std::function<void(Result)>;
    using Load = std::function<ListFile::LoadResult(const QString &, ListFile::Lines &, QString &)>;

    // How long the window waits for the read before going on without it, when the
    // teacher is told that the file is still being read, and when the read is given up.
    struct Timing {
        int waitMs = 150;
        int noticeMs = 1000;
        int giveUpMs = 10000;
    };

    explicit ListReader(QObject *parent = nullptr);
    ~ListReader() override;

    // What the reader says to the teacher while a read takes long.
    std::function<void(const QString &)> notify;
    Timing timing;
    // The read itself; tests put in one that takes as long as they like.
    Load load = ListFile::load;
    // Sets a read going: on a thread of its own unless replaced. Running the job in
    // place makes every read answer at once, the same way each time.
    using Start = std::function<void(std::function<void()>)>;
    Start start;

    // Reads `path` for `command` and calls `done` with the result on the window thread:
    // at once when the read is quick, later otherwise; after giveUpMs with a message
    // instead. Returns false, doing nothing, while a read for `command` is pending. A
    // result that comes after the read was given up is dropped.
    bool read(const QString &command, const QString &path, Done done);
    bool pending(const QString &command) const { return m_pending.count(command) > 0; }

private:
    struct Request;
    void finish(const QString &command, const std::shared_ptr<Request> &request);
    void giveUp(const QString &command, const std::shared_ptr<Request> &request);

    struct Waiting {
        std::shared_ptr<Request> request;
        Done done;
        QString path;
    };
    std::map<QString, Waiting> m_pending;
};
