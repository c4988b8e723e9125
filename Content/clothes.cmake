# Our own clothes: a collar (flat clothing) and a hat (added clothing) for the default cat and dog, in the module
# KoviWear.clo (a shared library with the clothing files in its embedded pack) in \Resource\Clothes.
set(KOVI_CLOTHES_WORK ${CMAKE_CURRENT_BINARY_DIR}/clothes)
file(MAKE_DIRECTORY ${KOVI_CLOTHES_WORK} ${KOVI_ROOT_DIR}/Resource/Clothes)
file(GLOB KOVI_CLOTHES_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviWear/*)
add_custom_command(OUTPUT ${KOVI_CLOTHES_WORK}/KoviWear.pak ${KOVI_CLOTHES_WORK}/KoviWear.inc
  COMMAND kovi5-content pack ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviWear ${KOVI_CLOTHES_WORK}/KoviWear.pak
  COMMAND kovi5-content embed ${KOVI_CLOTHES_WORK}/KoviWear.pak ${KOVI_CLOTHES_WORK}/KoviWear.inc
  DEPENDS kovi5-content ${KOVI_CLOTHES_FILES}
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
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CLOTHES_WORK}/KoviWear.stamp)

# Our collar, the flat clothing item the Salon's closet offers: KoviCollar.clo in \Resource\Clothes, its pack with
# the clothing file KoviCollar.clz, its pictures and sounds. The closet's own art goes to
# \Art\Sprites\Area\Salon\ClosetButtons.spr.
set(KOVI_COLLAR_WORK ${CMAKE_CURRENT_BINARY_DIR}/collar)
set(KOVI_COLLAR_PACKDIR ${KOVI_COLLAR_WORK}/pack)
set(KOVI_CLOSET_ART ${KOVI_ROOT_DIR}/Art/Sprites/Area/Salon/ClosetButtons.spr)
file(MAKE_DIRECTORY ${KOVI_COLLAR_WORK})
file(GLOB KOVI_COLLAR_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviCollar/*)
add_custom_command(OUTPUT ${KOVI_COLLAR_WORK}/KoviCollar.pak ${KOVI_COLLAR_WORK}/KoviCollar.inc ${KOVI_CLOSET_ART}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_COLLAR_PACKDIR} ${KOVI_COLLAR_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviCollar ${KOVI_COLLAR_PACKDIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Area/Salon
  COMMAND kovi5-content clothes-art ${KOVI_COLLAR_WORK}/drawn
  COMMAND kovi5-content spr ${KOVI_COLLAR_WORK}/drawn/ClosetButtons.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_CLOSET_ART}
  COMMAND kovi5-content spr ${KOVI_COLLAR_WORK}/drawn/KoviCollar.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_COLLAR_PACKDIR}/KoviCollar.spr
  COMMAND kovi5-content spr ${KOVI_COLLAR_WORK}/drawn/KoviCollar_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_COLLAR_PACKDIR}/KoviCollar_Away.spr
  # One item, offered by the closet (flag 2).
  COMMAND kovi5-content item-table "${KOVI_COLLAR_PACKDIR}/#1003.RCDATA" "Kovi Collar" 15001 2
  COMMAND kovi5-content pack ${KOVI_COLLAR_PACKDIR} ${KOVI_COLLAR_WORK}/KoviCollar.pak
  COMMAND kovi5-content embed ${KOVI_COLLAR_WORK}/KoviCollar.pak ${KOVI_COLLAR_WORK}/KoviCollar.inc
  DEPENDS kovi5-content ${KOVI_COLLAR_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the collar and the closet"
  VERBATIM)
add_library(kovi_collar_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviCollar.cpp
            ${KOVI_COLLAR_WORK}/KoviCollar.inc)
target_include_directories(kovi_collar_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_COLLAR_WORK})
set_target_properties(kovi_collar_module PROPERTIES PREFIX "" SUFFIX ".clo" OUTPUT_NAME KoviCollar
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Clothes)
add_custom_command(OUTPUT ${KOVI_COLLAR_WORK}/KoviCollar.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_COLLAR_WORK}/KoviCollar.stamp
  DEPENDS kovi_collar_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_COLLAR_WORK}/KoviCollar.stamp ${KOVI_CLOSET_ART})

# Our hat, the ball-model clothing item the closet offers: KoviHat.clo in \Resource\Clothes, its pack with the
# clothing file KoviHat.clz, its shelf pictures and sounds. The small model it shows itself on lying in the scene
# is \KviFiles\Clothes\ (toys.cmake).
set(KOVI_HAT_WORK ${CMAKE_CURRENT_BINARY_DIR}/hat)
set(KOVI_HAT_PACKDIR ${KOVI_HAT_WORK}/pack)
file(MAKE_DIRECTORY ${KOVI_HAT_WORK})
file(GLOB KOVI_HAT_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviHat/*)
add_custom_command(OUTPUT ${KOVI_HAT_WORK}/KoviHat.pak ${KOVI_HAT_WORK}/KoviHat.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_HAT_PACKDIR} ${KOVI_HAT_WORK}/drawn
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviHat ${KOVI_HAT_PACKDIR}
  COMMAND kovi5-content clothes-art ${KOVI_HAT_WORK}/drawn
  COMMAND kovi5-content spr ${KOVI_HAT_WORK}/drawn/KoviHat_Away.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_HAT_PACKDIR}/KoviHat_Away.spr
  # One item, offered by the closet (flag 2).
  COMMAND kovi5-content item-table "${KOVI_HAT_PACKDIR}/#1003.RCDATA" "Kovi Hat" 15002 2
  COMMAND kovi5-content pack ${KOVI_HAT_PACKDIR} ${KOVI_HAT_WORK}/KoviHat.pak
  COMMAND kovi5-content embed ${KOVI_HAT_WORK}/KoviHat.pak ${KOVI_HAT_WORK}/KoviHat.inc
  DEPENDS kovi5-content ${KOVI_HAT_FILES} ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing and packing the hat"
  VERBATIM)
add_library(kovi_hat_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/clothes/KoviHat.cpp ${KOVI_HAT_WORK}/KoviHat.inc)
target_include_directories(kovi_hat_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_HAT_WORK})
set_target_properties(kovi_hat_module PROPERTIES PREFIX "" SUFFIX ".clo" OUTPUT_NAME KoviHat
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/Clothes)
add_custom_command(OUTPUT ${KOVI_HAT_WORK}/KoviHat.stamp
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_HAT_WORK}/KoviHat.stamp
  DEPENDS kovi_hat_module
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_HAT_WORK}/KoviHat.stamp)
