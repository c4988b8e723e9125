# The translation kits: empty, since the program's own texts are the ones shown. Start-up needs both files.
foreach(kit translationkit.txt translationkitunicode.txt)
  add_custom_command(OUTPUT ${KOVI_ROOT_DIR}/Resource/${kit}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Resource
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/translation/${kit} ${KOVI_ROOT_DIR}/Resource/${kit}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translation/${kit}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ROOT_DIR}/Resource/${kit})
endforeach()
