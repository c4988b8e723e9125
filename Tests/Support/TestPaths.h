#pragma once

// Where the build put the programs, content and fixtures the tests use. The values live in one file the build
// generates, not in every test's compile line, so a test compiles to the same object in every checkout and a
// compiler cache can serve it.
extern const char kKoviTestFixtures[];
extern const char kKoviContentTool[];
extern const char kKoviBuildRoot[];
extern const char kKoviProgram[];
extern const char kKoviTestModules[];
extern const char kKoviTestProgramLink[];

#define KOVI_TEST_FIXTURES kKoviTestFixtures
#define KOVI_CONTENT_TOOL kKoviContentTool
#define KOVI_BUILD_ROOT kKoviBuildRoot
#define KOVI_PROGRAM kKoviProgram
#define KOVI_TEST_MODULES kKoviTestModules
#define KOVI_TEST_PROGRAM_LINK kKoviTestProgramLink
