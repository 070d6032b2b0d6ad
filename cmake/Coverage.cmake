# Clang's source-based coverage: with CITY_COVERAGE on, everything is built to count which lines
# and branches run, the tests leave their counts in profiles/ of the build folder, and the target
# coverage-report merges them and prints the line and branch coverage of src/.
# `cmake --workflow --preset coverage` does all of it.
if(NOT CITY_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "Coverage needs clang")
endif()
# The counters live in the profile file itself, mapped into memory (the %c of LLVM_PROFILE_FILE,
# which needs the counters relocated at run time on Linux): a process that a signal ends, or that
# ends by _exit, as the game's signal chain, the tests' children and their death tests do, still
# leaves its counts, and no process can leave a profile cut short.
add_compile_options(-fprofile-instr-generate -fcoverage-mapping "SHELL:-mllvm -runtime-counter-relocation")
add_link_options(-fprofile-instr-generate)
find_program(LLVM_PROFDATA NAMES llvm-profdata-14 llvm-profdata REQUIRED)
find_program(LLVM_COV NAMES llvm-cov-14 llvm-cov REQUIRED)
add_custom_target(
  coverage-report
  COMMAND
    ${CMAKE_COMMAND} -DPROFDATA=${LLVM_PROFDATA} -DCOV=${LLVM_COV} -DBUILD=${PROJECT_BINARY_DIR}
    -DSOURCES=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/CoverageReport.cmake
  USES_TERMINAL
  COMMENT "Line and branch coverage of src/")
