# The program's icon, drawn by our content tool and packed as the program's icon resource "#100.ICON" (one frame
# of multi-frame art); program.cmake puts it in the program's pack.
set(KOVI_ICON_WORK ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(KOVI_ICON_DIR ${KOVI_ICON_WORK}/resources)
set(KOVI_ICON_STAMP ${KOVI_ICON_WORK}/icon.stamp)
add_custom_command(OUTPUT ${KOVI_ICON_STAMP}
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kovi5-content> -DPALETTE=${KOVI_ROOT_DIR}/Art/palette.bmp
          -DWORK=${KOVI_ICON_WORK}/drawn -DOUT=${KOVI_ICON_DIR} -DART=icon-art -DTYPE=ICON
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cursor/spr_all.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_ICON_STAMP}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp ${CMAKE_CURRENT_SOURCE_DIR}/cursor/spr_all.cmake
  COMMENT "Drawing the icon"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ICON_STAMP})
