#include "EmergencySave.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "SaveFile.h"

namespace {

constexpr std::string_view SUFFIX = ".save";
constexpr std::string_view NO_NAME = "city.save";

// Whether anything at all has the name, a dangling symlink included: the city is not written
// through a link that someone left there.
bool is_taken(const std::string& name) {
  struct stat status {};
  return ::fstatat(AT_FDCWD, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Tries `first` and its numbered names in turn, each with the owner and access of the file
// `access_of`; the name the city went to, or why none took it.
Result<std::string> write_beside(const City& city, const std::string& first,
                                 const std::string& access_of,
                                 std::optional<std::string>& second_name) {
  for (int number = 0; number <= EmergencySave::MAX_NUMBER; ++number) {
    const std::string name = EmergencySave::numbered(first, number);
    if (is_taken(name)) {
      continue;
    }
    const Result<std::optional<std::string>> saved = SaveFile::save_new(city, name, access_of);
    if (saved) {
      second_name = saved.value();
      return name;
    }
    // A file that took the name while the city was being written: the next name, then.
    if (saved.failure().error_number != EEXIST && !is_taken(name)) {
      return Failure{name + ": " + saved.error(), saved.failure().error_number};
    }
  }
  return Failure{first + ": it and the next " + std::to_string(EmergencySave::MAX_NUMBER) +
                 " numbered names are taken"};
}

}  // namespace

std::string EmergencySave::first_name(const std::string& file_name) {
  if (file_name.empty()) {
    return std::string(NO_NAME);
  }
  const std::size_t slash = file_name.rfind('/');
  const std::string last = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  // A name that can only be a folder: the file goes inside it.
  if (last.empty() || last == "." || last == "..") {
    return file_name + (last.empty() ? "" : "/") + std::string(NO_NAME);
  }
  return file_name + std::string(SUFFIX);
}

std::string EmergencySave::numbered(const std::string& first, int number) {
  return number == 0 ? first : first + "." + std::to_string(number);
}

EmergencySave::Outcome EmergencySave::write(const City& city, const std::string& file_name) {
  Outcome outcome;
  const std::string first = first_name(file_name);
  Result<std::string> saved = write_beside(city, first, file_name, outcome.second_name);
  if (!saved && first != NO_NAME) {
    // A folder gone, locked or full, or a name grown too long: the current folder is the
    // place where the player started the game.
    outcome.failures.push_back(saved.error());
    saved = write_beside(city, std::string(NO_NAME), file_name, outcome.second_name);
  }
  if (saved) {
    outcome.saved_to = saved.value();
  } else {
    outcome.failures.push_back(saved.error());
  }
  return outcome;
}

std::string EmergencySave::report(const Outcome& outcome) {
  std::string lines;
  for (const std::string& failure : outcome.failures) {
    lines += "city: the city could not be saved to " + failure + "\n";
  }
  if (!outcome.saved_to.empty()) {
    lines += "city: the city was saved to " + outcome.saved_to + "\n";
  }
  if (outcome.second_name) {
    lines +=
        "city: a second name of that file could not be removed: " + *outcome.second_name + "\n";
  }
  return lines;
}
