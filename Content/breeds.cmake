# Our default breeds: each body description goes to \KviFiles\<Species>\<Breed>\ in the content root; the
# mice's bodies go to \KviFiles\Mouse\.
file(GLOB_RECURSE KOVI_BREED_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Breeds/*.lnz)
foreach(source IN LISTS KOVI_BREED_FILES)
  file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR}/Breeds ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  set(target ${KOVI_ROOT_DIR}/KviFiles/${relative})
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/KviFiles/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${target})
endforeach()
