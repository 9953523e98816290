// The classroom commands: presentation font, key-point stamp and the text-list player.
#pragma once

#include <QString>

class Host;

namespace Classroom {
void ChooseFont(Host &form);    // "字体设置"
void Stamp(Host &form);         // "标注重点"
void PlayKeyPoints(Host &form); // "播放重点"
void PlayFile(Host &form);      // "播放文件"

// Where the lesson list lives, under the form's data directory (the class list is the
// roll call's: see RollFiles).
QString LessonFilePath(const Host &form);
} // namespace Classroom
