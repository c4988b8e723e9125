#include "Kovi/world/Ledge.h"

Ledge::~Ledge() = default;
