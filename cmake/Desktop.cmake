# Where the game meets the desktop, as console games in distributions do: a menu entry that opens
# the full screen in a terminal, its icon, the AppStream metadata that software centres read, and
# the shell's completion of the command line. The files are named after the game's AppStream id.
# The release and its date come from Packaging.cmake.
set(CITY_APP_ID invalid.city.City)
configure_file(${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.metainfo.xml.in
               ${CITY_APP_ID}.metainfo.xml @ONLY)
# The menu entry starts the game by its full path, where `cmake --install` puts it under the
# prefix set when configuring (CMAKE_INSTALL_PREFIX): a desktop whose PATH lacks /usr/games, as
# root's does, would not find it through PATH. The CPack DEB moves the game to /usr/games, and
# the entry with it (DebianLayout.cmake).
if(IS_ABSOLUTE "${CITY_INSTALL_GAMEDIR}")
  set(CITY_INSTALLED_GAME ${CITY_INSTALL_GAMEDIR}/city)
else()
  set(CITY_INSTALLED_GAME ${CMAKE_INSTALL_PREFIX}/${CITY_INSTALL_GAMEDIR}/city)
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.desktop.in ${CITY_APP_ID}.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${CITY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${CITY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# bash-completion loads a command's completion from a file named after the command.
install(FILES ${PROJECT_SOURCE_DIR}/data/city.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME city)
