// Choosing and preparing the data folder.
#include "DataDir.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {
// A relative path is resolved against the current directory. cleanPath drops a trailing slash
// except on the root, hence the test: "/" stays "/", while "/srv/x/../d/" becomes "/srv/d/".
QString withSlash(const QString &dir)
{
    QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}
} // namespace

QString installedSampleDir(const QString &programDir)
{
    // The ".." is folded as text, without following symbolic links: "/opt/q/bin" gives
    // "/opt/q/share/quorvel/classdata".
    const QString samples = QDir::cleanPath(programDir + QStringLiteral("/../share/quorvel/classdata"));
    return QFileInfo(samples).isDir() ? samples : QString();
}

QString chooseDataDir(const DataDirInputs &in)
{
    if (!in.option.isEmpty())
        return withSlash(in.option);
    // The sample folder's presence alone marks an installed program; without it the data stays
    // beside the program.
    if (installedSampleDir(in.programDir).isEmpty())
        return withSlash(in.programDir);
    // The base directory rules ask to ignore a relative XDG_DATA_HOME.
    const QString base = !in.xdgDataHome.isEmpty() && QDir::isAbsolutePath(in.xdgDataHome)
                             ? in.xdgDataHome
                             : in.home + QStringLiteral("/.local/share");
    return withSlash(base + QStringLiteral("/quorvel"));
}

bool prepareDataDir(const QString &dataDir, const QString &sampleDir, QString &error)
{
    if (!QDir().mkpath(dataDir)) {
        error = QStringLiteral("cannot create the data folder %1").arg(dataDir);
        return false;
    }
    if (sampleDir.isEmpty())
        return true;
    const QString classdata = dataDir + QStringLiteral("classdata");
    if (QFileInfo::exists(classdata))
        return true;
    if (!QDir().mkpath(classdata)) {
        error = QStringLiteral("cannot create %1").arg(classdata);
        return false;
    }
    // Each sample through the one atomic write, under a name that must be free: a full
    // disk leaves no half list, and nothing the teacher made meanwhile is replaced.
    const QDir samples(sampleDir);
    bool ok = true;
    for (const QString &name : samples.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        const QString target = classdata + QLatin1Char('/') + name;
        QByteArray bytes;
        int e = 0;
        if (readRegularFile(samples.filePath(name), 64 * 1024 * 1024, bytes, &e) != ReadResult::Ok)
            continue; // a sample that is not there to copy is not the teacher's loss
        e = saveFileAtomically(target, bytes, SaveMode::NewName);
        if (e && e != EEXIST && ok) {
            error = QStringLiteral("cannot copy the sample list to %1: %2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(e)));
            ok = false;
        }
    }
    return ok;
}
