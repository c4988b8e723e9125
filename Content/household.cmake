# Our furniture module: one module per item name in \Resource\Toyz ("Basket.toy", "Paint Can.toy" ...), so that
# scenes and cabinets can stock them by name. All art is drawn by household-art; each pack holds its item's
# art, a sound list and its strings. Entry: name|kind (HouseholdToy.cpp)|Toyz|mist or treat flavour|item 1|flags.
set(KOVI_HOUSEHOLD_ITEMS "Basket|1|-1|-1||2" "Paint Can|2|-1|-1|Paint Brush|2" "Water Spray Bottle|3|-1|-1|Mist|2"
    "Flea Spray Bottle|3|-1|23|Mist|2" "Balloon|4|-1|-1||0" "School Clock|5|-1|-1||2" "Plate of Leftovers|6|14|-1||2"
    "Bone|6|-1|-1||2" "Fish Treat Box|12|-1|3|Fish Treat|2" "Chicken Treat Box|12|-1|3|Chicken Treat|2"
    "Blue Carpet|7|-1|-1||2" "Yellow Cat Dancer|8|-1|-1|Pom-Pom|2" "Tall Stool|9|-1|-1||2" "Red Boomerang|10|-1|-1||2"
    "Stick|6|-1|-1||2" "Hoop|6|-1|-1||2"
    "Picture Frame|11|-1|-1||2" "Pet Bed|13|-1|-1||2" "Cushion|13|-1|-1||2" "Toy Car|14|-1|-1||2"
    "Ball Dispenser|15|-1|-1|Little Ball|2")
set(KOVI_HOUSEHOLD_WORK ${CMAKE_CURRENT_BINARY_DIR}/household)
file(MAKE_DIRECTORY ${KOVI_HOUSEHOLD_WORK})
set(KOVI_HOUSEHOLD_DRAWN ${KOVI_HOUSEHOLD_WORK}/drawn)
add_custom_command(OUTPUT ${KOVI_HOUSEHOLD_WORK}/drawn.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_HOUSEHOLD_DRAWN}
  COMMAND kovi5-content household-art ${KOVI_HOUSEHOLD_DRAWN}
  COMMAND kovi5-content room-art ${KOVI_HOUSEHOLD_DRAWN}
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_HOUSEHOLD_WORK}/drawn.stamp
  DEPENDS kovi5-content
  COMMENT "Drawing the household furniture"
  VERBATIM)
