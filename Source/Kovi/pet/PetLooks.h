// The looks genes of a pet without parents (adopted, default, imported): its own body's, every part from its
// breed (the class ID, with the body's seed), the size and the numbers as the body shows them, in both sets; the
// second set takes the size of the body the pet has now.
#pragma once
#include <cstdint>

class Genome;
class Zavev;

void ConstructLooks(Genome& genome, const Zavev& adult, const Zavev& current, uint16_t breed);
