# The mini-games: their art and sound list in \Art\Sprites\MiniGames (drawn by the content tool at their places
# on the stage), the prize toys a won game gives ("\Resource\Toyz\NAME.toy", one plain toy each), and our two
# game scenes, the Gopher Field (tic-tac-toe) and the Knight Hall (rock, paper, scissors).
set(KOVI_GAMES_WORK ${CMAKE_CURRENT_BINARY_DIR}/games)
set(KOVI_GAMES_ART ${KOVI_ROOT_DIR}/Art/Sprites/MiniGames)
file(MAKE_DIRECTORY ${KOVI_GAMES_WORK} ${KOVI_GAMES_ART})
set(KOVI_GAMES_FILES ScarbSmoke MrBonez_Notes TicTacToeBoard PrarieDogTiles PD_FadeAway MrGopher Knight_Arm
    Knight_Head Knight MrKnight_Scoreboard MrKnight_Blue MrKnight_Red Rock Paper Scissor GameSpots PD_Mound_TL
    PD_Mound_TM PD_Mound_TR PD_Mound_ML PD_Mound_MM PD_Mound_MR PD_Mound_BL PD_Mound_BM PD_Mound_BR)
list(APPEND KOVI_GAMES_FILES MrBonez_Tiles MrBonez BoneSpot)
set(KOVI_GAMES_OUTPUTS ${KOVI_GAMES_ART}/Sounds_MiniGame.txt)
set(KOVI_GAMES_SPR)
foreach(art IN LISTS KOVI_GAMES_FILES)
  list(APPEND KOVI_GAMES_OUTPUTS ${KOVI_GAMES_ART}/${art}.spr)
  list(APPEND KOVI_GAMES_SPR ${KOVI_GAMES_WORK}/drawn/${art}.txt ${KOVI_GAMES_ART}/${art}.spr)
endforeach()
add_custom_command(OUTPUT ${KOVI_GAMES_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_GAMES_WORK}/drawn
  COMMAND kovi5-content game-art ${KOVI_GAMES_WORK}/drawn
  COMMAND kovi5-content spr-each ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_GAMES_SPR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/games/Sounds_MiniGame.txt
          ${KOVI_GAMES_ART}/Sounds_MiniGame.txt
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp ${CMAKE_CURRENT_SOURCE_DIR}/games/Sounds_MiniGame.txt
  COMMENT "Drawing the mini-games"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_GAMES_OUTPUTS})

# The prize toys, each its own module.
set(number 4501)
foreach(toy "Soccer Ball" "Red Pillow" "Stars Mug" "Tug Toy")
  string(REPLACE " " "" id "${toy}")
  string(REPLACE " " "_" file "${toy}")
  set(work ${KOVI_GAMES_WORK}/${id})
  set(packdir ${work}/pack)
  file(MAKE_DIRECTORY ${work})
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/games/prizes/${toy}/*")
  add_custom_command(OUTPUT ${work}/Toy.pak ${work}/Toy.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${packdir} ${work}/drawn
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/games/prizes/${toy}" ${packdir}
    COMMAND kovi5-content prize-art "${toy}" ${work}/drawn
    COMMAND kovi5-content spr "${work}/drawn/${file}.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp "${packdir}/${toy}.spr"
    COMMAND kovi5-content spr "${work}/drawn/${file}_Away.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            "${packdir}/${toy}_Away.spr"
    COMMAND kovi5-content item-table "${packdir}/#1003.RCDATA" "${toy}" ${number} 0
    COMMAND kovi5-content pack ${packdir} ${work}/Toy.pak
    COMMAND kovi5-content embed ${work}/Toy.pak ${work}/Toy.inc
    DEPENDS kovi5-content ${files} ${KOVI_ROOT_DIR}/Art/palette.bmp
    COMMENT "Drawing and packing the ${toy}"
    VERBATIM)
  add_library(kovi_prize_${id}_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/games/PrizeToy.cpp ${work}/Toy.inc)
  target_include_directories(kovi_prize_${id}_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work})
  set_target_properties(kovi_prize_${id}_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "${toy}"
                        LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
  add_custom_command(OUTPUT ${work}/Toy.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}/Toy.stamp
    DEPENDS kovi_prize_${id}_module
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${work}/Toy.stamp)
  math(EXPR number "${number} + 1")
endforeach()

# The game scenes: name; class ID; game type; start spot (left top right bottom); the spot's art group.
foreach(scene "Gopher Field|5101|5|860 430 974 580|GopherSpotA" "Knight Hall|5102|7|860 430 974 580|KnightSpotA")
  string(REPLACE "|" ";" fields "${scene}")
  list(GET fields 0 name)
  list(GET fields 1 class)
  list(GET fields 2 type)
  list(GET fields 3 spot)
  list(GET fields 4 group)
  kovi_scene_module("${name}" ${class} 0 0 0 "0" "${CMAKE_CURRENT_SOURCE_DIR}/games/${name}" ${KOVI_GAMES_WORK}
                    ${KOVI_ROOT_DIR}/Resource/Area)
  string(REPLACE " " "," spot "${spot}")
  string(REPLACE " " "" key "${name}")
  target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_GAME=${type} KOVI_SCENE_GAME_SPOT=${spot}
                             KOVI_SCENE_GAME_ART="${group}")
  list(APPEND KOVI_CONTENT_OUTPUTS ${kovi_scene_module_stamp})
endforeach()

# The Bone Tiles: the memory game's scene, its start spot from its own art file.
kovi_scene_module("Bone Tiles" 5113 0 0 0 "0" "${CMAKE_CURRENT_SOURCE_DIR}/games/Bone Tiles" ${KOVI_GAMES_WORK}
                  ${KOVI_ROOT_DIR}/Resource/Area)
target_compile_definitions(kovi_area_BoneTiles PRIVATE KOVI_SCENE_GAME=3 KOVI_SCENE_GAME_SPOT=870,240,984,390
                           KOVI_SCENE_GAME_ART="BoneSpotA"
                           KOVI_SCENE_GAME_FILE="BoneSpot")
list(APPEND KOVI_CONTENT_OUTPUTS ${kovi_scene_module_stamp})