set(household_id 4600)
foreach(entry IN LISTS KOVI_HOUSEHOLD_ITEMS)
  math(EXPR household_id "${household_id} + 2")
  math(EXPR household_item_id "${household_id} + 1")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 toy)
  list(GET parts 1 kind)
  list(GET parts 2 toyz)
  list(GET parts 3 flavor)
  list(GET parts 4 item)
  list(GET parts 5 flags)
  string(REPLACE " " "" target "${toy}")
  set(work ${KOVI_HOUSEHOLD_WORK}/${target})
  file(MAKE_DIRECTORY ${work})
  file(WRITE ${work}/strings.txt.in "1000\t${toy}\n1001\t${toy}\n1002\t${toy}\n1004\t${toy}\n")
  configure_file(${work}/strings.txt.in ${work}/strings.txt COPYONLY)
  file(WRITE ${work}/sounds.txt.in "Sounds root path=Art\\Sounds\ntap_1.wav\nknock_1.wav\nclack_1.wav\n")
  configure_file(${work}/sounds.txt.in ${work}/sounds.txt COPYONLY)
  set(arts "${toy}")
  set(item_entry)
  if(item)
    list(APPEND arts "${item}")
    # The mist, the pom-pom, a box's treats and the dispenser's ball never go into a container on their own: no
    # drawer or cabinet offers them.
    set(item_flags ${flags})
    if(item STREQUAL "Mist" OR item STREQUAL "Pom-Pom" OR kind EQUAL 12 OR kind EQUAL 15)
      set(item_flags 0)
    endif()
    set(item_entry "${item}" ${household_item_id} ${item_flags})
  endif()
  set(art_commands)
  foreach(art IN LISTS arts)
    list(APPEND art_commands
      COMMAND kovi5-content spr "${KOVI_HOUSEHOLD_DRAWN}/${art}.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp "${work}/pack/${art}.spr"
      COMMAND ${CMAKE_COMMAND} -E copy ${work}/sounds.txt "${work}/pack/Sounds_${art}.txt")
    if(NOT art STREQUAL "Balloon" AND NOT art STREQUAL "Mist")
      list(APPEND art_commands
        COMMAND kovi5-content spr "${KOVI_HOUSEHOLD_DRAWN}/${art}_Away.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
                "${work}/pack/${art}_Away.spr")
    endif()
  endforeach()
  add_custom_command(OUTPUT ${work}/Household.pak ${work}/Household.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/pack
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/pack
    COMMAND ${CMAKE_COMMAND} -E copy ${work}/strings.txt ${work}/pack/strings.txt
    ${art_commands}
    COMMAND kovi5-content item-table "${work}/pack/#1003.RCDATA" "${toy}" ${household_id} ${flags} ${item_entry}
    COMMAND kovi5-content pack ${work}/pack ${work}/Household.pak
    COMMAND kovi5-content embed ${work}/Household.pak ${work}/Household.inc
    DEPENDS kovi5-content ${KOVI_HOUSEHOLD_WORK}/drawn.stamp ${work}/strings.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
    COMMENT "Packing the household item ${toy}"
    VERBATIM)
  add_library(kovi_household_${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/HouseholdToy.cpp ${work}/Household.inc)
  target_include_directories(kovi_household_${target} PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work})
  target_compile_definitions(kovi_household_${target} PRIVATE KOVI_HOUSEHOLD_KIND=${kind} KOVI_HOUSEHOLD_TOYZ=${toyz}
                             KOVI_HOUSEHOLD_FLAVOR=${flavor})
  set_target_properties(kovi_household_${target} PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "${toy}"
                        LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
  add_custom_command(OUTPUT ${work}/Household.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}/Household.stamp
    DEPENDS kovi_household_${target}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${work}/Household.stamp)
endforeach()

# The kitchen's cabinets: their art and door sounds as loose files the scene module loads.
set(KOVI_KITCHEN_ART ${KOVI_ROOT_DIR}/Art/Sprites/Kitchen)
file(MAKE_DIRECTORY ${KOVI_KITCHEN_ART})
add_custom_command(OUTPUT ${KOVI_KITCHEN_ART}/Cabinet.spr ${KOVI_KITCHEN_ART}/Sounds_Cabinet.txt
  COMMAND kovi5-content spr ${KOVI_HOUSEHOLD_DRAWN}/Cabinet.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_KITCHEN_ART}/Cabinet.spr
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/furniture/Sounds_Cabinet.txt
          ${KOVI_KITCHEN_ART}/Sounds_Cabinet.txt
  DEPENDS kovi5-content ${KOVI_HOUSEHOLD_WORK}/drawn.stamp ${CMAKE_CURRENT_SOURCE_DIR}/furniture/Sounds_Cabinet.txt
  COMMENT "Packing the kitchen cabinet"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_KITCHEN_ART}/Cabinet.spr)

# The kitchen's props: their art as loose files the scene module loads.
foreach(prop IN ITEMS Steam Curtain Flier)
  add_custom_command(OUTPUT ${KOVI_KITCHEN_ART}/${prop}.spr
    COMMAND kovi5-content spr "${KOVI_HOUSEHOLD_DRAWN}/Kitchen ${prop}.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            ${KOVI_KITCHEN_ART}/${prop}.spr
    DEPENDS kovi5-content ${KOVI_HOUSEHOLD_WORK}/drawn.stamp
    COMMENT "Packing the kitchen prop ${prop}"
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_KITCHEN_ART}/${prop}.spr)
endforeach()
