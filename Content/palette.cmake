# Our game palette, as the two files the engine reads it from.
set(KOVI_PALETTE_FILES ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_ROOT_DIR}/Art/pal.out)
add_custom_command(OUTPUT ${KOVI_PALETTE_FILES}
  COMMAND kovi5-content palette ${KOVI_ROOT_DIR}/Art
  DEPENDS kovi5-content
  COMMENT "Writing the palette")
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_PALETTE_FILES})
