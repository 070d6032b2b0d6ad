#include "Tools.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    // An empty folder in PATH is the working folder. The name is built a piece at a time: g++ 12
    // at -O3 warns wrongly of an overlap in folder + '/' + program.
    std::string candidate(colon == 0 || folders.empty() ? "." : folders.substr(0, colon));
    candidate.append(1, '/').append(program);
    if (::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) {
      return false;
    }
    folders.remove_prefix(colon + 1);
  }
}

bool tools_required() {
  const char* required = std::getenv("CITY_REQUIRE_TOOLS");
  return required != nullptr && std::string_view(required) == "1";
}

std::string missing_tools(std::initializer_list<const char*> programs, const char* package) {
  std::string missing;
  std::size_t count = 0;
  for (const char* program : programs) {
    if (!installed(program)) {
      missing.append(missing.empty() ? "" : " and ").append(program);
      ++count;
    }
  }
  if (count == 0) {
    return missing;
  }
  return missing + (count == 1 ? " is" : " are") + " not installed (package " + package + ")";
}
