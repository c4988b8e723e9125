# The text the program's help viewer shows.
set(KOVI_HELP_TEXT "${KOVI_ROOT_DIR}/Help/Kovi 5 Help.txt")
add_custom_command(OUTPUT "${KOVI_HELP_TEXT}"
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/help/kovi5-help.txt "${KOVI_HELP_TEXT}"
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/kovi5-help.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS "${KOVI_HELP_TEXT}")

# The program's web links and the pages of our own they lead to, opened in the user's browser.
foreach(file tlvnews.url tlvadopt.url tlvtoys.url tlvkovi.url tlvnews.htm tlvadopt.htm tlvtoys.htm tlvkovi.htm)
  set(out "${KOVI_ROOT_DIR}/Resource/Online/${file}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/help/Online/${file} "${out}"
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/Online/${file}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS "${out}")
endforeach()
