# Run by cpack once the files of a package are in its staging folder (CPACK_PRE_BUILD_SCRIPTS).
# For the DEB only, lays them out as Debian expects them: the game in /usr/games, and its menu
# entry starting it there, its manual page compressed, the copyright and a compressed changelog
# beside the README, lintian's overrides. The TGZ keeps the layout of `cmake --install`.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${root}/share/doc/${CPACK_PACKAGE_NAME}")
set(game "${root}/${CPACK_CITY_INSTALL_GAMEDIR}/city")
if(NOT EXISTS "${game}" OR NOT EXISTS "${docs}")
  message(FATAL_ERROR "DebianLayout.cmake: no ${game} or ${docs} to lay out")
endif()

if(NOT game STREQUAL "${root}/games/city")
  file(MAKE_DIRECTORY "${root}/games")
  file(RENAME "${game}" "${root}/games/city")
  get_filename_component(folder "${game}" DIRECTORY)
  file(GLOB left "${folder}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endif()
# The menu entry starts the game by its full path (Desktop.cmake): now /usr/games/city.
file(GLOB entries "${root}/share/applications/*.desktop")
foreach(entry IN LISTS entries)
  file(READ "${entry}" text)
  set(installed "${CPACK_PACKAGING_INSTALL_PREFIX}/games/city")
  string(REGEX REPLACE "\nExec=[^ \n]+" "\nExec=${installed}" text "${text}")
  string(REGEX REPLACE "\nTryExec=[^\n]+" "\nTryExec=${installed}" text "${text}")
  file(WRITE "${entry}" "${text}")
endforeach()
# As Debian's own packages are stripped: without the compiler's notes either.
execute_process(COMMAND "${CPACK_CITY_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/games/city" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_CITY_STRIP} ${root}/games/city: ${status}")
endif()

# gzip -n: no file name and no time in the header, so that the result depends on the text alone.
function(city_gzip from to)
  execute_process(COMMAND gzip -9 -n -c "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${from}: ${status}")
  endif()
  file(CHMOD "${to}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB pages "${root}/share/man/man*/*")
foreach(page IN LISTS pages)
  city_gzip("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()
city_gzip("${CPACK_CITY_DEBIAN_CHANGELOG}" "${docs}/changelog.gz")
# What lintian is told to leave (debian/city.lintian-overrides says why), where dh_lintian puts
# it for the source package.
set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_CITY_LINTIAN_OVERRIDES}" "${overrides}/city")
file(CHMOD "${overrides}/city" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(folder "${root}/share/lintian" "${overrides}")
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(COPY_FILE "${CPACK_CITY_DEBIAN_COPYRIGHT}" "${docs}/copyright")
file(CHMOD "${docs}/copyright" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Debian's copyright file holds the licence.
file(REMOVE "${docs}/LICENSE")
file(CHMOD "${root}/games" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
