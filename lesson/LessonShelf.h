// The lessons folder: the name of a new lesson, lessons past their keeping time, the
// last lesson to offer back, and a file that cannot be read set aside.
#pragma once

#include <QDateTime>
#include <QString>

namespace LessonShelf {

constexpr int kKeepDays = 30;
QString folder(const QString &dataDir); // dataDir/lessons
// folder/YYYY-MM-DD-HHMM.qvlesson for the time given, with -2, -3 … when taken.
QString newLessonPath(const QString &folder, const QDateTime &now);
// Removes lessons (with their log files) last written more than kKeepDays before now.
void removeOld(const QString &folder, const QDateTime &now);
// The newest lesson other than `own`, or empty.
QString last(const QString &folder, const QString &own);
// Renames the lesson and its log files out of the way (…qvlesson.damaged); returns the
// new name of the lesson, or empty when it could not be moved.
QString setAside(const QString &path);

} // namespace LessonShelf
