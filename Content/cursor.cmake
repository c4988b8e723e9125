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

# The hand's sound list: the double clicks (2 to 4), the trick gestures (5 to 9) and the hand's animations
# (10 to 17) play our short sounds of \Art\Sounds.
set(KOVI_CURSOR_SOUNDS ${KOVI_ROOT_DIR}/Art/Sprites/Toyz/Curs/Sounds_Cursor.txt)
add_custom_command(OUTPUT ${KOVI_CURSOR_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/Sprites/Toyz/Curs
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/cursor/Sounds_Cursor.txt ${KOVI_CURSOR_SOUNDS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cursor/Sounds_Cursor.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_CURSOR_SOUNDS})
