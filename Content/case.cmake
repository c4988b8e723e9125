# The carrying case: its default skin "\Skinz\default.bmp" (drawn by our content tool) and its sound list
# "\Art\Sprites\Case\Sounds_Case.txt" (0 a click, 1-2 opening, 3-4 closing, 5-11 a pet bumping it).
set(KOVI_CASE_SKIN ${KOVI_ROOT_DIR}/Skinz/default.bmp)
set(KOVI_CASE_SOUNDS ${KOVI_ROOT_DIR}/Art/Sprites/Case/Sounds_Case.txt)
add_custom_command(OUTPUT ${KOVI_CASE_SKIN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Skinz
  COMMAND kovi5-content case-art ${KOVI_CASE_SKIN}
  DEPENDS kovi5-content
  COMMENT "Drawing the carrying case's skin"
  VERBATIM)
add_custom_command(OUTPUT ${KOVI_CASE_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/case/Sounds_Case.txt ${KOVI_CASE_SOUNDS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/case/Sounds_Case.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CASE_SKIN} ${KOVI_CASE_SOUNDS})
