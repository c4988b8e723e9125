# The program's own resources (string tables, menus, icons): a pack made from ProgramResources/ and linked into
# the program, where a program file would carry its resources. Tests and tools run on an empty one.
set(KOVI_PROGRAM_WORK ${CMAKE_CURRENT_BINARY_DIR}/program)
file(MAKE_DIRECTORY ${KOVI_PROGRAM_WORK})
file(GLOB KOVI_PROGRAM_RESOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ProgramResources/*)
# The generated cursor resources (cursor.cmake), the icon (icon.cmake) and state-name tables (machine-states.cmake) join the sources in
# one folder that is packed.
set(KOVI_PROGRAM_STAGE ${KOVI_PROGRAM_WORK}/resources)
add_custom_command(OUTPUT ${KOVI_PROGRAM_WORK}/Program.pak ${KOVI_PROGRAM_WORK}/ProgramPack.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_PROGRAM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/ProgramResources ${KOVI_PROGRAM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KOVI_CURSOR_DIR} ${KOVI_PROGRAM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KOVI_ICON_DIR} ${KOVI_PROGRAM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KOVI_STATES_DIR} ${KOVI_PROGRAM_STAGE}
  COMMAND kovi5-content pack ${KOVI_PROGRAM_STAGE} ${KOVI_PROGRAM_WORK}/Program.pak
  COMMAND kovi5-content embed ${KOVI_PROGRAM_WORK}/Program.pak ${KOVI_PROGRAM_WORK}/ProgramPack.inc
  DEPENDS kovi5-content ${KOVI_PROGRAM_RESOURCES} ${KOVI_CURSOR_STAMP} ${KOVI_ICON_STAMP} ${KOVI_STATES_STAMP}
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_PROGRAM_WORK}/ProgramPack.inc)

target_sources(kovi5 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ProgramPack.cpp)
target_include_directories(kovi5 PRIVATE ${KOVI_PROGRAM_WORK})
add_dependencies(kovi5 kovi_content)
