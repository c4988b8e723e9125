# kovi_test_groups(EXE): ctest runs the executable's tests a group per process (see write_test_groups.cmake);
# each group is named after its suites, and its output names every test that failed.
# A sanitized test process pays about 4 s of CPU to start (registering the globals of every object, the leak scan
# at exit) before its first test: groups of 200 keep that to about 45 starts for the whole suite.
set(KOVI_TEST_GROUP_SIZE 200)
# The long sweeps and the long program runs (each a run of thousands of frames, or several runs) run in small
# groups of their own, so that they spread over the cores; they are started first, so that no core is left with
# one of them at the end. Three to a group keep the entries under about two minutes.
set(KOVI_TESTS_ALONE "PetFilePrefix\\.|PetFile\\.AnyFlipped|Soak|Sweep|TheSameWayTwice|PetSafetyRunTest\\.|ProgramRun\\.|ForTenMinutes")
set(KOVI_TESTS_ALONE_GROUP 3)
# Each test of these suites starts the whole program (its own process, or the application in the test's): they
# count four times towards a group and their groups start early.
set(KOVI_TESTS_HEAVY "^(ShellTest|DialogProtocolTest|MenuBarTest|ShellFrameTest|ShellRequestTest|WinMenuTest|WarnErrTest|FolderRefresh|AdoptDialogsTest|TruthfulMessagesTest|HandOffTest|ProgramStartTest|SeededRun|ProfileAndOptionsTest|PetFileDialogsTest|PhotoTest|PictureFrameTest|SceneListTest|SplashTest|AdoptedPetStore|Import|ImportFirstEdition|AdoptionRun|KitchenRun|PictureFrameRun|SalonRun)$")
set(KOVI_TESTS_HEAVY_WEIGHT 4)
# The address checker keeps freed blocks out of use for a while to catch late uses; by default up to 256 MB of
# them, which a long program run (a whole sprite freed at each footprint) cycles through in fresh pages: two thirds of
# the process's memory and a tenth of its time in page faults. 16 MB still holds thousands of freed sprites.
set(KOVI_TEST_ASAN_OPTIONS "quarantine_size_mb=16")
set(KOVI_TEST_GROUP_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/write_test_groups.cmake)

function(kovi_test_groups exe)
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/${exe}_groups.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${exe}> -D OUT=${groups}
                             -D GROUP=${KOVI_TEST_GROUP_SIZE} -D ALONE=${KOVI_TESTS_ALONE}
                             -D ALONE_GROUP=${KOVI_TESTS_ALONE_GROUP} -D HEAVY=${KOVI_TESTS_HEAVY}
                             -D HEAVY_WEIGHT=${KOVI_TESTS_HEAVY_WEIGHT} -D TIMEOUT=300
                             -D ASAN_OPTIONS=${KOVI_TEST_ASAN_OPTIONS}
                             -P ${KOVI_TEST_GROUP_SCRIPT}
                     BYPRODUCTS ${groups} VERBATIM)
  # Before the first build there is nothing to list: ctest says so instead of finding no tests.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS \"${groups}\")\n  include(\"${groups}\")\nelse()\n  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
