// Roll call (to be completed).
#include "RollCall.h"
#include "app/Form1.h"

void RollCall::start(TForm1 &) {}
