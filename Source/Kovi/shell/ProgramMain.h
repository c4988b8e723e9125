// One run of the program on its command line, from option parsing to the exit status. The process's entry calls
// it; a test may call it in a process of its own (one run per process: the world's globals are not made anew).
#pragma once

int RunProgram(int argc, char** argv);
