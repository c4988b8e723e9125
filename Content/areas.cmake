# Our play scenes: one module each ("\Resource\Area\N.env"), all built from areas/AreaModule.cpp with the scene's
# own pack: the files the content tool draws from areas/N/scene.txt, the module strings and the item table.
# name; class ID; item flags; day and night; weather; mouse hole (left top right bottom, or 0 for none). Item flag 4
# keeps a scene off the Go To menu; the Kitchen, the Back Garden and the Salon are offered there.
set(KOVI_AREAS "Family Room|5001|4|1|0|880 398 920 432" "Adoption Center|5002|4|0|0|0" "Editor|5003|4|0|0|0"
               "Nursery|5004|4|1|0|0" "Back Garden|5005|0|1|1|0"
               "Kitchen|5006|0|1|0|0"
               "Salon|5007|0|1|0|0")
# Sniffing spots (left top right bottom, four numbers each) on the floors that have them.
set(KOVI_SNIFF_SPOTS_FamilyRoom "90 480 150 500 470 560 530 580 760 450 830 470 300 660 370 690")
# Further regions (region left top right bottom, five numbers each): 0 where a hole can be dug (the planter's earth,
# scene.txt), 4 running boxes, 8 rolling spots, 9 scratching spots (the left top corner is the spot), 7 the floor
# the window's sun falls on, 6 the sky seen through the window.
set(KOVI_ADJ_REGIONS_FamilyRoom
    "0 896 656 992 712 4 80 640 480 720 8 600 640 760 700 9 440 420 470 440 7 620 470 860 560 6 600 100 900 310")
# The Kitchen counter's top is a ledge (a flagged one: a dog climbs up after what lies there; pets may stand on it)
# with the sink in it (the sink's rectangle, scene.txt).
set(KOVI_LEDGES_Kitchen "6 300 434 310 1 1")
set(KOVI_SINK_Kitchen "200 258 290 302")
set(KOVI_AREAS_WORK ${CMAKE_CURRENT_BINARY_DIR}/areas)
file(MAKE_DIRECTORY ${KOVI_AREAS_WORK} ${KOVI_ROOT_DIR}/Resource/Area)

# kovi_scene_module(NAME CLASS FLAGS DAYNIGHT WEATHER MOUSEHOLE SOURCE WORK OUTPUT_DIR [SNIFF_SPOTS "l t r b ..."]
#                   [ADJ_REGIONS "n l t r b ..."] [LEDGES "l t r b flag pets ..."] [SINK "l t r b"]
#                   [STRINGS file]):
# the scene module "NAME.env" in OUTPUT_DIR, drawn from SOURCE/scene.txt with SOURCE/strings.txt (or the STRINGS
# file, for a second scene drawn from the same picture), its pack made in
# WORK; the spots are floor rectangles pets walk up to and sniff, the further regions places of their own kind (see
# KOVI_ADJ_REGIONS_*), the ledges the tops of its furniture (the ledge's flag, and 1 when pets may stand on it), the
# sink where it stands on one of those ledges. Sets
# kovi_scene_module_stamp in the caller to a file that is up to date once the module is built.
function(kovi_scene_module name class flags daynight weather mousehole source work_dir output_dir)
  cmake_parse_arguments(PARSE_ARGV 9 scene "" "SNIFF_SPOTS;ADJ_REGIONS;LEDGES;SINK;STRINGS" "")
  string(REPLACE " " "," mousehole "${mousehole}")
  string(REPLACE " " "" key "${name}")
  set(work ${work_dir}/${key})
  if(NOT scene_STRINGS)
    set(scene_STRINGS "${source}/strings.txt")
  endif()
  add_custom_command(OUTPUT ${work}.pak ${work}.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND ${CMAKE_COMMAND} -E copy "${scene_STRINGS}" ${work}/strings.txt
    COMMAND kovi5-content scene "${source}/scene.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp ${work}
            --png ${work_dir}/pictures
    COMMAND kovi5-content item-table "${work}/#1003.RCDATA" "${name}" ${class} ${flags}
    COMMAND kovi5-content pack ${work} ${work}.pak
    COMMAND kovi5-content embed ${work}.pak ${work}.inc
    DEPENDS kovi5-content "${source}/scene.txt" "${scene_STRINGS}" ${KOVI_ROOT_DIR}/Art/palette.bmp
    COMMENT "Drawing and packing the scene ${name}"
    VERBATIM)
  add_library(kovi_area_${key} MODULE ${CMAKE_SOURCE_DIR}/Content/areas/AreaModule.cpp ${work}.inc)
  target_include_directories(kovi_area_${key} PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work_dir})
  target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_PACK="${key}.inc" KOVI_SCENE_DAY_NIGHT=${daynight}
                             KOVI_SCENE_WEATHER=${weather}
                             KOVI_SCENE_MOUSE_HOLE=${mousehole})
  if(scene_SNIFF_SPOTS)
    string(REPLACE " " "," spots "${scene_SNIFF_SPOTS}")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_SNIFF_SPOTS=${spots})
  endif()
  if(scene_ADJ_REGIONS)
    string(REPLACE " " "," regions "${scene_ADJ_REGIONS}")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_ADJ_REGIONS=${regions})
  endif()
  if(scene_LEDGES)
    string(REPLACE " " "," ledges "${scene_LEDGES}")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_LEDGES=${ledges})
  endif()
  if(scene_SINK)
    string(REPLACE " " "," sink "${scene_SINK}")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_SINK=${sink})
  endif()
  if(name STREQUAL "Adoption Center")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_ADOPTION=1)
  endif()
  if(name STREQUAL "Kitchen")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_KITCHEN=1)
  endif()
  if(name STREQUAL "Family Room")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_FAMILY_ROOM=1)
  endif()
  if(name STREQUAL "Nursery")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_NURSERY=1)
  endif()
  if(name STREQUAL "Back Garden")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_BACK_GARDEN=1)
  endif()
  if(name STREQUAL "Salon")
    target_compile_definitions(kovi_area_${key} PRIVATE KOVI_SCENE_SALON=1)
  endif()
  set_target_properties(kovi_area_${key} PROPERTIES PREFIX "" SUFFIX ".env" OUTPUT_NAME "${name}"
                        LIBRARY_OUTPUT_DIRECTORY ${output_dir})
  add_custom_command(OUTPUT ${work}.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}.stamp
    DEPENDS kovi_area_${key}
    VERBATIM)
  set(kovi_scene_module_stamp ${work}.stamp PARENT_SCOPE)
endfunction()

foreach(area IN LISTS KOVI_AREAS)
  string(REPLACE "|" ";" fields "${area}")
  list(GET fields 0 name)
  list(GET fields 1 class)
  list(GET fields 2 flags)
  list(GET fields 3 daynight)
  list(GET fields 4 weather)
  list(GET fields 5 mousehole)
  string(REPLACE " " "" key "${name}")
  kovi_scene_module("${name}" ${class} ${flags} ${daynight} ${weather} "${mousehole}"
                    "${CMAKE_CURRENT_SOURCE_DIR}/areas/${name}" ${KOVI_AREAS_WORK} ${KOVI_ROOT_DIR}/Resource/Area
                    SNIFF_SPOTS "${KOVI_SNIFF_SPOTS_${key}}" ADJ_REGIONS "${KOVI_ADJ_REGIONS_${key}}"
                    LEDGES "${KOVI_LEDGES_${key}}" SINK "${KOVI_SINK_${key}}")
  list(APPEND KOVI_CONTENT_OUTPUTS ${kovi_scene_module_stamp})
endforeach()
