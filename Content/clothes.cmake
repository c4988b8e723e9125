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
