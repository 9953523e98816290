// The roll call's files: settings, round state and history, and the session that
// keeps them in step with the calls.
#include "RollSession.h"

#include "platform/SaveFile.h"
#include "platform/SettingsFile.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RollFiles {

namespace {
// Keeps the roll call on disk: an INI file with the chosen list, a JSON state file per list, and a
// CSV history shared by all lists. RollSession joins these to RollBook: an operation builds a book
// from the list's current lines and the cached m_state, and one that changes the book stores its
// state back and writes it out. The cache holds one list at a time, named by m_listKey, so
// changing lists reads the other one's file. A failed write leads to a warning but does not undo
// the call.
const QString kClassListKey = QStringLiteral("rollcall/classList");
} // namespace

QString DefaultClassList(const QString &dataDir)
{
    // The folder is put in front as it stands, here and in the paths below, so it must be empty or
    // end with a separator: "data/" gives data/classdata/kq.txt.
    return dataDir + QStringLiteral("classdata/kq.txt");
}

QString SettingsPath(const QString &dataDir)
{
    return SettingsFile::pathFor(dataDir);
}

QString ChosenClassList(const QString &dataDir)
{
    return SettingsFile::value(SettingsPath(dataDir), kClassListKey).toString();
}

QString ClassList(const QString &dataDir)
{
    const QString chosen = ChosenClassList(dataDir);
    return chosen.isEmpty() ? DefaultClassList(dataDir) : chosen;
}

bool RememberClassList(const QString &dataDir, const QString &listPath, QString &error)
{
    if (!dataDir.isEmpty() && !QDir().mkpath(dataDir)) {
        error = QCoreApplication::translate("RollSession", "无法建立文件夹“%1”").arg(dataDir);
        return false;
    }
    return SettingsFile::setValue(SettingsPath(dataDir), kClassListKey, ListKey(listPath), error);
}

QString ListKey(const QString &listPath)
{
    // Works on the text of the path and does not follow links: x/../a.txt and a.txt give one key,
    // but a link and its target give two.
    return QDir::cleanPath(QFileInfo(listPath).absoluteFilePath());
}

QString StatePath(const QString &dataDir, const QString &listPath)
{
    // Hashing gives a short file name without separators, whatever the path holds. The full path
    // is also in the JSON, where fromJson() compares it.
    const QByteArray digest =
        QCryptographicHash::hash(ListKey(listPath).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return dataDir + QStringLiteral("rollcall/") + QString::fromLatin1(digest) + QStringLiteral(".json");
}

QByteArray ReadState(const QString &path)
{
    // Only a regular file is read: a named pipe would wait for a writer.
    QByteArray bytes;
    if (readRegularFile(path, ListFile::MaxBytes, bytes) != ReadResult::Ok)
        return QByteArray();
    return bytes;
}

bool WriteState(const QString &path, const QByteArray &bytes, QString &error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QCoreApplication::translate("RollSession", "无法建立文件夹“%1”").arg(info.absolutePath());
        return false;
    }
    // A link, a pipe or a file we may not write is replaced by the rename itself; a
    // folder only when empty, so nothing of anyone's is deleted.
    if (info.isDir() && !info.isSymLink())
        QDir().rmdir(path);
    if (const int e = saveFileAtomically(path, bytes, SaveMode::ReplaceName)) {
        error = QCoreApplication::translate("RollSession", "无法写入“%1”：%2").arg(QDir::toNativeSeparators(path), systemErrorText(e));
        return false;
    }
    return true;
}

QString HistoryPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("classdata/history.csv");
}

