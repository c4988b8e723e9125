# Our own toys: a ball and a block in the module "Kovi Toys.toy" (a shared library with the toys' art, strings and
# item table in its embedded pack) in \Resource\Toyz.
set(KOVI_TOYS_WORK ${CMAKE_CURRENT_BINARY_DIR}/toys)
set(KOVI_TOYS_PACKDIR ${KOVI_TOYS_WORK}/pack)
file(MAKE_DIRECTORY ${KOVI_TOYS_WORK} ${KOVI_ROOT_DIR}/Resource/Toyz)
file(GLOB KOVI_TOYS_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Toys/*")
add_custom_command(OUTPUT ${KOVI_TOYS_WORK}/KoviToys.pak ${KOVI_TOYS_WORK}/KoviToys.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_TOYS_PACKDIR} ${KOVI_TOYS_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Toys" ${KOVI_TOYS_PACKDIR}
  COMMAND kovi5-content toy-art ${KOVI_TOYS_WORK}/drawn
  COMMAND kovi5-content spr ${KOVI_TOYS_WORK}/drawn/Ball.txt ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_TOYS_PACKDIR}/Ball.spr
  COMMAND kovi5-content spr ${KOVI_TOYS_WORK}/drawn/Ball_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_TOYS_PACKDIR}/Ball_Away.spr
  COMMAND kovi5-content spr ${KOVI_TOYS_WORK}/drawn/Block.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_TOYS_PACKDIR}/Block.spr
  COMMAND kovi5-content spr ${KOVI_TOYS_WORK}/drawn/Block_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_TOYS_PACKDIR}/Block_Away.spr
  # Item 0 is the ball (string 1000); the block is the module's extra item.
  COMMAND kovi5-content item-table "${KOVI_TOYS_PACKDIR}/#1003.RCDATA" Ball 4101 0 Block 4102 0
  COMMAND kovi5-content pack ${KOVI_TOYS_PACKDIR} ${KOVI_TOYS_WORK}/KoviToys.pak
  COMMAND kovi5-content embed ${KOVI_TOYS_WORK}/KoviToys.pak ${KOVI_TOYS_WORK}/KoviToys.inc
  DEPENDS kovi5-content ${KOVI_TOYS_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the toys"
  VERBATIM)
add_library(kovi_toys_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/KoviToys.cpp ${KOVI_TOYS_WORK}/KoviToys.inc)
target_include_directories(kovi_toys_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_TOYS_WORK})
set_target_properties(kovi_toys_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "Kovi Toys"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
# The content target waits for the module through a stamp.
add_custom_command(OUTPUT ${KOVI_TOYS_WORK}/KoviToys.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_TOYS_WORK}/KoviToys.stamp
  DEPENDS kovi_toys_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_TOYS_WORK}/KoviToys.stamp)

# Our food toys in the module "Kovi Food.toy": a food bowl and a water bowl that show how full they are in six
# steps (the water bowl fills itself again), and cheese that makes crumbs.
set(KOVI_FOOD_WORK ${CMAKE_CURRENT_BINARY_DIR}/food)
set(KOVI_FOOD_PACKDIR ${KOVI_FOOD_WORK}/pack)
file(MAKE_DIRECTORY ${KOVI_FOOD_WORK})
file(GLOB KOVI_FOOD_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Food/*")
set(KOVI_FOOD_ART)
foreach(art "Food Bowl" "Water Bowl" "Cheese" "Crumb")
  list(APPEND KOVI_FOOD_ART
    COMMAND kovi5-content spr "${KOVI_FOOD_WORK}/drawn/${art}.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            "${KOVI_FOOD_PACKDIR}/${art}.spr"
    COMMAND kovi5-content spr "${KOVI_FOOD_WORK}/drawn/${art}_Away.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            "${KOVI_FOOD_PACKDIR}/${art}_Away.spr")
endforeach()
add_custom_command(OUTPUT ${KOVI_FOOD_WORK}/KoviFood.pak ${KOVI_FOOD_WORK}/KoviFood.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_FOOD_PACKDIR} ${KOVI_FOOD_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Food" ${KOVI_FOOD_PACKDIR}
  COMMAND kovi5-content food-art ${KOVI_FOOD_WORK}/drawn
  ${KOVI_FOOD_ART}
  # Item 0 is the food bowl (string 1000).
  COMMAND kovi5-content item-table "${KOVI_FOOD_PACKDIR}/#1003.RCDATA" "Food Bowl" 4201 0 "Water Bowl" 4202 0
          Cheese 4203 0
  COMMAND kovi5-content pack ${KOVI_FOOD_PACKDIR} ${KOVI_FOOD_WORK}/KoviFood.pak
  COMMAND kovi5-content embed ${KOVI_FOOD_WORK}/KoviFood.pak ${KOVI_FOOD_WORK}/KoviFood.inc
  DEPENDS kovi5-content ${KOVI_FOOD_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the food toys"
  VERBATIM)
add_library(kovi_food_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/KoviFood.cpp ${KOVI_FOOD_WORK}/KoviFood.inc)
target_include_directories(kovi_food_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_FOOD_WORK})
set_target_properties(kovi_food_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "Kovi Food"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
add_custom_command(OUTPUT ${KOVI_FOOD_WORK}/KoviFood.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_FOOD_WORK}/KoviFood.stamp
  DEPENDS kovi_food_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_FOOD_WORK}/KoviFood.stamp)

# The cheese again as a module of its own, "Cheese.toy": the name under which the case's drawer offers it to a user
# who has cats (item flag 2). The same source and art as the food module's cheese.
set(KOVI_CHEESE_WORK ${CMAKE_CURRENT_BINARY_DIR}/cheese)
file(MAKE_DIRECTORY ${KOVI_CHEESE_WORK})
file(WRITE ${KOVI_CHEESE_WORK}/strings.txt.in "1000\tCheese\n1001\tCheese\n1002\tKoviFood\n1004\tA piece of cheese\n")
configure_file(${KOVI_CHEESE_WORK}/strings.txt.in ${KOVI_CHEESE_WORK}/strings.txt COPYONLY)
add_custom_command(OUTPUT ${KOVI_CHEESE_WORK}/Cheese.pak ${KOVI_CHEESE_WORK}/Cheese.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_CHEESE_WORK}/pack
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KOVI_FOOD_PACKDIR} ${KOVI_CHEESE_WORK}/pack
  COMMAND ${CMAKE_COMMAND} -E copy ${KOVI_CHEESE_WORK}/strings.txt ${KOVI_CHEESE_WORK}/pack/strings.txt
  COMMAND kovi5-content item-table "${KOVI_CHEESE_WORK}/pack/#1003.RCDATA" Cheese 4204 2
  COMMAND kovi5-content pack ${KOVI_CHEESE_WORK}/pack ${KOVI_CHEESE_WORK}/Cheese.pak
  COMMAND kovi5-content embed ${KOVI_CHEESE_WORK}/Cheese.pak ${KOVI_CHEESE_WORK}/Cheese.inc
  DEPENDS kovi5-content ${KOVI_FOOD_WORK}/KoviFood.pak ${KOVI_CHEESE_WORK}/strings.txt
  COMMENT "Packing the cheese"
  VERBATIM)
add_library(kovi_cheese_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/KoviFood.cpp ${KOVI_CHEESE_WORK}/Cheese.inc)
target_include_directories(kovi_cheese_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_CHEESE_WORK})
target_compile_definitions(kovi_cheese_module PRIVATE KOVI_FOOD_CHEESE_ONLY=1)
set_target_properties(kovi_cheese_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "Cheese"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
add_custom_command(OUTPUT ${KOVI_CHEESE_WORK}/Cheese.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_CHEESE_WORK}/Cheese.stamp
  DEPENDS kovi_cheese_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CHEESE_WORK}/Cheese.stamp)

# The marks pets leave on the ground: footprints in \Art\Sprites\Foot ("Foot_KIND.spr") and holes in
# \Art\Sprites\Hole ("Hole_KIND.spr"), drawn by our content tool.
set(KOVI_GROUND_WORK ${CMAKE_CURRENT_BINARY_DIR}/ground)
set(KOVI_GROUND_OUTPUTS)
set(KOVI_GROUND_SPR)
foreach(kind D1 G1 C1 S1 W1)
  list(APPEND KOVI_GROUND_OUTPUTS ${KOVI_ROOT_DIR}/Art/Sprites/Foot/Foot_${kind}.spr)
  list(APPEND KOVI_GROUND_SPR ${KOVI_GROUND_WORK}/Foot_${kind}.txt
       ${KOVI_ROOT_DIR}/Art/Sprites/Foot/Foot_${kind}.spr)
endforeach()
foreach(kind D1 G1 S1)
  list(APPEND KOVI_GROUND_OUTPUTS ${KOVI_ROOT_DIR}/Art/Sprites/Hole/Hole_${kind}.spr)
  list(APPEND KOVI_GROUND_SPR ${KOVI_GROUND_WORK}/Hole_${kind}.txt
       ${KOVI_ROOT_DIR}/Art/Sprites/Hole/Hole_${kind}.spr)
endforeach()
add_custom_command(OUTPUT ${KOVI_GROUND_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_GROUND_WORK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Foot ${KOVI_ROOT_DIR}/Art/Sprites/Hole
  COMMAND kovi5-content ground-art ${KOVI_GROUND_WORK}
  COMMAND kovi5-content spr-each ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_GROUND_SPR}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing the footprints and holes"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_GROUND_OUTPUTS})

# Our ball-model toys in the module "Kovi Ball Toys.toy": a tug toy and a milk bottle, whose bodies, scripts and
# ball frames lie in \KviFiles\Tug Toy\ and \KviFiles\Milk Bottle\; the module's pack holds their away pictures
# and sound lists.
set(KOVI_BALLTOYS_WORK ${CMAKE_CURRENT_BINARY_DIR}/balltoys)
set(KOVI_BALLTOYS_PACKDIR ${KOVI_BALLTOYS_WORK}/pack)
file(MAKE_DIRECTORY ${KOVI_BALLTOYS_WORK})
file(GLOB KOVI_BALLTOYS_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Ball Toys/*"
     "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/*")
set(KOVI_BALLTOYS_BODIES)
set(KOVI_BALLTOYS_COMMANDS)
foreach(toy "Tug Toy" "Milk Bottle")
  set(dir "${KOVI_ROOT_DIR}/KviFiles/${toy}")
  list(APPEND KOVI_BALLTOYS_BODIES "${dir}/${toy}.lnz" "${dir}/${toy}.scp" "${dir}/${toy}.bhd" "${dir}/${toy}0.bdt")
  list(APPEND KOVI_BALLTOYS_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/${toy}.lnz" "${dir}/${toy}.lnz"
    COMMAND kovi5-content scp-asm "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/${toy}.txt" "${dir}/${toy}.scp"
    COMMAND kovi5-content spr "${KOVI_BALLTOYS_WORK}/drawn/${toy}_Away.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            "${KOVI_BALLTOYS_PACKDIR}/${toy}_Away.spr")
endforeach()
# The earth that flies out of a dig has a body but no toy module.
set(dir "${KOVI_ROOT_DIR}/KviFiles/Dirt")
list(APPEND KOVI_BALLTOYS_BODIES "${dir}/Dirt.lnz" "${dir}/Dirt.scp" "${dir}/Dirt.bhd" "${dir}/Dirt0.bdt")
list(APPEND KOVI_BALLTOYS_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/Dirt.lnz" "${dir}/Dirt.lnz"
  COMMAND kovi5-content scp-asm "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/Dirt.txt" "${dir}/Dirt.scp")
# Nor has the model a ball-model clothing item lying in the scene wears itself on (its module is a .clo).
set(dir "${KOVI_ROOT_DIR}/KviFiles/Clothes")
list(APPEND KOVI_BALLTOYS_BODIES "${dir}/Clothes.lnz" "${dir}/Clothes.scp" "${dir}/Clothes.bhd" "${dir}/Clothes0.bdt")
list(APPEND KOVI_BALLTOYS_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/Clothes.lnz" "${dir}/Clothes.lnz"
  COMMAND kovi5-content scp-asm "${CMAKE_CURRENT_SOURCE_DIR}/toys/balltoys/Clothes.txt" "${dir}/Clothes.scp")
add_custom_command(OUTPUT ${KOVI_BALLTOYS_WORK}/KoviBallToys.pak ${KOVI_BALLTOYS_WORK}/KoviBallToys.inc
                          ${KOVI_BALLTOYS_BODIES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_BALLTOYS_PACKDIR} ${KOVI_BALLTOYS_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Ball Toys" ${KOVI_BALLTOYS_PACKDIR}
  COMMAND kovi5-content toy-balls ${KOVI_ROOT_DIR}
  COMMAND kovi5-content food-art ${KOVI_BALLTOYS_WORK}/drawn
  ${KOVI_BALLTOYS_COMMANDS}
  COMMAND kovi5-content item-table "${KOVI_BALLTOYS_PACKDIR}/#1003.RCDATA" "Tug Toy" 4301 0 "Milk Bottle" 4302 0
  COMMAND kovi5-content pack ${KOVI_BALLTOYS_PACKDIR} ${KOVI_BALLTOYS_WORK}/KoviBallToys.pak
  COMMAND kovi5-content embed ${KOVI_BALLTOYS_WORK}/KoviBallToys.pak ${KOVI_BALLTOYS_WORK}/KoviBallToys.inc
  DEPENDS kovi5-content ${KOVI_BALLTOYS_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Building the ball-model toys"
  VERBATIM)
add_library(kovi_balltoys_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/KoviBallToys.cpp
            ${KOVI_BALLTOYS_WORK}/KoviBallToys.inc)
target_include_directories(kovi_balltoys_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_BALLTOYS_WORK})
set_target_properties(kovi_balltoys_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "Kovi Ball Toys"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
add_custom_command(OUTPUT ${KOVI_BALLTOYS_WORK}/KoviBallToys.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_BALLTOYS_WORK}/KoviBallToys.stamp
  DEPENDS kovi_balltoys_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_BALLTOYS_WORK}/KoviBallToys.stamp ${KOVI_BALLTOYS_BODIES})

# The program's own stage furniture, drawn by our content tool: the heart over a pair that conceived
# (\Art\Sprites\Hart\Hart.spr) and the pet doors of the carrying case and the adoption centre
# (\Art\Sprites\Case\CaseDoor.spr, \Art\Sprites\Adpt\AdptDoor.spr) with the doors' sounds.
set(KOVI_FURNITURE_WORK ${CMAKE_CURRENT_BINARY_DIR}/furniture)
set(KOVI_FURNITURE_OUTPUTS ${KOVI_ROOT_DIR}/Art/Sprites/Hart/Hart.spr ${KOVI_ROOT_DIR}/Art/Sprites/Case/CaseDoor.spr
    ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/AdptDoor.spr ${KOVI_ROOT_DIR}/Art/Sprites/Door/Sounds_Door.txt)
add_custom_command(OUTPUT ${KOVI_FURNITURE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_FURNITURE_WORK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Hart ${KOVI_ROOT_DIR}/Art/Sprites/Case
          ${KOVI_ROOT_DIR}/Art/Sprites/Adpt ${KOVI_ROOT_DIR}/Art/Sprites/Door
  COMMAND kovi5-content furniture-art ${KOVI_FURNITURE_WORK}
  COMMAND kovi5-content spr ${KOVI_FURNITURE_WORK}/Hart.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_ROOT_DIR}/Art/Sprites/Hart/Hart.spr
  COMMAND kovi5-content spr ${KOVI_FURNITURE_WORK}/CaseDoor.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_ROOT_DIR}/Art/Sprites/Case/CaseDoor.spr
  COMMAND kovi5-content spr ${KOVI_FURNITURE_WORK}/AdptDoor.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_ROOT_DIR}/Art/Sprites/Adpt/AdptDoor.spr
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/furniture/Sounds_Door.txt
          ${KOVI_ROOT_DIR}/Art/Sprites/Door/Sounds_Door.txt
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp ${CMAKE_CURRENT_SOURCE_DIR}/furniture/Sounds_Door.txt
  COMMENT "Drawing the stage furniture"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_FURNITURE_OUTPUTS})

# What a pet coughs up: "Hair Ball.toy" and "Fish Bone.toy", one plain toy each, drawn by toy-art.
foreach(toy "Hair Ball" "Fish Bone")
  string(REPLACE " " "" id "${toy}")
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${id})
  set(packdir ${work}/pack)
  file(MAKE_DIRECTORY ${work})
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toys/${toy}/*")
  if(toy STREQUAL "Hair Ball")
    set(number 4401)
  else()
    set(number 4402)
  endif()
  add_custom_command(OUTPUT ${work}/Toy.pak ${work}/Toy.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${packdir} ${work}/drawn
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/toys/${toy}" ${packdir}
    COMMAND kovi5-content toy-art ${work}/drawn
    COMMAND kovi5-content spr "${work}/drawn/${toy}.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp "${packdir}/${toy}.spr"
    COMMAND kovi5-content spr "${work}/drawn/${toy}_Away.txt" ${KOVI_ROOT_DIR}/Art/palette.bmp
            "${packdir}/${toy}_Away.spr"
    COMMAND kovi5-content item-table "${packdir}/#1003.RCDATA" "${toy}" ${number} 0
    COMMAND kovi5-content pack ${packdir} ${work}/Toy.pak
    COMMAND kovi5-content embed ${work}/Toy.pak ${work}/Toy.inc
    DEPENDS kovi5-content ${files} ${KOVI_ROOT_DIR}/Art/palette.bmp
    COMMENT "Drawing and packing the ${toy}"
    VERBATIM)
  add_library(kovi_${id}_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/CoughedToy.cpp ${work}/Toy.inc)
  target_include_directories(kovi_${id}_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work})
  set_target_properties(kovi_${id}_module PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "${toy}"
                        LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
  add_custom_command(OUTPUT ${work}/Toy.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}/Toy.stamp
    DEPENDS kovi_${id}_module
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${work}/Toy.stamp)
endforeach()

# The carrying case's drawer toys under the names its drawer offers: each a module of one toy ("Tennis Ball.toy"
# ...) drawn as our ball or block, which the case may hold (item flag 2).
# The seed boxes and the treat box (a block) deal out seeds and treats (balls), their item 1.
set(KOVI_DRAWER_TOYS "Tennis Ball:Ball:0:" "Jingle Ball:Ball:0:" "Auto-Rolling Ball:Ball:0:" "Music Box:Block:0:"
    "Daisy Seeds:Block:31:Daisy Seed" "Tulip Seeds:Block:31:Tulip Seed" "Treat Box:Block:33:Treat")
# Each item has a class identifier of its own: the catalogue keeps one record per identifier.
set(drawer_id 4150)
foreach(entry IN LISTS KOVI_DRAWER_TOYS)
  math(EXPR drawer_id "${drawer_id} + 2")
  math(EXPR drawer_item_id "${drawer_id} + 1")
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 toy)
  list(GET parts 1 art)
  list(GET parts 2 kind)
  list(LENGTH parts n)
  set(item "")
  set(item_entry)
  if(n GREATER 3)
    list(GET parts 3 item)
  endif()

  string(REPLACE " " "" target "${toy}")
  string(REPLACE "-" "" target "${target}")
  set(work ${CMAKE_CURRENT_BINARY_DIR}/drawer/${target})
  file(MAKE_DIRECTORY ${work})
  set(item_commands)
  if(item)
    set(item_commands
      COMMAND ${CMAKE_COMMAND} -E copy ${KOVI_TOYS_PACKDIR}/Ball.spr "${work}/pack/${item}.spr"
      COMMAND ${CMAKE_COMMAND} -E copy ${KOVI_TOYS_PACKDIR}/Ball_Away.spr "${work}/pack/${item}_Away.spr"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Toys/Sounds_Ball.txt" "${work}/pack/Sounds_${item}.txt")
    set(item_entry "${item}" ${drawer_item_id} 0)
  endif()
  file(WRITE ${work}/strings.txt.in "1000\t${toy}\n1001\t${toy}\n1002\t${toy}\n1004\t${toy}\n")
  configure_file(${work}/strings.txt.in ${work}/strings.txt COPYONLY)
  add_custom_command(OUTPUT ${work}/DrawerToy.pak ${work}/DrawerToy.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/pack
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/pack
    COMMAND ${CMAKE_COMMAND} -E copy ${work}/strings.txt ${work}/pack/strings.txt
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/toys/Kovi Toys/Sounds_${art}.txt" "${work}/pack/Sounds_${toy}.txt"
    COMMAND ${CMAKE_COMMAND} -E copy ${KOVI_TOYS_PACKDIR}/${art}.spr "${work}/pack/${toy}.spr"
    COMMAND ${CMAKE_COMMAND} -E copy ${KOVI_TOYS_PACKDIR}/${art}_Away.spr "${work}/pack/${toy}_Away.spr"
    ${item_commands}
    COMMAND kovi5-content item-table "${work}/pack/#1003.RCDATA" "${toy}" ${drawer_id} 2 ${item_entry}
    COMMAND kovi5-content pack ${work}/pack ${work}/DrawerToy.pak
    COMMAND kovi5-content embed ${work}/DrawerToy.pak ${work}/DrawerToy.inc
    DEPENDS kovi5-content ${KOVI_TOYS_WORK}/KoviToys.pak ${work}/strings.txt
    COMMENT "Packing the drawer toy ${toy}"
    VERBATIM)
  add_library(kovi_drawer_${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/toys/DrawerToy.cpp ${work}/DrawerToy.inc)
  target_include_directories(kovi_drawer_${target} PRIVATE ${CMAKE_SOURCE_DIR}/Source ${work})
  target_compile_definitions(kovi_drawer_${target} PRIVATE KOVI_DRAWER_BOX=${kind})
  set_target_properties(kovi_drawer_${target} PROPERTIES PREFIX "" SUFFIX ".toy" OUTPUT_NAME "${toy}"
                        LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Toyz)
  add_custom_command(OUTPUT ${work}/DrawerToy.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}/DrawerToy.stamp
    DEPENDS kovi_drawer_${target}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${work}/DrawerToy.stamp)
endforeach()
