// The process's entry.
#include "Kovi/shell/ProgramMain.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
