// The classroom commands: presentation font, key-point stamp and the text-list player.
#pragma once

#include <QString>

class ClassroomHost;

namespace Classroom {
void ChooseFont(ClassroomHost &form);    // "字体设置"
void Stamp(ClassroomHost &form);         // "标注重点"
void PlayKeyPoints(ClassroomHost &form); // "播放重点"
void PlayFile(ClassroomHost &form);      // "播放文件"

// Where the lesson list lives, under the form's data directory (the class list is the
// roll call's: see RollFiles).
QString LessonFilePath(const ClassroomHost &form);
} // namespace Classroom
