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
