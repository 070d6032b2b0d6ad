// Colour as the terminal's environment asks for it: NO_COLOR set to anything but the empty
// string refuses it, and so does a dumb terminal.

#include "ColourChoice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Runs one table of settings through both forms of ColourChoice::wanted: first with the two values
// passed as arguments, then with the same values placed in NO_COLOR and TERM for the form that
// takes none. A null pointer in a row stands for an unset variable, which is distinct from an
// empty one. Guard objects put the process's environment back after each row.
struct Case {
  const char* no_color;
  const char* term;
  bool colour;
};

const Case CASES[] = {
    {nullptr, "xterm-256color", true},
    {"", "xterm", true},
    {"1", "xterm", false},
    {"0", "screen", false},
    {nullptr, "dumb", false},
    {nullptr, nullptr, true},
    {"", "dumb", false},
};

std::string named(const char* value) {
  return value == nullptr ? "unset" : "'" + std::string(value) + "'";
}

TEST(ColourChoiceTest, FollowsNoColorAndTheTerminal) {
  for (const Case& c : CASES) {
    EXPECT_EQ(ColourChoice::wanted(c.no_color, c.term), c.colour)
        << named(c.no_color) << " " << named(c.term);
  }
}

// The same, read from the program's own environment.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name(name) {
    if (const char* found = ::getenv(name)) {
      // The pointer from getenv may stop being valid once the variable is changed below, so the
      // old value is copied first.
      before = found;
    }
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  ~EnvironmentVariable() {
    if (before) {
      ::setenv(name, before->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  // Held as a pointer and read again in the destructor, so the name must outlive the guard; a
  // string literal does.
  const char* name;
  std::optional<std::string> before;
};

TEST(ColourChoiceTest, ReadsTheEnvironment) {
  for (const Case& c : CASES) {
    const EnvironmentVariable no_color("NO_COLOR", c.no_color);
    const EnvironmentVariable term("TERM", c.term);
    EXPECT_EQ(ColourChoice::wanted(), c.colour) << named(c.no_color) << " " << named(c.term);
  }
}

}  // namespace
