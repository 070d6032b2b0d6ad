/*
 * Moves a fuzz target into a temporary folder of its own, so that the files a run writes by
 * relative name land there and go away at normal exit. Entering the folder changes the working
 * directory, so the relative paths in libFuzzer's arguments are first made absolute. The file
 * helpers resolve names against the working directory, so a target enters the folder before using
 * them. Failures end in an abort, which libFuzzer reports as a crash.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

namespace fuzz {

namespace {

std::string& scratch_path() {
  static std::string path;
  return path;
}

void remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_path(), ignored);
}

std::string scratch_parent() {
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
    return tmpdir;
  }
  struct stat shm {};
  if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";  // memory: saving there costs no disk flush
  }
  return "/tmp";
}

// An empty path stays empty; with start "/work", "corpus" becomes "/work/corpus".
std::string absolute(const std::string& start, std::string_view path) {
  if (path.empty() || path.front() == '/') {
    return std::string(path);
  }
  return start + "/" + std::string(path);
}

// The options of libFuzzer whose value names a file or a folder.
constexpr std::string_view PATH_OPTIONS[] = {
    "-artifact_prefix=",     "-exact_artifact_path=", "-dict=",
    "-merge_control_file=",  "-features_dir=",        "-stop_file=",
    "-mutation_graph_file=", "-data_flow_trace=",
};

}  // namespace

void fail(const std::string& what) {
  std::cerr << "fuzz check failed: " << what << std::endl;
  std::abort();
}

// The strings and the pointer array are static because argv points into them after this returns.
void enter_scratch_folder(int* argc, char*** argv) {
  const std::string start = std::filesystem::current_path().string();
  static std::vector<std::string> arguments;
  bool has_artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string_view argument = (*argv)[i];
    if (i == 0) {
      // libFuzzer refuses a changed program name, so it stays as typed (with -jobs or -fork,
      // where the fuzzer starts copies of itself by this name, type it absolute).
      arguments.emplace_back(argument);
      continue;
    }
    if (argument.empty() || argument.front() != '-') {
      arguments.push_back(absolute(start, argument));  // a corpus folder or an input file
      continue;
    }
    std::string rewritten(argument);
    for (std::string_view option : PATH_OPTIONS) {
      if (argument.substr(0, option.size()) == option) {
        rewritten = std::string(option) + absolute(start, argument.substr(option.size()));
        has_artifact_prefix = has_artifact_prefix || option == "-artifact_prefix=";
      }
    }
    arguments.push_back(rewritten);
  }
  // The default prefix is the working directory, which would put crash inputs in the folder
  // removed at exit. The slash matters: libFuzzer puts the prefix directly before the file name.
  if (!has_artifact_prefix) {
    arguments.push_back("-artifact_prefix=" + start + "/");
  }
  // Pointers are taken only once the list is complete, since a growing vector would move its
  // strings.
  static std::vector<char*> pointers{(*argv)[0]};
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    pointers.push_back(arguments[i].data());
  }
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();

  std::string pattern = scratch_parent() + "/city-fuzz.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    fail("cannot make a scratch folder under " + scratch_parent());
  }
  // Set before atexit, so the static string is destroyed only after the handler has used it.
  scratch_path() = pattern;
  std::atexit(remove_scratch_folder);
}

void write_file(const std::string& name, const std::string& content) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << content;
  // Flushing brings out write errors still hidden by buffering.
  if (!file.flush()) {
    fail("cannot write " + name + " in the scratch folder");
  }
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
