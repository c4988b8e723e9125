# The adoption centre's counter: its sound list "\Art\Sprites\Adpt\Sounds_Adpt.txt" (0 the click of its buttons),
# and its art, drawn by our content tool: the counter's board and buttons "\Art\Sprites\Adpt\Adpt.spr" and the
# candidates' icons "\Art\Sprites\Adpt\AdptIcon_CatF.spr" (female cat), "_CatM", "_DogF" and "_DogM".
set(KOVI_ADOPTION_SOUNDS ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/Sounds_Adpt.txt)
add_custom_command(OUTPUT ${KOVI_ADOPTION_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/adoption/Sounds_Adpt.txt ${KOVI_ADOPTION_SOUNDS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/adoption/Sounds_Adpt.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ADOPTION_SOUNDS})

set(KOVI_ADOPTION_WORK ${CMAKE_CURRENT_BINARY_DIR}/adoption)
set(KOVI_ADOPTION_ARTS Adpt AdptIcon_CatF AdptIcon_CatM AdptIcon_DogF AdptIcon_DogM)
set(KOVI_ADOPTION_ART_OUTPUTS)
set(KOVI_ADOPTION_ART_COMMANDS)
foreach(art ${KOVI_ADOPTION_ARTS})
  list(APPEND KOVI_ADOPTION_ART_OUTPUTS ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/${art}.spr)
  list(APPEND KOVI_ADOPTION_ART_COMMANDS COMMAND kovi5-content spr ${KOVI_ADOPTION_WORK}/${art}.txt
       ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/${art}.spr)
endforeach()
add_custom_command(OUTPUT ${KOVI_ADOPTION_ART_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_ADOPTION_WORK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Adpt
  COMMAND kovi5-content adoption-art ${KOVI_ADOPTION_WORK}
  ${KOVI_ADOPTION_ART_COMMANDS}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing the adoption counter"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ADOPTION_ART_OUTPUTS})
