# The edition modules: resource packs "Kovi 5 Rez", "Ruvo 5 Rez" and "Mauk 5 Rez" (each with its "logo" bitmap,
# the developer box layouts 111 and 112, and the pet boxes' layouts and pictures; "Kovi 5 Rez" also holds the
# default item icons: bitmap 504 for items, 505 for cat breeds, 506 a third),
# the sound packs "Kovi 5 Snd" (our sounds), "Ruvo 5 Snd" and "Mauk 5 Snd" (empty so far), and the intro module.
set(KOVI_EDITION_WORK ${CMAKE_CURRENT_BINARY_DIR}/editions)
file(MAKE_DIRECTORY ${KOVI_ROOT_DIR}/Resource)

# The intro module's pack holds the start-up screens the Help menu shows again (2, then 3).
set(KOVI_INTRO_WORK ${KOVI_EDITION_WORK}/intro)
add_custom_command(OUTPUT ${KOVI_INTRO_WORK}/Intro.inc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_INTRO_WORK}/pack
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_INTRO_WORK}/pack
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/intro/2.txt ${KOVI_INTRO_WORK}/pack/\#2.DIALOG
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/intro/3.txt ${KOVI_INTRO_WORK}/pack/\#3.DIALOG
  COMMAND kovi5-content pack ${KOVI_INTRO_WORK}/pack ${KOVI_INTRO_WORK}/Intro.pak
  COMMAND kovi5-content embed ${KOVI_INTRO_WORK}/Intro.pak ${KOVI_INTRO_WORK}/Intro.inc
  DEPENDS kovi5-content ${CMAKE_CURRENT_SOURCE_DIR}/intro/2.txt ${CMAKE_CURRENT_SOURCE_DIR}/intro/3.txt
  VERBATIM)
add_library(kovi_intro_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/intro/IntroRetail.cpp ${KOVI_INTRO_WORK}/Intro.inc)
target_include_directories(kovi_intro_module PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_INTRO_WORK})
set_target_properties(kovi_intro_module PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME "Intro Retail"
                      LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource)

# word, logo colour
foreach(edition "Kovi;3050A0" "Ruvo;B06020" "Mauk;208040")
  list(GET edition 0 word)
  list(GET edition 1 colour)
  set(work ${KOVI_EDITION_WORK}/${word}Rez)
  set(pack "${KOVI_ROOT_DIR}/Resource/${word} 5 Rez.pack")
  set(icons)
  if(word STREQUAL "Kovi")
    set(icons COMMAND kovi5-content bmp-banner ${work}/\#504.BITMAP 13 13 3050A0
              COMMAND kovi5-content bmp-banner ${work}/\#505.BITMAP 13 13 208040
              COMMAND kovi5-content bmp-banner ${work}/\#506.BITMAP 13 13 B06020)
  endif()
  # The pet boxes (runaway, return, spay, rename, birth, growing up) and the notices.
  set(pet_dialog_copies)
  set(pet_dialog_sources)
  set(photo_boxes 135 225)
  foreach(box 128 129 160 161 162 175 180 183 184 185 186 187 188 189 235 961 962 ${photo_boxes} 190 215
              167 168 169 170 171 192)
    list(APPEND pet_dialog_copies COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/${box}.txt
         ${work}/\#${box}.DIALOG)
    list(APPEND pet_dialog_sources ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/${box}.txt)
  endforeach()
  add_custom_command(OUTPUT ${pack}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    ${icons}
    COMMAND kovi5-content bmp-banner ${work}/logo.bmp 256 64 ${colour}
    # The postcard borders and the photo boxes' decorations.
    COMMAND kovi5-content postcard-art ${work}
    # The family tree's portrait for an ancestor without one (509) and the pledge's certificate (511).
    COMMAND kovi5-content profile-art ${work}
    # The perfect-happiness picture and the default wallpaper's picture in the options box.
    COMMAND kovi5-content notice-art ${work}
    # The pet menu's mouse (508).
    COMMAND kovi5-content menu-art ${work}
    # The developer boxes' layouts.
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/111.txt ${work}/\#111.DIALOG
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/112.txt ${work}/\#112.DIALOG
    # The adoption boxes: the naming box, the pledge and the care alert.
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/163.txt ${work}/\#163.DIALOG
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/164.txt ${work}/\#164.DIALOG
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/177.txt ${work}/\#177.DIALOG
    ${pet_dialog_copies}
    # The texts our scenes show: their About texts and event captions.
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/areas/edition-strings.txt ${work}/strings.txt
    COMMAND kovi5-content pack ${work} ${pack}
    DEPENDS kovi5-content kovi_intro_module ${CMAKE_CURRENT_SOURCE_DIR}/areas/edition-strings.txt
            ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/111.txt ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/112.txt
            ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/163.txt ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/164.txt
            ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/177.txt
            ${pet_dialog_sources}
    VERBATIM)
  set(work ${KOVI_EDITION_WORK}/${word}Snd)
  set(sound "${KOVI_ROOT_DIR}/Resource/${word} 5 Snd.pack")
  set(fill)
  if(word STREQUAL "Kovi")
    set(fill COMMAND kovi5-content sounds ${work})
  endif()
  add_custom_command(OUTPUT ${sound}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    ${fill}
    COMMAND kovi5-content pack ${work} ${sound}
    DEPENDS kovi5-content
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${pack} ${sound})
endforeach()

# The splash screens' lines, one file per edition (the first line counts the lines that follow).
set(KOVI_SPLASH_TEXTS)
foreach(text kovisplash.txt ruvosplash.txt mauksplash.txt)
  add_custom_command(OUTPUT ${KOVI_ROOT_DIR}/Resource/${text}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/splash/${text} ${KOVI_ROOT_DIR}/Resource/${text}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/splash/${text}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_ROOT_DIR}/Resource/${text})
endforeach()
