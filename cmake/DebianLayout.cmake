# Run by cpack once the files of a package are in its staging folder (CPACK_PRE_BUILD_SCRIPTS).
# For the DEB only, lays them out as Debian expects them: the game in /usr/games, its manual page
# compressed, the copyright and a compressed changelog beside the README. The TGZ keeps the
# layout of `cmake --install`.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${root}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT EXISTS "${root}/bin/city" OR NOT EXISTS "${docs}")
  message(FATAL_ERROR "DebianLayout.cmake: no ${root}/bin/city or ${docs} to lay out")
endif()

file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/city" "${root}/games/city")
file(GLOB left "${root}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/bin")
endif()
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
file(COPY_FILE "${CPACK_CITY_DEBIAN_COPYRIGHT}" "${docs}/copyright")
file(CHMOD "${docs}/copyright" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Debian's copyright file holds the licence.
file(REMOVE "${docs}/LICENSE")
file(CHMOD "${root}/games" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
