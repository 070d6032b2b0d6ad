#pragma once

#include <initializer_list>
#include <string>

// The programs a test runs beside the game (setfacl...), which not every machine has.

// Whether a program of this name is on PATH, as a shell finds it.
bool installed(const std::string& program);

// Whether a test must fail where a tool it needs is missing, rather than skip: the test command
// sets CITY_REQUIRE_TOOLS=1 once it has installed every tool, so that nothing it should run is
// skipped there.
bool tools_required();

// "setfacl and getfacl are not installed (package acl)" for those of the programs that are not
// on PATH, or "" when all are.
std::string missing_tools(std::initializer_list<const char*> programs, const char* package);

// In a GoogleTest case: skips it, saying what is missing, unless every program is installed; or
// fails it, where tools_required().
#define SKIP_WITHOUT_TOOLS(package, ...)                                            \
  do {                                                                              \
    const std::string city_missing_tools = missing_tools({__VA_ARGS__}, (package)); \
    if (!city_missing_tools.empty()) {                                              \
      if (tools_required()) {                                                       \
        FAIL() << city_missing_tools << ", and CITY_REQUIRE_TOOLS=1 needs them";    \
      }                                                                             \
      GTEST_SKIP() << city_missing_tools;                                           \
    }                                                                               \
  } while (false)
