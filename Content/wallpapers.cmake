# Our playpen wallpapers, which the options box lists and previews: drawn by the content tool into
# "\Resource\Wallpaper".
set(KOVI_WALLPAPER_DIR ${KOVI_ROOT_DIR}/Resource/Wallpaper)
set(KOVI_WALLPAPERS)
foreach(name Bones Daisies Gingham "Starry Night")
  list(APPEND KOVI_WALLPAPERS "${KOVI_WALLPAPER_DIR}/${name}.bmp")
endforeach()
add_custom_command(OUTPUT ${KOVI_WALLPAPERS}
  COMMAND kovi5-content wallpaper-art ${KOVI_WALLPAPER_DIR}
  DEPENDS kovi5-content
  COMMENT "Drawing the playpen wallpapers"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_WALLPAPERS})