QString CsvField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    // Quotes are doubled before the outer pair is added: Li "Bo" becomes "Li ""Bo""".
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool AppendHistory(const QString &path, const QDateTime &when, const QString &listPath, const QString &name,
                   int round, QString &error)
{
    const auto failed = [&](int e) {
        error = QCoreApplication::translate("RollSession", "无法写入“%1”：%2").arg(QDir::toNativeSeparators(path), systemErrorText(e));
        return false;
    };
    const auto notAFile = [&] {
        error = QCoreApplication::translate("RollSession", "无法写入“%1”：这不是普通文件").arg(QDir::toNativeSeparators(path));
        return false;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opened without blocking and checked once open: a named pipe or a device there
    // would otherwise hold the window until something reads it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0666);
    // A pipe nobody reads refuses a writer that will not wait.
    if (fd < 0 && errno == ENXIO)
        return notAFile();
    if (fd < 0)
        return failed(errno);
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return notAFile();
    const off_t before = st.st_size;
    QByteArray bytes;
    if (before == 0)
        bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("日期时间,班级文件,姓名,轮次\r\n").toUtf8();
    const QStringList fields = {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), CsvField(ListKey(listPath)),
                                CsvField(name), QString::number(round)};
    bytes += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    // The whole line in one write, synced before this returns: a crash later loses
    // nothing of it. A line cut off (a full disk, a size limit) is cut back, since it
    // would run into the next one.
    int e = 0;
    for (qsizetype done = 0; done < bytes.size() && !e;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            e = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (!e && ::fdatasync(fd) != 0)
        e = errno;
    if (e) {
        const int cutBack = ::ftruncate(fd, before);
        static_cast<void>(cutBack); // if even that fails, the reason to give is still the write's
        return failed(e);
    }
    closer.fd = -1;
    if (::close(fd) != 0)
        return failed(errno);
    return true;
}

} // namespace RollFiles

ClassStudents::ClassStudents(const ListFile::Lines &list)
{
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (!ListFile::hasVisibleItem(list[i]))
            continue;
        lines.push_back(i);
        items.push_back(ListFile::splitItems(list[i]));
    }
}

