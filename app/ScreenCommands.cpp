// The commands that act on the whole overlay: clear, the boards, save and About.
#include "Form1.h"

void TForm1::N4Click() {}
void TForm1::N15Click() {}
void TForm1::N20Click() {}
void TForm1::N12Click() {}
void TForm1::N26Click() {}
