#include "Kovi/heredity/Import.h"

// The earlier editions' pet files are not read yet.
int ImportAnyKovi(int, bool) { return 0; }
