# Packages of what `cmake --install` puts in place: the game, its manual page, README and LICENSE.
# In a Release build folder: cpack -G TGZ and cpack -G DEB; or all at once, from the sources:
# cmake --workflow --preset release.
set(CPACK_PACKAGE_NAME city)
set(CPACK_PACKAGE_VENDOR "The City developers")
set(CPACK_PACKAGE_CONTACT "The City developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based city-building game for the text console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Found a city on a square grid, spend its budget on clinics, hospitals, mines, houses "
       "and apartments, and watch it grow turn by turn. Cities are saved to and loaded from "
       "plain text files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the game needs (the C++ runtime) are found by the tool Debian packages use for
# that, where it is installed (package dpkg-dev); without it the package names no dependency.
find_program(CITY_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(CITY_DPKG_SHLIBDEPS)
if(CITY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
