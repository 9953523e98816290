// The lessons folder, through QDir: lesson names sort by the time they were started,
// so the newest is the last by name.
#include "LessonShelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
const QStringList kLogSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

// The folder's files whose names end in one of `suffixes`, in any case as QDir's name
// filters took them. Such a filter compiles a regular expression for each listing: the
// start would map half a megabyte of PCRE's code for two listings of one folder, so the
// names are compared here.
QFileInfoList filesEndingIn(const QString &dir, const QStringList &suffixes)
{
    QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::NoSort);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo &f) {
                                   const QString name = f.fileName();
                                   return std::none_of(suffixes.begin(), suffixes.end(), [&](const QString &s) {
                                       return name.size() > s.size() && name.endsWith(s, Qt::CaseInsensitive);
                                   });
                               }),
                files.end());
    return files;
}
} // namespace

namespace LessonShelf {

QString folder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("lessons"));
}

QString newLessonPath(const QString &dir, const QDateTime &now)
{
    const QString stem = now.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".qvlesson"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("%1-%2.qvlesson").arg(stem).arg(n));
    return path;
}

void removeOld(const QString &dir, const QDateTime &now)
{
    const QDateTime limit = now.addDays(-kKeepDays);
    const QFileInfoList lessons =
        filesEndingIn(dir, {QStringLiteral(".qvlesson"), QStringLiteral(".qvlesson.damaged")});
    for (const QFileInfo &f : lessons) {
        QDateTime written = f.lastModified();
        for (const QString &s : kLogSuffixes) {
            const QFileInfo log(f.filePath() + s);
            if (log.exists() && log.lastModified() > written)
                written = log.lastModified();
        }
        if (written >= limit)
            continue;
        QFile::remove(f.filePath());
        for (const QString &s : kLogSuffixes)
            QFile::remove(f.filePath() + s);
    }
}

QString last(const QString &dir, const QString &own)
{
    QStringList names;
    for (const QFileInfo &f : filesEndingIn(dir, {QStringLiteral(".qvlesson")}))
        names << f.fileName();
    // A later start in the same minute has "-2" after the minute, which sorts before
    // ".qvlesson": compare the names without the suffix.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QString sa = a.chopped(9), sb = b.chopped(9);
        const QString ma = sa.left(15), mb = sb.left(15);
        if (ma != mb)
            return ma < mb;
        return sa.mid(16).toInt() < sb.mid(16).toInt();
    });
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const QString path = QDir(dir).filePath(*it);
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(own).absoluteFilePath())
            return path;
    }
    return {};
}

QString setAside(const QString &path)
{
    QString target = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".%1.damaged").arg(n);
    if (!QFile::rename(path, target))
        return {};
    for (const QString &s : kLogSuffixes)
        if (QFileInfo::exists(path + s))
            QFile::rename(path + s, target + s);
    return target;
}

} // namespace LessonShelf
