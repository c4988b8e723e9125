# The animation scripts of our default cat and dog, assembled from their text into \KviFiles\<Species>\, beside the
# ball frames they play, and each species' voice table, which maps the voice actions to actions of those scripts.
foreach(species Cat Dog)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/${species}.txt)
  set(target ${KOVI_ROOT_DIR}/KviFiles/${species}/${species}.scp)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/KviFiles/${species}
    COMMAND kovi5-content scp-asm ${source} ${target}
    DEPENDS kovi5-content ${source}
    VERBATIM)
  set(voice ${KOVI_ROOT_DIR}/KviFiles/${species}/${species}Voice.txt)
  add_custom_command(OUTPUT ${voice}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/KviFiles/${species}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/${species}Voice.txt ${voice}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/${species}Voice.txt
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${target} ${voice})
endforeach()

# The mice's scripts, under the lower-case name their loader asks for.
set(KOVI_MOUSE_SCRIPT ${KOVI_ROOT_DIR}/KviFiles/Mouse/mouse.scp)
add_custom_command(OUTPUT ${KOVI_MOUSE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/KviFiles/Mouse
  COMMAND kovi5-content scp-asm ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/Mouse.txt ${KOVI_MOUSE_SCRIPT}
  DEPENDS kovi5-content ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/Mouse.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_MOUSE_SCRIPT})

# The action layer's tables are a header of the program, written from the manifest by hand with this target
# (`cmake --build build --target uaction-tables`); a test checks that the header in the tree matches it.
add_custom_target(uaction-tables
  COMMAND kovi5-content uactions ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/UActions.txt
          ${CMAKE_SOURCE_DIR}/Source/Kovi/pet/UActionTables.h
  DEPENDS kovi5-content
  VERBATIM)

# The table of what every action of our pets plays (own animation or stand-in) and a contact sheet of each species'
# named actions, into contact-sheets/ of the build folder; not part of the default build:
# `cmake --build build --target contact-sheets`.
add_custom_target(contact-sheets
  COMMAND kovi5-content sheet --root ${KOVI_ROOT_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/UActions.txt
          ${CMAKE_BINARY_DIR}/contact-sheets
  DEPENDS kovi5-content kovi_content
  VERBATIM)
