# Where the game meets the desktop, as console games in distributions do: a menu entry that opens
# the full screen in a terminal, its icon, the AppStream metadata that software centres read, and
# the shell's completion of the command line. The files are named after the game's AppStream id.
# The release's date comes from Packaging.cmake.
set(CITY_APP_ID invalid.city.City)
configure_file(${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.metainfo.xml.in
               ${CITY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${CITY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/${CITY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# bash-completion loads a command's completion from a file named after the command.
install(FILES ${PROJECT_SOURCE_DIR}/data/city.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME city)
