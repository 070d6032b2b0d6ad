# Merges the profiles the tests left and prints the coverage of SOURCES, for the game and every
# test program. The profiles are removed once merged, so the next run counts afresh.
#
# A profile that cannot be read is left out, and named: a process that a test ends while it
# writes its profile (a child killed on its way out, say) leaves a file cut short, and one such
# file must not cost the counts of all the others.
file(GLOB profiles ${BUILD}/profiles/*.profraw)
if(NOT profiles)
  message(FATAL_ERROR "No profiles in ${BUILD}/profiles: run the tests first")
endif()
execute_process(
  COMMAND ${PROFDATA} merge -sparse -failure-mode=all -o ${BUILD}/coverage.profdata ${profiles}
  RESULT_VARIABLE merged
  ERROR_VARIABLE merge_errors)
string(REGEX MATCHALL "warning: [^\n]*" unreadable "${merge_errors}")
list(LENGTH profiles count)
list(LENGTH unreadable left_out)
foreach(line IN LISTS unreadable)
  string(REGEX REPLACE "^warning: " "" line "${line}")
  message(STATUS "Left out: ${line}")
endforeach()
if(NOT merged EQUAL 0)
  message(FATAL_ERROR "No profile could be merged:\n${merge_errors}")
endif()
if(left_out GREATER 0)
  message(STATUS "${left_out} of ${count} profiles could not be read and were left out")
endif()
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
