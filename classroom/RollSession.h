// The roll call's files, without any window: the chosen class list in the settings
// file, each list's round state in the data folder and the history of calls. The
// clock, the random source and where warnings go are seams.
#pragma once

#include "ListFile.h"
#include "RollRounds.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace RollFiles {

// The list used without a choice, under the data folder.
QString DefaultClassList(const QString &dataDir);
// The settings file that remembers the chosen class list.
QString SettingsPath(const QString &dataDir);
// The chosen class list, or empty when none was chosen (or the settings file is bad).
QString ChosenClassList(const QString &dataDir);
// The list "随机提问" uses: the chosen one, else the default.
QString ClassList(const QString &dataDir);
// Remembers `listPath` (made absolute); false with `error` set when it cannot be saved.
bool RememberClassList(const QString &dataDir, const QString &listPath, QString &error);

// The absolute, cleaned path a list is known by.
QString ListKey(const QString &listPath);
// The round state of a list: rollcall/<16 hex digits of the SHA-256 of its absolute
// path>.json under the data folder.
QString StatePath(const QString &dataDir, const QString &listPath);
// Reads a state file; anything unreadable gives an empty result, never an error.
QByteArray ReadState(const QString &path);
// Replaces the state file atomically (a complete new file or the old one). Whatever
// is in the way there (a folder left empty, a file we may not replace, a link, a
// pipe) is replaced, never written through, since the name is ours.
bool WriteState(const QString &path, const QByteArray &bytes, QString &error);

// The history of calls: classdata/history.csv under the data folder.
QString HistoryPath(const QString &dataDir);
// One field of a CSV line: quoted when it holds a comma, a quote or a line break,
// with quotes doubled.
QString CsvField(const QString &field);
// Appends one line (date and time, class file, name, round) in a single write; a new
// or empty file gets the UTF-8 byte-order mark and the header first. A write that
// fails is cut off again, so the file never keeps half a line; anything but a regular
// file there (a named pipe, a device) is refused without waiting on it.
bool AppendHistory(const QString &path, const QDateTime &when, const QString &listPath, const QString &name,
                   int round, QString &error);

} // namespace RollFiles

// The callable students of a class list: every line after the first with an item that
// shows.
struct ClassStudents {
    std::vector<std::size_t> lines;  // line index in the list
    std::vector<QStringList> items;  // that line's items
    explicit ClassStudents(const ListFile::Lines &list);
    std::size_t size() const { return lines.size(); }
};

// The rounds of the class lists used in one run, written through to the data folder
// after every change. A list's state is read when the list is first used and again
// whenever another copy of the program sharing the data folder has changed it; each
// change is made under a lock on the list's state, so both copies keep one round.
class RollSession {
public:
    static constexpr std::size_t NoLine = std::size_t(-1);
    using Now = std::function<QDateTime()>;
    using Warn = std::function<void(const QString &)>;

    RollSession(QString dataDir, RandomSource &random, Now now, Warn warn);

    const QString &dataDir() const { return m_dataDir; }

    // Calls a student of the list: returns the called line, or NoLine when nobody
    // can be called (no student, or every student absent today). The state and a
    // history line are written before it returns.
    std::size_t call(const QString &listPath, const ListFile::Lines &list);
    // The round of the last call or restart.
    int round() const { return m_state.round; }
    // Whether the last call, change or restart could not be saved and the teacher was
    // told so just now (that notice then should not be replaced at once).
    bool toldJustNow() const { return m_toldJustNow; }
    std::size_t calledCount(const QString &listPath, const ListFile::Lines &list);

    std::vector<bool> absentMarks(const QString &listPath, const ListFile::Lines &list);
    // The list's callable students; worked out once for as long as the list reads the
    // same, so a long list costs its full price only on its first use.
    const ClassStudents &students(const QString &listPath, const ListFile::Lines &list);

    // What is worked out from a list once: its students and their keys. Made without
    // the session, so that a long list can be worked out off the window thread.
    struct Prepared {
        QString key;
        std::size_t hash = 0;
        std::size_t lines = 0;
        std::unique_ptr<ClassStudents> students;
        std::unique_ptr<RollBook> book;
    };
    static std::shared_ptr<Prepared> prepare(const QString &listPath, const ListFile::Lines &list);
    // Whether `list` has been worked out already.
    bool isPrepared(const QString &listPath, const ListFile::Lines &list) const;
    // Takes over what was worked out elsewhere.
    void adopt(std::shared_ptr<Prepared> prepared);
    void setAbsent(const QString &listPath, const ListFile::Lines &list, const std::vector<bool> &marks);
    // Begins a new round at once; returns its number.
    int restartRound(const QString &listPath, const ListFile::Lines &list);

private:
    // Takes over the list's state as the data folder holds it: read at the list's first
    // use, and again when another copy has changed it since.
    void refresh(const QString &listPath);
    // The list's book with the current state restored onto it.
    RollBook &book(const QString &listPath, const ListFile::Lines &list);
    bool saveState(QString &error);
    void keep(const RollBook &book);
    void wrote(bool ok, const QString &error);

    QString m_dataDir;
    RandomSource &m_random;
    Now m_now;
    Warn m_warn;
    QString m_listKey; // the list whose state m_state holds
    RollState m_state;
    QByteArray m_seen;      // the state file's bytes as this copy last read or wrote them
    // What was worked out from the list last used.
    std::shared_ptr<Prepared> m_prepared;
    bool m_failing = false; // a write failed and the teacher has been told
    bool m_toldJustNow = false;
};
