# The animation scripts of our default cat and dog, assembled from their text into \KviFiles\<Species>\, beside the
# ball frames they play.
foreach(species Cat Dog)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/Scripts/${species}.txt)
  set(target ${KOVI_ROOT_DIR}/KviFiles/${species}/${species}.scp)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/KviFiles/${species}
    COMMAND kovi5-content scp-asm ${source} ${target}
    DEPENDS kovi5-content ${source}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${target})
endforeach()
