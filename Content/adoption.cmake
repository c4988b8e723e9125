# The adoption centre's counter: its sound list "\Art\Sprites\Adpt\Sounds_Adpt.txt" (0 the click of its buttons).
set(KOVI_ADOPTION_SOUNDS ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/Sounds_Adpt.txt)
add_custom_command(OUTPUT ${KOVI_ADOPTION_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/adoption/Sounds_Adpt.txt ${KOVI_ADOPTION_SOUNDS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/adoption/Sounds_Adpt.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ADOPTION_SOUNDS})
