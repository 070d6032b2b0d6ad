# Packages of what `cmake --install` puts in place: the game, its manual page, README and LICENSE,
# and its desktop files (Desktop.cmake).
# In a Release build folder: cpack -G TGZ and cpack -G DEB; or all at once, from the sources:
# cmake --workflow --preset release.
#
# Two builds of one commit give the same packages byte for byte, in any folder: every date in
# them is SOURCE_DATE_EPOCH, the build's paths are mapped out of the program (see
# CMakeLists.txt), gzip stores no name or time, and archive members are sorted and owned by root.

# The maintainer the DEB names. A packager sets it to their own name and address; the default
# is an address that can reach nobody, so that no one is named by mistake.
set(CITY_PACKAGE_MAINTAINER "City packager <packager@city.invalid>"
    CACHE STRING "Maintainer of the DEB package, as: Name <address>")

# The release: the newest entry of debian/changelog (`dch -v VERSION` adds one), which must be
# for the project's version. Its date is the release's, which the AppStream metadata shows.
set(CITY_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CITY_CHANGELOG})
file(STRINGS ${CITY_CHANGELOG} entry REGEX "^(city \\(| -- )")
list(LENGTH entry entry_lines)
if(entry_lines LESS 2)
  message(FATAL_ERROR "${CITY_CHANGELOG} has no entry for city")
endif()
list(GET entry 0 heading)
list(GET entry 1 trailer)
# The version as Debian writes it: [epoch:]upstream[-revision].
string(REGEX REPLACE "^city \\(([0-9]+:)?([^)]+)\\).*" "\\2" release_version "${heading}")
string(REGEX REPLACE "-[^-]*$" "" release_version "${release_version}")
if(NOT release_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of ${CITY_CHANGELOG} is for version ${release_version}, "
                      "the project is version ${PROJECT_VERSION}: the changelog needs an entry "
                      "for it (dch -v ${PROJECT_VERSION}).")
endif()
if(NOT trailer MATCHES "^ -- .+>  (.+)$")
  message(FATAL_ERROR "${CITY_CHANGELOG}: no date in '${trailer}'")
endif()
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s OUTPUT_VARIABLE CITY_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_status)
if(NOT date_status EQUAL 0 OR NOT CITY_RELEASE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${CITY_CHANGELOG}: '${CMAKE_MATCH_1}' is not a date that date -d reads")
endif()

# The time every file of the packages carries: the environment's SOURCE_DATE_EPOCH when set, as
# a distribution's build sets it; else the time of the last commit; else, outside git (as in a
# release tarball), the release's, so that the result still depends on the sources alone.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CITY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE CITY_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT CITY_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(CITY_SOURCE_DATE_EPOCH ${CITY_RELEASE_EPOCH})
  endif()
endif()
# string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH: the day of the release, for the
# AppStream metadata.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${CITY_RELEASE_EPOCH})
string(TIMESTAMP CITY_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

set(CPACK_PACKAGE_NAME city)
set(CPACK_PACKAGE_VENDOR "The City developers")
set(CPACK_PACKAGE_CONTACT "${CITY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based city-building game for the text console")
# As the DEB shows it: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Found a city on a square grid, spend its budget on clinics, hospitals,\n"
       "mines, houses and apartments, and watch it grow turn by turn. Cities are\n"
       "saved to and loaded from plain text files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_CITY_SOURCE_DATE_EPOCH ${CITY_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageSettings.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLayout.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/SortedTarball.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CITY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the game needs (the C++ runtime) are found by dpkg-shlibdeps (package dpkg-dev);
# PackageSettings.cmake refuses to make the DEB without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# What the DEB has beyond `cmake --install` (DebianLayout.cmake puts them in place): the
# copyright in Debian's machine-readable format, the changelog and lintian's overrides, those of
# the source package.
set(CPACK_CITY_DEBIAN_CHANGELOG ${CITY_CHANGELOG})
set(CPACK_CITY_DEBIAN_COPYRIGHT ${PROJECT_SOURCE_DIR}/debian/copyright)
set(CPACK_CITY_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/debian/city.lintian-overrides)
set(CPACK_CITY_INSTALL_GAMEDIR ${CITY_INSTALL_GAMEDIR})
set(CPACK_CITY_STRIP ${CMAKE_STRIP})

include(CPack)
