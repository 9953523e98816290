// Shape ring (to be completed).
#include "UnitLink.h"
#include "Unit.h"

// Keeps no shapes: adding, removing and drawing do nothing, the count is 0 and lookups return
// null.
UnitLink::~UnitLink() {}
void UnitLink::Add(Unit *) {}
int UnitLink::Count() const { return 0; }
void UnitLink::DrawAll(Canvas &) {}
Unit *UnitLink::FindAt(int, int) const { return nullptr; }
void UnitLink::Remove(Unit *) {}
Unit *UnitLink::Newest() const { return nullptr; }
