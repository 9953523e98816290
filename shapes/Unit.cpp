// Shape classes (to be completed).
#include "Unit.h"

bool Unit::HitTest(int, int) const { return false; }
void Unit::Draw(Canvas &) {}
void Unit::MoveBy(int dx, int dy) { X1 += dx; X2 += dx; Y1 += dy; Y2 += dy; }
void Unit::SetStart(int x, int y) { X1 = x; Y1 = y; }
void Unit::SetEnd(int x, int y) { X2 = x; Y2 = y; }
UnitLine::UnitLine() { Kind = 1; }
bool UnitLine::HitTest(int, int) const { return false; }
void UnitLine::Draw(Canvas &) {}
UnitRect::UnitRect() { Kind = 2; }
bool UnitRect::HitTest(int, int) const { return false; }
void UnitRect::Draw(Canvas &) {}
UnitCecle::UnitCecle() { Kind = 6; }
bool UnitCecle::HitTest(int, int) const { return false; }
void UnitCecle::Draw(Canvas &) {}
UnitText::UnitText() { Kind = 7; }
bool UnitText::HitTest(int, int) const { return false; }
void UnitText::Draw(Canvas &) {}
Unitpoint::Unitpoint() { Kind = 8; }
bool Unitpoint::HitTest(int, int) const { return false; }
void Unitpoint::Draw(Canvas &) {}
Unittop::Unittop() { Kind = 9; }
bool Unittop::HitTest(int, int) const { return false; }
void Unittop::Draw(Canvas &) {}
