// Import of pets from earlier editions.
#pragma once

// Source: 0 the first dog edition, 1 the first cat edition, 2 the second edition, 3 the third. Answers how
// many pets were imported.
int ImportAnyKovi(int source, bool quiet);
