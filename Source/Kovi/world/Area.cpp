#include "Kovi/world/Area.h"

Area::~Area() = default;

void Area::GetWorldBoundary(XRect& bounds) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    bounds = g ? g->mShlRect : XRect();
}
