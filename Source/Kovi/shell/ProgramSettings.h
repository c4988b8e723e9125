// Where the program keeps its settings, and the command that shows them (`kovi5 --print-settings`).
#pragma once
#include <cstdio>
#include <filesystem>

// Makes the two roots the program's: its files go through the path resolver, and the settings store keeps its
// large values in "\Resource\Keys\" of the user root.
void UseProgramRoots(const std::filesystem::path& contentRoot, const std::filesystem::path& userRoot);

// Prints the settings file, the roots, the run mode the edition modules give and every stored setting of the
// three settings objects (defaults where nothing is stored). Writes no setting. Before NewGlobals it makes and
// deletes its own settings objects; after, it shows the live ones. Answers false when the edition modules are
// missing (the rest is printed all the same).
bool PrintSettings(FILE* out, const std::filesystem::path& settingsFile);
