# Our caption tables: the global cycling and event captions in \Art\AutoBuild\, and each breed's cycling captions
# beside its body descriptions in \KviFiles\<Species>\<Breed>\. Their texts are edition strings 9600 and up.
file(GLOB_RECURSE KOVI_BANNER_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/banners/*.txt)
foreach(source IN LISTS KOVI_BANNER_FILES)
  file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR}/banners ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  if(folder STREQUAL "")
    set(target ${KOVI_ROOT_DIR}/Art/AutoBuild/${relative})
    set(folder ${KOVI_ROOT_DIR}/Art/AutoBuild)
  else()
    set(target ${KOVI_ROOT_DIR}/KviFiles/${relative})
    set(folder ${KOVI_ROOT_DIR}/KviFiles/${folder})
  endif()
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${target})
endforeach()
