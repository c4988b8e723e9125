# Installs the menu entry with the program's full installed path, so it starts whatever the prefix and PATH.
# Runs at install time, where CMAKE_INSTALL_PREFIX is the prefix being installed to.
file(READ ${CMAKE_CURRENT_LIST_DIR}/kovi5.desktop entry)
set(program "${CMAKE_INSTALL_PREFIX}/bin/kovi5")
if(program MATCHES " ")
  set(program "\"${program}\"")
endif()
string(REPLACE "Exec=kovi5" "Exec=${program}" entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/kovi5.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
