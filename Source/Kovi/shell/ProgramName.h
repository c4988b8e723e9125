// The name the program file must carry on this platform (the renamed-program check compares with it).
#pragma once

inline constexpr const char* kProgramFileName = "kovi5";
inline constexpr const char* kProgramTitle = "Kovi 5";
const char* ProgramFileName();
