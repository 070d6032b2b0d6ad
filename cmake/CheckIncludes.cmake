# Run by the build (cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckIncludes.cmake) before any unit of
# the game compiles: each unit includes another by its name alone, which the include path of its
# layer's library finds, or not. A path such as "../save/SaveFile.h" would reach past that path,
# into a layer the unit may not see, so the build stops at it, naming the file and the line.
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT sources)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR}/.. ${source})
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A unit of the game includes another by a path, past the include paths "
                      "of its layer; name the header alone:${found}")
endif()
file(TOUCH ${STAMP})
