# The ball frames of our default cat and dog and of the mice, in \KviFiles\Cat\, \KviFiles\Dog\ and
# \KviFiles\Mouse\ where their models look.
set(KOVI_BALLFRAME_FILES)
foreach(species Cat Dog)
  list(APPEND KOVI_BALLFRAME_FILES ${KOVI_ROOT_DIR}/KviFiles/${species}/${species}.bhd)
  foreach(group 0 1 2)
    list(APPEND KOVI_BALLFRAME_FILES ${KOVI_ROOT_DIR}/KviFiles/${species}/${species}${group}.bdt)
  endforeach()
endforeach()
list(APPEND KOVI_BALLFRAME_FILES ${KOVI_ROOT_DIR}/KviFiles/Mouse/Mouse.bhd ${KOVI_ROOT_DIR}/KviFiles/Mouse/Mouse0.bdt
     ${KOVI_ROOT_DIR}/KviFiles/Mouse/Mouse1.bdt)
add_custom_command(OUTPUT ${KOVI_BALLFRAME_FILES}
  COMMAND kovi5-content ballframes ${KOVI_ROOT_DIR}
  DEPENDS kovi5-content
  COMMENT "Writing the ball frames")
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_BALLFRAME_FILES})
