#include "Kovi/world/Area.h"

Area::~Area() = default;
