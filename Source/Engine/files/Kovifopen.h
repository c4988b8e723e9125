// Opens a file of the program by its own path name (see platform::PathResolver) with a stdio mode.
#pragma once
#include <cstdio>

// Null when the file cannot be opened; with mustExist that raises error 6 with the path as detail instead.
// Drive, UNC and absolute names outside the program's roots and names that climb with ".." never reach the
// file system: they cannot be opened.
FILE* Kovifopen(const char* name, const char* mode, bool mustExist);
