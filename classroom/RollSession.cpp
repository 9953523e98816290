// The roll call's files: settings, round state and history, and the session that
// keeps them in step with the calls.
#include "RollSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace RollFiles {

namespace {
const QString kClassListKey = QStringLiteral("rollcall/classList");
} // namespace

QString DefaultClassList(const QString &dataDir)
{
    return dataDir + QStringLiteral("classdata/kq.txt");
}

QString SettingsPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("quorvel.ini");
}

QString ChosenClassList(const QString &dataDir)
{
    const QString path = SettingsPath(dataDir);
    if (!QFileInfo(path).isFile())
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return QString();
    return settings.value(kClassListKey).toString();
}

QString ClassList(const QString &dataDir)
{
    const QString chosen = ChosenClassList(dataDir);
    return chosen.isEmpty() ? DefaultClassList(dataDir) : chosen;
}

bool RememberClassList(const QString &dataDir, const QString &listPath, QString &error)
{
    if (!dataDir.isEmpty() && !QDir().mkpath(dataDir)) {
        error = QStringLiteral("无法建立文件夹“%1”").arg(dataDir);
        return false;
    }
    QSettings settings(SettingsPath(dataDir), QSettings::IniFormat);
    settings.setValue(kClassListKey, ListKey(listPath));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = QStringLiteral("无法写入设置文件“%1”").arg(SettingsPath(dataDir));
        return false;
    }
    return true;
}

QString ListKey(const QString &listPath)
{
    return QDir::cleanPath(QFileInfo(listPath).absoluteFilePath());
}

QString StatePath(const QString &dataDir, const QString &listPath)
{
    const QByteArray digest =
        QCryptographicHash::hash(ListKey(listPath).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return dataDir + QStringLiteral("rollcall/") + QString::fromLatin1(digest) + QStringLiteral(".json");
}

QByteArray ReadState(const QString &path)
{
    // Only a regular file is opened: a named pipe would wait for a writer.
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.read(ListFile::MaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > ListFile::MaxBytes)
        return QByteArray();
    return bytes;
}

bool WriteState(const QString &path, const QByteArray &bytes, QString &error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("无法建立文件夹“%1”").arg(info.absolutePath());
        return false;
    }
    if (info.isSymLink() || (info.exists() && !info.isFile()) || (info.isFile() && !info.isWritable())) {
        if (info.isDir() && !info.isSymLink())
            QDir().rmdir(path); // only when empty: nothing of anyone's is deleted
        else
            QFile::remove(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("无法写入“%1”：%2").arg(path, file.errorString());
        file.cancelWriting();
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
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool AppendHistory(const QString &path, const QDateTime &when, const QString &listPath, const QString &name,
                   int round, QString &error)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QFile file(path);
    // Unbuffered, so the whole line goes out in one write and reaches the system
    // before this returns: a crash later loses nothing of it.
    if (info.isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = QStringLiteral("无法打开“%1”：%2").arg(path, file.errorString());
        return false;
    }
    const qint64 before = file.size();
    QByteArray bytes;
    if (before == 0)
        bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("日期时间,班级文件,姓名,轮次\r\n").toUtf8();
    const QStringList fields = {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), CsvField(ListKey(listPath)),
                                CsvField(name), QString::number(round)};
    bytes += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size()) {
        error = QStringLiteral("无法写入“%1”：%2").arg(path, file.errorString());
        // A line cut off by a full disk would run into the next one.
        file.resize(before);
        return false;
    }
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

RollBook &RollSession::book(const QString &listPath, const ListFile::Lines &list)
{
    students(listPath, list);
    const QString key = RollFiles::ListKey(listPath);
    if (key != m_listKey) {
        m_listKey = key;
        // A missing, unreadable or corrupt state starts the list afresh.
        RollState::fromJson(RollFiles::ReadState(RollFiles::StatePath(m_dataDir, key)), key, m_state);
    }
    RollBook &book = *m_prepared->book;
    book.restore(m_state);
    return book;
}

void RollSession::keep(const RollBook &book)
{
    m_state = book.state();
    QString error;
    wrote(RollFiles::WriteState(RollFiles::StatePath(m_dataDir, m_listKey), m_state.toJson(m_listKey), error), error);
}

void RollSession::wrote(bool ok, const QString &error)
{
    if (ok) {
        m_failing = false;
        return;
    }
    // Told once; the roll call goes on from what it holds in memory.
    if (!m_failing && m_warn)
        m_warn(QStringLiteral("点名记录没能保存（%1）。点名照常进行。").arg(error));
    m_failing = true;
}

std::size_t RollSession::call(const QString &listPath, const ListFile::Lines &list)
{
    const ClassStudents &students = this->students(listPath, list);
    RollBook &b = book(listPath, list);
    const std::size_t k = b.pick(m_random, m_now().date());
    if (k == RollBook::NoStudent)
        return NoLine;
    m_state = b.state();
    QString error;
    bool ok = RollFiles::WriteState(RollFiles::StatePath(m_dataDir, m_listKey), m_state.toJson(m_listKey), error);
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
    RollBook &b = book(listPath, list);
    b.setAbsent(marks, m_now().date());
    keep(b);
}

int RollSession::restartRound(const QString &listPath, const ListFile::Lines &list)
{
    RollBook &b = book(listPath, list);
    b.newRound();
    keep(b);
    return b.round();
}
