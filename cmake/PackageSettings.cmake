# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE), CPACK_GENERATOR naming
# the one it is about to make.

# CPack's archives take every file's time from SOURCE_DATE_EPOCH, and write no time in gzip's
# header, when it is set.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CITY_SOURCE_DATE_EPOCH}")

if(CPACK_GENERATOR STREQUAL "DEB")
  # Without dpkg-shlibdeps, CPack would quietly make a package that names no dependency at all.
  find_program(CITY_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT CITY_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The DEB package needs dpkg-shlibdeps, to name the libraries the game "
                        "uses: install the package dpkg-dev (apt-get install dpkg-dev).")
  endif()
endif()
