# The state-name tables ("#NUMBER.STBL") made from states/StateNames.txt by our content tool; program.cmake puts
# them in the program's pack, where the state machines load them.
set(KOVI_STATES_DIR ${CMAKE_CURRENT_BINARY_DIR}/states/resources)
set(KOVI_STATES_STAMP ${CMAKE_CURRENT_BINARY_DIR}/states/states.stamp)
add_custom_command(OUTPUT ${KOVI_STATES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_STATES_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_STATES_DIR}
  COMMAND kovi5-content stbl ${CMAKE_CURRENT_SOURCE_DIR}/states/StateNames.txt ${KOVI_STATES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVI_STATES_STAMP}
  DEPENDS kovi5-content ${CMAKE_CURRENT_SOURCE_DIR}/states/StateNames.txt
  COMMENT "Writing the state-name tables"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_STATES_STAMP})
