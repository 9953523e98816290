// The program's settings file (INI): read without ever blocking on a pipe or a device,
// and written with the one atomic write, beside the file's own name.
#pragma once

#include <QString>
#include <QVariant>

namespace SettingsFile {

// Settings files are a few lines; anything larger is not one of ours.
constexpr qint64 MaxBytes = 1024 * 1024;

// The value of `key`, or a null QVariant when the file is missing, is not a regular
// file, cannot be read or is not settings.
QVariant value(const QString &path, const QString &key);
// Sets `key`, keeping the other settings. A file that cannot be read as settings holds
// nothing worth keeping and is started afresh; whatever has the name (a link, a pipe)
// is replaced, never written through. False, with `error` saying why in Chinese, when
// the settings cannot be written; the earlier file then is as it was.
bool setValue(const QString &path, const QString &key, const QVariant &value, QString &error);

// Where the settings that go with a data folder live: beside it (the build folder, a
// folder --data-dir names), so each such folder keeps its own, unless keepIn() named
// another file for it.
QString pathFor(const QString &dataDir);
// The installed program's own data folder keeps its settings where desktops keep them
// ($XDG_CONFIG_HOME/quorvel/quorvel.ini): from now on pathFor(dataDir) is `configFile`,
// whose folder is made if need be. A quorvel.ini an earlier version left in the data
// folder is moved there once, when `configFile` does not exist yet. False, with `error`
// in Chinese, when that move fails; the old file is then left where it was, and read.
bool keepIn(const QString &dataDir, const QString &configFile, QString &error);
// The settings file of the installed program: quorvel/quorvel.ini in the desktop's
// configuration folder.
QString desktopConfigFile();

} // namespace SettingsFile
