# The text the program's help viewer shows.
set(KOVI_HELP_TEXT "${KOVI_ROOT_DIR}/Help/Kovi 5 Help.txt")
add_custom_command(OUTPUT "${KOVI_HELP_TEXT}"
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/help/kovi5-help.txt "${KOVI_HELP_TEXT}"
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/kovi5-help.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS "${KOVI_HELP_TEXT}")

# The program's web links lead to a page of its own help: there is no web site to send the user to.
foreach(link tlvnews tlvadopt tlvtoys tlvkovi)
  set(out "${KOVI_ROOT_DIR}/Resource/Online/${link}.url")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/help/Online/${link}.url "${out}"
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/Online/${link}.url
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS "${out}")
endforeach()
