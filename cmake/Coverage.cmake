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
add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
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
