# The obstacle course: its art in \Art\Sprites\MiniGames (drawn by the content tool), the course's hoop toy
# ("\Resource\Toyz\Gold Hoop.toy", a plain toy of its own) and our course scene, the Agility Yard.
set(KOVI_COURSE_WORK ${CMAKE_CURRENT_BINARY_DIR}/course)
set(KOVI_COURSE_ART ${KOVI_ROOT_DIR}/Art/Sprites/MiniGames)
file(MAKE_DIRECTORY ${KOVI_COURSE_WORK} ${KOVI_COURSE_ART})
set(KOVI_COURSE_FILES Obstacle_Course Monkey OC_Selector_Bkgd OC_BridgeButton OC_Poles_Button OC_Table_Button
    OC_Hoop_Button CourseSpot)
set(KOVI_COURSE_OUTPUTS)
set(KOVI_COURSE_SPR)
foreach(art IN LISTS KOVI_COURSE_FILES)
  list(APPEND KOVI_COURSE_OUTPUTS ${KOVI_COURSE_ART}/${art}.spr)
  list(APPEND KOVI_COURSE_SPR ${KOVI_COURSE_WORK}/drawn/${art}.txt ${KOVI_COURSE_ART}/${art}.spr)
endforeach()
add_custom_command(OUTPUT ${KOVI_COURSE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_COURSE_WORK}/drawn
  COMMAND kovi5-content course-art ${KOVI_COURSE_WORK}/drawn
  COMMAND kovi5-content spr-each ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_COURSE_SPR}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing the obstacle course"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_COURSE_OUTPUTS})

# The hoop toy, a module of its own built like the prize toys.
set(work ${KOVI_COURSE_WORK}/GoldHoop)
set(packdir ${work}/pack)
file(MAKE_DIRECTORY ${work})
file(GLOB hoop_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/course/Gold Hoop/*")
add_custom_command(OUTPUT ${work}/Toy.pak ${work}/Toy.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${packdir} ${work}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/course/Gold Hoop" ${packdir}
  COMMAND kovi5-content hoop-art ${work}/drawn
  COMMAND kovi5-content spr ${work}/drawn/Gold_Hoop.txt ${KOVI_ROOT_DIR}/Art/palette.bmp "${packdir}/Gold Hoop.spr"
  COMMAND kovi5-content spr ${work}/drawn/Gold_Hoop_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          "${packdir}/Gold Hoop_Away.spr"
  COMMAND kovi5-content item-table "${packdir}/#1003.RCDATA" "Gold Hoop" 4590 0
  COMMAND kovi5-content pack ${packdir} ${work}/Toy.pak
  COMMAND kovi5-content embed ${work}/Toy.pak ${work}/Toy.inc
  DEPENDS kovi5-content ${hoop_files} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the Gold Hoop"
  VERBATIM)
add_library(kovi_course_GoldHoop_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/games/PrizeToy.cpp ${work}/Toy.inc)
target_include_directories(kovi_course_GoldHoop_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work})
set_target_properties(kovi_course_GoldHoop_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "Gold Hoop"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
add_custom_command(OUTPUT ${work}/Toy.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${work}/Toy.stamp
  DEPENDS kovi_course_GoldHoop_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${work}/Toy.stamp)

# The course scene: game type 1, its sign at the right of the track.
kovi_scene_module("Agility Yard" 5111 0 0 0 "0" "${CMAKE_CURRENT_SOURCE_DIR}/course/Agility Yard" ${KOVI_COURSE_WORK}
                  ${KOVI_ROOT_DIR}/Resource/Area)
target_compile_definitions(kovi_area_AgilityYard PRIVATE KOVI_SCENE_GAME=1 KOVI_SCENE_GAME_SPOT=860,430,974,580
                           KOVI_SCENE_GAME_ART="CourseSpotA"
                           KOVI_SCENE_GAME_FILE="CourseSpot")
list(APPEND KOVI_CONTENT_OUTPUTS ${kovi_scene_module_stamp})
