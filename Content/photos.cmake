# The picture an empty picture frame shows, "\Art\AutoBuild\Picture.bmp".
set(KOVI_FRAME_PICTURE ${KOVI_ROOT_DIR}/Art/AutoBuild/Picture.bmp)
file(MAKE_DIRECTORY ${KOVI_ROOT_DIR}/Art/AutoBuild)
add_custom_command(OUTPUT ${KOVI_FRAME_PICTURE}
  COMMAND kovi5-content frame-picture ${KOVI_FRAME_PICTURE}
  DEPENDS kovi5-content
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_FRAME_PICTURE})
