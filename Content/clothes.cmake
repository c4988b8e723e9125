# Our own clothes. KoviWear.clo (a shared library with its files in its embedded pack) in \Resource\Clothes is the
# collar, a flat clothing item the Salon's closet offers: its clothing file KoviWear.clz, its pictures and sounds,
# and the single clothing files (a collar and a hat for the default cat and dog) that body descriptions name.
# The closet's own art goes to \Art\Sprites\Area\Salon\ClosetButtons.spr.
set(KOVI_CLOTHES_WORK ${CMAKE_CURRENT_BINARY_DIR}/clothes)
set(KOVI_CLOTHES_PACKDIR ${KOVI_CLOTHES_WORK}/pack)
set(KOVI_CLOSET_ART ${KOVI_ROOT_DIR}/Art/Sprites/Area/Salon/ClosetButtons.spr)
file(MAKE_DIRECTORY ${KOVI_CLOTHES_WORK} ${KOVI_ROOT_DIR}/Resource/Clothes)
file(GLOB KOVI_CLOTHES_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviWear/*)
add_custom_command(OUTPUT ${KOVI_CLOTHES_WORK}/KoviWear.pak ${KOVI_CLOTHES_WORK}/KoviWear.inc ${KOVI_CLOSET_ART}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_CLOTHES_PACKDIR} ${KOVI_CLOTHES_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviWear ${KOVI_CLOTHES_PACKDIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Area/Salon
  COMMAND kovi5-content clothes-art ${KOVI_CLOTHES_WORK}/drawn
  COMMAND kovi5-content spr ${KOVI_CLOTHES_WORK}/drawn/ClosetButtons.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_CLOSET_ART}
  COMMAND kovi5-content spr ${KOVI_CLOTHES_WORK}/drawn/KoviWear.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_CLOTHES_PACKDIR}/KoviWear.spr
  COMMAND kovi5-content spr ${KOVI_CLOTHES_WORK}/drawn/KoviWear_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_CLOTHES_PACKDIR}/KoviWear_Away.spr
  # One item, offered by the closet (flag 2).
  COMMAND kovi5-content item-table "${KOVI_CLOTHES_PACKDIR}/#1003.RCDATA" "Kovi Collar" 15001 2
  COMMAND kovi5-content pack ${KOVI_CLOTHES_PACKDIR} ${KOVI_CLOTHES_WORK}/KoviWear.pak
  COMMAND kovi5-content embed ${KOVI_CLOTHES_WORK}/KoviWear.pak ${KOVI_CLOTHES_WORK}/KoviWear.inc
  DEPENDS kovi5-content ${KOVI_CLOTHES_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the clothes"
  VERBATIM)
add_library(kovi_clothes_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviWear.cpp
            ${KOVI_CLOTHES_WORK}/KoviWear.inc)
target_include_directories(kovi_clothes_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_CLOTHES_WORK})
set_target_properties(kovi_clothes_module PROPERTIES PREFIX "" SUFFIX ".clo" OUTPUT_NAME KoviWear
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Clothes)
# The content target waits for the module through a stamp.
add_custom_command(OUTPUT ${KOVI_CLOTHES_WORK}/KoviWear.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_CLOTHES_WORK}/KoviWear.stamp
  DEPENDS kovi_clothes_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CLOTHES_WORK}/KoviWear.stamp ${KOVI_CLOSET_ART})
