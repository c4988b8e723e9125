# The hand cursor's images, drawn by our content tool and packed as the program's cursor resources
# ("#NUMBER.CURSOR", one frame of multi-frame art each); program.cmake puts them in the program's pack.
set(KOVI_CURSOR_WORK ${CMAKE_CURRENT_BINARY_DIR}/cursor)
set(KOVI_CURSOR_DIR ${KOVI_CURSOR_WORK}/resources)
set(KOVI_CURSOR_STAMP ${KOVI_CURSOR_WORK}/cursor.stamp)
add_custom_command(OUTPUT ${KOVI_CURSOR_STAMP}
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kovi5-content> -DPALETTE=${KOVI_ROOT_DIR}/Art/palette.bmp
          -DWORK=${KOVI_CURSOR_WORK}/drawn -DOUT=${KOVI_CURSOR_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/cursor/spr_all.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_CURSOR_STAMP}
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp ${CMAKE_CURRENT_SOURCE_DIR}/cursor/spr_all.cmake
  COMMENT "Drawing the cursor"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CURSOR_STAMP})
