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

} // namespace SettingsFile
