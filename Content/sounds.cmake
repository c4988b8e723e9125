# Our short sounds and the foley sounds (variants of a kind for each group of the shared list), loose under
# \Art\Sounds, and the shared sound list \Art\AutoBuild\Sounds_Global.txt that names the foley sounds in the
# order the stage objects play them. The sound pack "Kovi 5 Snd" carries the same sounds (editions.cmake).
set(KOVI_SOUND_NAMES squeak thump chime yip rustle)
set(KOVI_SOUND_FILES)
foreach(name IN LISTS KOVI_SOUND_NAMES)
  list(APPEND KOVI_SOUND_FILES ${KOVI_ROOT_DIR}/Art/Sounds/${name}.wav)
endforeach()
add_custom_command(OUTPUT ${KOVI_SOUND_FILES} ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt
  COMMAND kovi5-content sounds ${KOVI_ROOT_DIR}/Art/Sounds ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt
  DEPENDS kovi5-content
  COMMENT "Writing the sounds")
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_SOUND_FILES} ${KOVI_ROOT_DIR}/Art/AutoBuild/Sounds_Global.txt)

# Each species' voice under \KviFiles\<Species>\Sounds, named by its sound list \KviFiles\<Species>\Sounds_<Species>.txt,
# whose numbers the voice actions of the species' scripts play.
foreach(species Cat Dog)
  set(list ${KOVI_ROOT_DIR}/KviFiles/${species}/Sounds_${species}.txt)
  add_custom_command(OUTPUT ${list}
    COMMAND kovi5-content pet-voices ${KOVI_ROOT_DIR}/KviFiles/${species}/Sounds ${list} ${species}
    DEPENDS kovi5-content
    COMMENT "Writing the ${species} voice"
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${list})
endforeach()
