# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS). CPack writes a TGZ's
# members in the order the file system lists them, which differs from one folder to another:
# this writes the archive again with GNU tar, members sorted by name, owned by root, every time
# SOURCE_DATE_EPOCH, and compressed with gzip -n.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  get_filename_component(folder "${package}" DIRECTORY)
  set(work "${folder}/sorted-tarball")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND tar -x -p -f "${package}" -C "${work}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(GLOB tops RELATIVE "${work}" "${work}/*")
    list(SORT tops)
    execute_process(
      COMMAND tar -c -f - -C "${work}" --sort=name --format=gnu --owner=root:0 --group=root:0 --mtime=@${CPACK_CITY_SOURCE_DATE_EPOCH} ${tops}
      COMMAND gzip -9 -n
      OUTPUT_FILE "${package}"
      RESULTS_VARIABLE statuses)
    set(status 0)
    foreach(result IN LISTS statuses)
      if(NOT result EQUAL 0)
        set(status ${result})
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE "${work}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "SortedTarball.cmake: cannot write ${package} again: ${status}")
  endif()
endforeach()