namespace {

// Held around each read-modify-write of a list's state, so two copies of the program
// sharing a data folder (one user on two displays) take turns and neither undoes the
// other's calls. A lock that cannot be had (a read-only folder, a copy that hangs)
// is gone without: the roll call itself must never wait for long.
// An advisory lock on a file of its own rather than QLockFile: the system lets go of
// it when a copy dies, so nothing stale is ever left to judge, and the lock file is
// opened without blocking (QLockFile reads a lock it finds with a blocking open, so a
// pipe put there would hold the window).
class StateLock {
public:
    explicit StateLock(const QString &statePath)
    {
        QDir().mkpath(QFileInfo(statePath).absolutePath());
        m_fd = ::open(QFile::encodeName(statePath + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
        struct stat st;
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > 5000)
                return;
            QThread::msleep(2);
        }
    }
    ~StateLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock
    }
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

// `random` is kept by reference and must outlive the session. `now` must be callable, while `warn`
// may be empty.
RollSession::RollSession(QString dataDir, RandomSource &random, Now now, Warn warn)
    : m_dataDir(std::move(dataDir)), m_random(random), m_now(std::move(now)), m_warn(std::move(warn))
{
}

std::shared_ptr<RollSession::Prepared> RollSession::prepare(const QString &listPath, const ListFile::Lines &list)
{
    auto p = std::make_shared<Prepared>();
    p->students = std::make_unique<ClassStudents>(list);
    p->book = std::make_unique<RollBook>(StudentKeys(p->students->items));
    p->key = RollFiles::ListKey(listPath);
    p->lines = list.size();
    p->hash = list.contentHash();
    return p;
}

bool RollSession::isPrepared(const QString &listPath, const ListFile::Lines &list) const
{
    const Prepared *p = m_prepared.get();
    return p && p->lines == list.size() && p->hash == list.contentHash() && p->key == RollFiles::ListKey(listPath);
}

void RollSession::adopt(std::shared_ptr<Prepared> prepared)
{
    if (prepared && prepared->students && prepared->book)
        m_prepared = std::move(prepared);
}

const ClassStudents &RollSession::students(const QString &listPath, const ListFile::Lines &list)
{
    if (!isPrepared(listPath, list))
        m_prepared = prepare(listPath, list);
    return *m_prepared->students;
}

void RollSession::refresh(const QString &listPath)
{
    const QString key = RollFiles::ListKey(listPath);
    const QByteArray bytes = RollFiles::ReadState(RollFiles::StatePath(m_dataDir, key));
    if (key != m_listKey) {
        m_listKey = key;
        m_seen = bytes;
        // A missing, unreadable or corrupt state starts the list afresh.
        RollState::fromJson(bytes, key, m_state);
        return;
    }
    // The file as this copy last read or wrote it holds nothing new (and less than
    // memory while writes fail); only another copy's change is taken over, and only
    // when it can be read.
    if (bytes == m_seen)
        return;
    m_seen = bytes;
    RollState theirs;
    if (RollState::fromJson(bytes, key, theirs))
        m_state = std::move(theirs);
}

RollBook &RollSession::book(const QString &listPath, const ListFile::Lines &list)
{
    students(listPath, list);
    refresh(listPath);
    RollBook &book = *m_prepared->book;
    book.restore(m_state);
    return book;
}

bool RollSession::saveState(QString &error)
{
    const QByteArray bytes = m_state.toJson(m_listKey);
    if (!RollFiles::WriteState(RollFiles::StatePath(m_dataDir, m_listKey), bytes, error))
        return false;
    m_seen = bytes;
    return true;
}

void RollSession::keep(const RollBook &book)
{
    m_state = book.state();
    QString error;
    const bool ok = saveState(error);
    wrote(ok, error);
}

void RollSession::wrote(bool ok, const QString &error)
{
    m_toldJustNow = false;
    if (ok) {
        m_failing = false;
        return;
    }
    // Told once; the roll call goes on from what it holds in memory.
    if (m_failing)
        return;
    m_failing = true;
    m_toldJustNow = true;
    std::fprintf(stderr, "quorvel: roll call not saved: %s\n", error.toLocal8Bit().constData());
    if (m_warn)
        m_warn(QCoreApplication::translate("RollSession", "点名记录没能保存（%1）。点名照常进行。").arg(error));
}

std::size_t RollSession::call(const QString &listPath, const ListFile::Lines &list)
{
    m_toldJustNow = false;
    // Worked out before the lock is taken: a long list's first use must not hold the
    // other copy waiting.
    const ClassStudents &students = this->students(listPath, list);
    const StateLock lock(RollFiles::StatePath(m_dataDir, listPath));
    RollBook &b = book(listPath, list);
    const std::size_t k = b.pick(m_random, m_now().date());
    if (k == RollBook::NoStudent)
        return NoLine;
    m_state = b.state();
    QString error;
    bool ok = saveState(error);
    const QStringList &items = students.items[k];
    QString historyError;
    if (!RollFiles::AppendHistory(RollFiles::HistoryPath(m_dataDir), m_now(), listPath,
                                  items.isEmpty() ? QString() : items.last(), m_state.round, historyError)) {
        if (ok)
            error = historyError;
        ok = false;
    }
    wrote(ok, error);
    return students.lines[k];
}

std::size_t RollSession::calledCount(const QString &listPath, const ListFile::Lines &list)
{
    return book(listPath, list).calledCount();
}

std::vector<bool> RollSession::absentMarks(const QString &listPath, const ListFile::Lines &list)
{
    return book(listPath, list).absentMarks(m_now().date());
}

void RollSession::setAbsent(const QString &listPath, const ListFile::Lines &list, const std::vector<bool> &marks)
{
    this->students(listPath, list);
    const StateLock lock(RollFiles::StatePath(m_dataDir, listPath));
    RollBook &b = book(listPath, list);
    b.setAbsent(marks, m_now().date());
    keep(b);
}

int RollSession::restartRound(const QString &listPath, const ListFile::Lines &list)
{
    this->students(listPath, list);
    const StateLock lock(RollFiles::StatePath(m_dataDir, listPath));
    RollBook &b = book(listPath, list);
    b.newRound();
    keep(b);
    return b.round();
}
