/*
 * Gives the header's constant file name through an ordinary function call.
 */
#include "Kovi/shell/ProgramName.h"

const char* ProgramFileName() { return kProgramFileName; }
