# Merges the profiles the tests left and prints the coverage of SOURCES, for the game and every
# test program. The profiles are removed once merged, so the next run counts afresh.
file(GLOB profiles ${BUILD}/profiles/*.profraw)
if(NOT profiles)
  message(FATAL_ERROR "No profiles in ${BUILD}/profiles: run the tests first")
endif()
execute_process(COMMAND ${PROFDATA} merge -sparse -o ${BUILD}/coverage.profdata ${profiles}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${profiles})
file(GLOB programs ${BUILD}/tests/*_test)
set(objects)
foreach(program IN LISTS programs)
  list(APPEND objects -object ${program})
endforeach()
execute_process(
  COMMAND ${COV} report ${BUILD}/city ${objects} -instr-profile=${BUILD}/coverage.profdata
          -show-branch-summary -show-region-summary=false ${SOURCES}
  COMMAND_ERROR_IS_FATAL ANY)
list(JOIN objects " " shown_objects)
message(STATUS "Line by line: ${COV} show ${BUILD}/city ${shown_objects} "
               "-instr-profile=${BUILD}/coverage.profdata ${SOURCES}/FILE.cpp")
