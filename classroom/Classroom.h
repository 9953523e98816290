// The classroom commands: presentation font, key-point stamp and the text-list player.
#pragma once

#include <QString>

class TForm1;

namespace Classroom {
void ChooseFont(TForm1 &form);    // "字体设置"
void Stamp(TForm1 &form);         // "标注重点"
void PlayKeyPoints(TForm1 &form); // "播放重点"
void PlayFile(TForm1 &form);      // "播放文件"

// Where the lesson list lives, under the form's data directory (the class list is the
// roll call's: see RollFiles).
QString LessonFilePath(const TForm1 &form);
} // namespace Classroom
