// Classroom commands (to be completed).
#include "Classroom.h"
#include "app/Form1.h"

namespace Classroom {
void ChooseFont(TForm1 &) {}
void Stamp(TForm1 &) {}
void PlayKeyPoints(TForm1 &) {}
void PlayFile(TForm1 &) {}
} // namespace Classroom
