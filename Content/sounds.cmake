# Our short sounds, loose under \Art\Sounds, and the shared sound list \Art\AutoBuild\Sounds_Global.txt that names
# them. The sound pack "Kovi 5 Snd" carries the same sounds (editions.cmake).
set(KOVI_SOUND_NAMES squeak thump chime yip rustle)
set(KOVI_SOUND_FILES)
foreach(name IN LISTS KOVI_SOUND_NAMES)
  list(APPEND KOVI_SOUND_FILES ${KOVI_ROOT_DIR}/Art/Sounds/${name}.wav)
endforeach()
add_custom_command(OUTPUT ${KOVI_SOUND_FILES}
  COMMAND kovi5-content sounds ${KOVI_ROOT_DIR}/Art/Sounds
  DEPENDS kovi5-content
  COMMENT "Writing the sounds")
add_custom_command(OUTPUT ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_ROOT_DIR}/Art/AutoBuild
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/sounds/Sounds_Global.txt
          ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/Sounds_Global.txt
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_SOUND_FILES} ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt)
