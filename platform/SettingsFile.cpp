// Settings through a private copy: QSettings reads and writes the INI text, on a
// temporary file of this program's own, so it never opens the real file itself (it
// would wait for ever on a named pipe there, and writes through a symbolic link).
#include "SettingsFile.h"

#include "SaveFile.h"
#include "SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <map>
#include <memory>

namespace SettingsFile {

namespace {

// A temporary file of this program's own holding `bytes`, or null when none can be
// made: in the temporary folder, or beside the settings file when that one is full.
std::unique_ptr<QTemporaryFile> copyWith(const QString &path, const QByteArray &bytes)
{
    for (const QString &where : {QDir::tempPath() + QStringLiteral("/quorvel-settings-XXXXXX.ini"),
                                 QFileInfo(path).absolutePath() + QStringLiteral("/.quorvel-settings-XXXXXX.ini")}) {
        auto copy = std::make_unique<QTemporaryFile>(where);
        if (copy->open() && copy->write(bytes) == bytes.size() && copy->flush()) {
            copy->close();
            return copy;
        }
    }
    return nullptr;
}

// QSettings reads a file when it is first asked for something, and only then knows
// whether it could.
bool readable(const QString &copy)
{
    const QSettings settings(copy, QSettings::IniFormat);
    settings.allKeys();
    return settings.status() == QSettings::NoError;
}

} // namespace

QVariant value(const QString &path, const QString &key)
{
    QByteArray bytes;
    if (readRegularFile(path, MaxBytes, bytes) != ReadResult::Ok)
        return QVariant();
    const std::unique_ptr<QTemporaryFile> copy = copyWith(path, bytes);
    if (!copy)
        return QVariant();
    const QSettings settings(copy->fileName(), QSettings::IniFormat);
    const QVariant v = settings.value(key);
    return settings.status() == QSettings::NoError ? v : QVariant();
}

bool setValue(const QString &path, const QString &key, const QVariant &value, QString &error)
{
    const auto failed = [&](int errnum) {
        error = QCoreApplication::translate("SettingsFile", "无法写入设置文件“%1”：%2").arg(QDir::toNativeSeparators(path), systemErrorText(errnum));
        return false;
    };
    QByteArray bytes;
    int e = 0;
    // Anything that is not settings (a pipe, a file too large or unreadable, or not
    // INI) starts afresh. A fresh copy of its own, since QSettings remembers what it
    // read of a file name.
    if (readRegularFile(path, MaxBytes, bytes) != ReadResult::Ok)
        bytes.clear();
    std::unique_ptr<QTemporaryFile> copy = copyWith(path, bytes);
    if (copy && !bytes.isEmpty() && !readable(copy->fileName()))
        copy = copyWith(path, QByteArray());
    if (!copy)
        return failed(EIO);
    {
        QSettings settings(copy->fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return failed(EIO);
    }
    if (readRegularFile(copy->fileName(), MaxBytes, bytes, &e) != ReadResult::Ok)
        return failed(e ? e : EIO);
    if ((e = saveFileAtomically(path, bytes, SaveMode::ReplaceName)))
        return failed(e);
    return true;
}

namespace {

// Data folders whose settings live elsewhere, by the folder's path with its slash.
std::map<QString, QString> &elsewhere()
{
    static std::map<QString, QString> places;
    return places;
}

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

QString pathFor(const QString &dataDir)
{
    const auto it = elsewhere().find(withSlash(dataDir));
    return it != elsewhere().end() ? it->second : withSlash(dataDir) + QStringLiteral("quorvel.ini");
}

QString desktopConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quorvel/quorvel.ini");
}

bool keepIn(const QString &dataDir, const QString &configFile, QString &error)
{
    const QString old = withSlash(dataDir) + QStringLiteral("quorvel.ini");
    if (!QDir().mkpath(QFileInfo(configFile).absolutePath())) {
        error = QCoreApplication::translate("SettingsFile", "无法创建设置文件夹“%1”").arg(QFileInfo(configFile).absolutePath());
        return false;
    }
    const QFileInfo target(configFile);
    if (!target.exists() && !target.isSymLink()) {
        QByteArray bytes;
        int errnum = 0;
        switch (readRegularFile(old, MaxBytes, bytes, &errnum)) {
        case ReadResult::Ok: {
            const int failed = saveFileAtomically(configFile, bytes, SaveMode::ReplaceName);
            if (failed != 0) {
                error = QCoreApplication::translate("SettingsFile", "设置没有移到“%1”：%2").arg(configFile, systemErrorText(failed));
                return false;
            }
            QFile::remove(old);
            break;
        }
        case ReadResult::Missing:
            break;
        default:
            // Not a settings file of ours (a pipe, a folder, something huge): left alone.
            break;
        }
    }
    elsewhere()[withSlash(dataDir)] = configFile;
    return true;
}

} // namespace SettingsFile
