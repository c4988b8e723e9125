# The scarab game: its art in \Art\Sprites\MiniGames (drawn by the content tool at its places on the stage), the
# vases with their lids on in the vase scene's own folder, and the scene itself, the Vase Court.
set(KOVI_SCARAB_WORK ${CMAKE_CURRENT_BINARY_DIR}/scarab)
set(KOVI_SCARAB_ART ${KOVI_ROOT_DIR}/Art/Sprites/MiniGames)
set(KOVI_SCARAB_SCENE_ART "${KOVI_ROOT_DIR}/Art/Sprites/Area/Vase Court")
file(MAKE_DIRECTORY ${KOVI_SCARAB_WORK} ${KOVI_SCARAB_ART} ${KOVI_SCARAB_SCENE_ART})
set(KOVI_SCARAB_OUTPUTS "${KOVI_SCARAB_SCENE_ART}/VaseLids.spr")
set(KOVI_SCARAB_SPR ${KOVI_SCARAB_WORK}/drawn/VaseLids.txt "${KOVI_SCARAB_SCENE_ART}/VaseLids.spr")
foreach(art Scarab Cobra Vase1 Vase2 Vase3 Vase4 ScarabCrunch_UI_Background ScarabCrunch_UI_Button ScarabSpot)
  list(APPEND KOVI_SCARAB_OUTPUTS ${KOVI_SCARAB_ART}/${art}.spr)
  list(APPEND KOVI_SCARAB_SPR ${KOVI_SCARAB_WORK}/drawn/${art}.txt ${KOVI_SCARAB_ART}/${art}.spr)
endforeach()
add_custom_command(OUTPUT ${KOVI_SCARAB_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_SCARAB_WORK}/drawn
  COMMAND kovi5-content scarab-art ${KOVI_SCARAB_WORK}/drawn
  COMMAND kovi5-content spr-each ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_SCARAB_SPR}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing the scarab game"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_SCARAB_OUTPUTS})

# The Vase Court: the scarab game (type 4), its sign at the lower right.
kovi_scene_module("Vase Court" 5114 0 0 0 "0" "${CMAKE_CURRENT_SOURCE_DIR}/games/Vase Court" ${KOVI_SCARAB_WORK}
                  ${KOVI_ROOT_DIR}/Resource/Area)
target_compile_definitions(kovi_area_VaseCourt PRIVATE KOVI_SCENE_GAME=4 KOVI_SCENE_GAME_SPOT=860,580,974,730
                           KOVI_SCENE_GAME_ART="ScarabSpotA"
                           KOVI_SCENE_GAME_FILE="ScarabSpot")
list(APPEND KOVI_CONTENT_OUTPUTS ${kovi_scene_module_stamp})
