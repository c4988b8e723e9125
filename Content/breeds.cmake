# Our default breeds: each body description goes to \KviFiles\<Species>\<Breed>\ in the content root; the
# mice's bodies go to \KviFiles\Mouse\.
file(GLOB_RECURSE KOVI_BREED_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Breeds/*.lnz)
set(KOVI_BREED_COPIES)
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
  list(APPEND KOVI_BREED_COPIES ${target})
endforeach()

# Our breed modules: "Dapple.dog" in \Resource\Ruvo and "Tansy.cat" in \Resource\Mauk, each built from
# Breeds/BreedModule.cpp with a pack of the breed's strings (its folder under Breeds/) and its item table.
# species; breed; module folder; extension; class ID (as in Source/Kovi/pet/DefaultBreeds.h)
set(KOVI_BREED_MODULES "Dog|Dapple|Ruvo|dog|6001" "Cat|Tansy|Mauk|cat|6002")
set(KOVI_BREEDS_WORK ${CMAKE_CURRENT_BINARY_DIR}/breeds)
foreach(entry IN LISTS KOVI_BREED_MODULES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 species)
  list(GET fields 1 breed)
  list(GET fields 2 folder)
  list(GET fields 3 extension)
  list(GET fields 4 class)
  set(work ${KOVI_BREEDS_WORK}/${breed})
  file(MAKE_DIRECTORY ${KOVI_ROOT_DIR}/Resource/${folder})
  add_custom_command(OUTPUT ${work}.pak ${work}.inc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/Breeds/${species}/${breed}/strings.txt ${work}/strings.txt
    # A stock breed: the catalogue shows the default icon and life-stage texts.
    COMMAND kovi5-content item-table "${work}/#1003.RCDATA" ${breed} ${class} 1
    COMMAND kovi5-content pack ${work} ${work}.pak
    COMMAND kovi5-content embed ${work}.pak ${work}.inc
    DEPENDS kovi5-content ${CMAKE_CURRENT_SOURCE_DIR}/Breeds/${species}/${breed}/strings.txt
    COMMENT "Packing the breed ${breed}"
    VERBATIM)
  add_library(kovi_breed_${breed} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/Breeds/BreedModule.cpp ${work}.inc)
  target_include_directories(kovi_breed_${breed} PRIVATE ${CMAKE_SOURCE_DIR}/Source ${KOVI_BREEDS_WORK})
  target_compile_definitions(kovi_breed_${breed} PRIVATE KOVI_BREED_PACK="${breed}.inc" KOVI_BREED=k${breed}Breed
                             KOVI_BREED_IS_DOG=$<STREQUAL:${species},Dog>)
  set_target_properties(kovi_breed_${breed} PROPERTIES PREFIX "" SUFFIX ".${extension}" OUTPUT_NAME ${breed}
                        LIBRARY_OUTPUT_DIRECTORY ${KOVI_ROOT_DIR}/Resource/${folder})
  add_custom_command(OUTPUT ${work}.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${work}.stamp
    DEPENDS kovi_breed_${breed}
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${work}.stamp)
  # The breed's picture for the adoption centre's breed menu, \KviFiles\<Species>\<Breed>.bmp: our pet posed on a
  # plain ground, seen three-quarters from the front, drawn from the breed's body by the content tool.
  set(picture ${KOVI_ROOT_DIR}/KviFiles/${species}/${breed}.bmp)
  add_custom_command(OUTPUT ${picture}
    COMMAND kovi5-content shot --breed ${extension} --icon 64 --rotate 45 --root ${KOVI_ROOT_DIR} ${picture}
    DEPENDS kovi5-content ${KOVI_BALLFRAME_FILES} ${KOVI_BREED_COPIES} ${KOVI_ROOT_DIR}/Art/palette.bmp
    COMMENT "Drawing the breed picture of ${breed}"
    VERBATIM)
  list(APPEND KOVI_CONTENT_OUTPUTS ${picture})
endforeach()
